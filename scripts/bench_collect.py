#!/usr/bin/env python3
"""Collects the figures of Google Benchmark JSON outputs into one list and prints a table.

A figure is a user counter whose name ends in a unit suffix (_ns, _us, _ms, _x) or is listed in
COUNT_FIGURES; when several benchmark runs report the same figure the median is kept."""
import json
import os
import statistics
import sys

UNITS = {"ns": "ns", "us": "us", "ms": "ms", "x": "x"}
COUNT_FIGURES = {"render_draw_calls_200": "calls"}
SKIP = {"iterations", "real_time", "cpu_time", "time_unit", "repetitions", "threads"}


def unit_of(name):
    if name in COUNT_FIGURES:
        return COUNT_FIGURES[name]
    suffix = name.rsplit("_", 1)[-1]
    return UNITS.get(suffix)


def main(results_dir, out_file):
    figures = {}
    for fname in sorted(os.listdir(results_dir)):
        if not fname.endswith(".json"):
            continue
        with open(os.path.join(results_dir, fname)) as f:
            try:
                data = json.load(f)
            except json.JSONDecodeError:
                continue
        for bench in data.get("benchmarks", []):
            if bench.get("run_type") == "aggregate":
                continue
            for key, value in bench.items():
                if key in SKIP or not isinstance(value, (int, float)):
                    continue
                unit = unit_of(key)
                if unit:
                    figures.setdefault(key, (unit, []))[1].append(float(value))
    rows = [{"name": k, "value": round(statistics.median(v), 4), "unit": u} for k, (u, v) in sorted(figures.items())]
    with open(out_file, "w") as f:
        json.dump(rows, f, indent=2)
    width = max([len(r["name"]) for r in rows] + [6])
    print(f"{'figure':<{width}}  {'value':>12}  unit")
    for r in rows:
        print(f"{r['name']:<{width}}  {r['value']:>12}  {r['unit']}")
    print(f"wrote {out_file}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
