#!/usr/bin/env python3
"""Difficulty report: runs the headless autoplay bot in two policies and plots the curve.

    difficulty_report.py --game build/knockout [--seeds 1 2 3 4 5] [--minutes 30] [--jobs 3]
                         [--out docs] [--runs-dir DIR] [--archives DIR]

Policies: "nobuy" never raises a level (no purchase, only the plain revive), "buy" buys the levels
its coins allow. Both run with rewarded videos off (--ads never), so a death restarts the stage and
the only difference between them is the upgrade economy. Every run starts a new player at stage 1
with its own seed and lasts the given number of simulated minutes; the game's headless summary
("stages") gives per stage the enemies' summed hit points and power, the player's levels on entry,
the deaths and the clear time.

Writes <out>/difficulty.png (stage on x: enemies' total health and attack; deaths per stage of both
policies) and <out>/difficulty.md (a short table), and keeps each run's summary in --runs-dir.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

POLICIES = ("nobuy", "buy")


def run_one(game, policy, seed, minutes, runs_dir, archives=None):
    out = os.path.join(runs_dir, "%s-%d.json" % (policy, seed))
    frames = int(minutes * 60 * 60)
    with tempfile.TemporaryDirectory(prefix="difficulty-") as data:
        cmd = [game, "--headless", "--autoplay", "--ads", "never", "--bot-policy", policy, "--seed", str(seed),
               "--frames", str(frames), "--data-dir", data]
        if archives:
            cmd += ["--archives", archives]
        proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    summary = None
    for line in reversed(proc.stdout.splitlines()):
        line = line.strip()
        if line.startswith("{"):
            try:
                summary = json.loads(line)
                break
            except json.JSONDecodeError:
                continue
    if proc.returncode != 0 or summary is None:
        raise RuntimeError("%s exited with %d and no summary" % (" ".join(cmd), proc.returncode))
    summary["policy"], summary["seed"] = policy, seed
    with open(out, "w", encoding="utf-8") as f:
        json.dump(summary, f, indent=1, sort_keys=True)
    return summary


def stages_of(summary):
    return {int(k): v for k, v in summary.get("stages", {}).items()}


def first_death(summary):
    dead = [n for n, s in stages_of(summary).items() if s.get("deaths", 0) > 0]
    return min(dead) if dead else None


def standing(summary):
    """The stage the run stands at when it ends and the levels it holds there."""
    stages = stages_of(summary)
    if not stages:
        return 0, 0, 0
    last = max(stages)
    return last, stages[last].get("attack", 0), stages[last].get("defense", 0)


def per_stage(runs):
    """stage -> mean enemy hit points and power over the runs that set it up, and deaths per policy."""
    table = {}
    for r in runs:
        for n, s in stages_of(r).items():
            row = table.setdefault(n, {"hp": [], "power": [], "bosses": 0, "deaths": {p: 0 for p in POLICIES},
                                       "tried": {p: 0 for p in POLICIES}})
            if "enemyHP" in s:
                row["hp"].append(s["enemyHP"])
                row["power"].append(s["enemyPower"])
            row["bosses"] = max(row["bosses"], s.get("bosses", 0))
            row["deaths"][r["policy"]] += s.get("deaths", 0)
            row["tried"][r["policy"]] += 1
    return table


def mean(v):
    return sum(v) / len(v) if v else 0.0


def plot(table, seeds, path):
    try:
        import matplotlib
    except ImportError:
        raise SystemExit("difficulty: the plot needs matplotlib (Debian package python3-matplotlib, "
                         "installed by scripts/setup); the runs are kept, rerun with --reuse")
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    xs = sorted(table)
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(10, 7), sharex=True, gridspec_kw={"height_ratios": [3, 2]})
    hp = [mean(table[n]["hp"]) for n in xs]
    power = [mean(table[n]["power"]) for n in xs]
    top.plot(xs, hp, color="#c0392b", marker="o", markersize=3, label="enemies' total health")
    top.set_ylabel("total health")
    twin = top.twinx()
    twin.plot(xs, power, color="#2c3e50", marker="s", markersize=3, label="enemies' total attack")
    twin.set_ylabel("total attack (power)")
    for n in xs:
        if table[n]["bosses"]:
            top.axvline(n, color="#f39c12", alpha=0.35, linewidth=4)
    lines = top.get_legend_handles_labels()
    lines2 = twin.get_legend_handles_labels()
    top.legend(lines[0] + lines2[0], lines[1] + lines2[1], loc="upper left", fontsize=9)
    top.set_title("Difficulty by stage (bot, %d seeds each; orange: boss stages)" % len(seeds))
    width = 0.4
    bottom.bar([x - width / 2 for x in xs], [table[n]["deaths"]["nobuy"] for n in xs], width,
               color="#8e44ad", label="deaths, never buys")
    bottom.bar([x + width / 2 for x in xs], [table[n]["deaths"]["buy"] for n in xs], width,
               color="#27ae60", label="deaths, buys what it can")
    bottom.set_ylabel("deaths (all seeds)")
    bottom.set_xlabel("stage")
    bottom.legend(loc="upper left", fontsize=9)
    bottom.grid(axis="y", alpha=0.3)
    fig.tight_layout()
    fig.savefig(path, dpi=90)
    plt.close(fig)


def write_markdown(table, runs, seeds, minutes, path):
    lines = ["# Difficulty", "",
             "Written by `tools/difficulty/difficulty_report.py`: the headless autoplay bot, seeds %s, "
             "%g simulated minutes per run, rewarded videos off. \"nobuy\" never raises a level; \"buy\" buys "
             "what its coins allow." % (", ".join(str(s) for s in seeds), minutes), "",
             "![Difficulty by stage](difficulty.png)", "",
             "| seed | nobuy: first stage with a death | nobuy: stage at the end | buy: stage at the end | buy: attack / defense |",
             "|---|---|---|---|---|"]
    by = {(r["policy"], r["seed"]): r for r in runs}
    for s in seeds:
        nb, b = by.get(("nobuy", s)), by.get(("buy", s))
        fd = first_death(nb) if nb else None
        nbs = standing(nb)[0] if nb else "-"
        bs, ba, bd = standing(b) if b else ("-", "-", "-")
        lines.append("| %d | %s | %s | %s | %s / %s |" % (s, fd if fd is not None else "none", nbs, bs, ba, bd))
    lines += ["", "| stage | boss | enemies' health | enemies' attack | deaths nobuy | deaths buy |",
              "|---|---|---|---|---|---|"]
    for n in sorted(table):
        row = table[n]
        lines.append("| %d | %s | %.0f | %.0f | %d | %d |" % (n, "yes" if row["bosses"] else "", mean(row["hp"]),
                                                       mean(row["power"]), row["deaths"]["nobuy"],
                                                       row["deaths"]["buy"]))
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", required=True, help="the knockout executable")
    ap.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3, 4, 5])
    ap.add_argument("--minutes", type=float, default=30.0)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--out", default="docs")
    ap.add_argument("--runs-dir", default=None, help="where each run's summary is kept (default: a folder in the temporary directory)")
    ap.add_argument("--archives", default=None, help="folder of the stage archives (default: the game's own)")
    ap.add_argument("--reuse", action="store_true", help="read the kept summaries instead of running")
    args = ap.parse_args(argv)
    runs_dir = args.runs_dir or os.path.join(tempfile.gettempdir(), "knockout-difficulty")
    os.makedirs(runs_dir, exist_ok=True)
    os.makedirs(args.out, exist_ok=True)
    jobs = [(p, s) for s in args.seeds for p in POLICIES]
    runs = []
    if args.reuse:
        for p, s in jobs:
            with open(os.path.join(runs_dir, "%s-%d.json" % (p, s)), encoding="utf-8") as f:
                runs.append(json.load(f))
    else:
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            futures = {pool.submit(run_one, args.game, p, s, args.minutes, runs_dir, args.archives): (p, s) for p, s in jobs}
            for fut in concurrent.futures.as_completed(futures):
                p, s = futures[fut]
                r = fut.result()
                print("difficulty: %s seed %d: stage %s, first death %s, %.0f s wall" % (
                    p, s, standing(r)[0], first_death(r), r.get("wallSeconds", 0)), flush=True)
                runs.append(r)
    runs.sort(key=lambda r: (r["policy"], r["seed"]))
    table = per_stage(runs)
    plot(table, args.seeds, os.path.join(args.out, "difficulty.png"))
    write_markdown(table, runs, args.seeds, args.minutes, os.path.join(args.out, "difficulty.md"))
    print("difficulty: wrote %s and %s" % (os.path.join(args.out, "difficulty.png"),
                                           os.path.join(args.out, "difficulty.md")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
