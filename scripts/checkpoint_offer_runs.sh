#!/usr/bin/env bash
# Headless autoplay runs from a checkpoint that may draw the random weapon offer: for each seed, a
# returning player with plenty of coins starts at --stage (default 4) without videos (--ads never)
# and plays --frames frames; prints the levels bought and the summary line of each run.
#   scripts/checkpoint_offer_runs.sh [build dir] [stage] [frames] [coins]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
stage=${2:-4}
frames=${3:-3600}
coins=${4:-3000}
bought_none=0
for seed in 1 2 3 4 5 6 7 8 9 10; do
    data=$(mktemp -d)
    sqlite3 "$data/prefs.db" "CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT NOT NULL, value TEXT NOT NULL);
        INSERT INTO prefs VALUES ('firstinit','string','ok'), ('coin','int','$coins'), ('stage','int','$stage'),
          ('attack','int','0'), ('defense','int','0'), ('skin','int','0'), ('weapon','int','0'),
          ('skinUnlockCount','int','3'), ('weaponUnlockCount','int','1'), ('sound','bool','1'), ('haptic','bool','1');"
    summary=$(SDL_AUDIODRIVER=dummy "$build/knockout" --headless --autoplay --frames "$frames" --seed "$seed" \
        --stage "$stage" --ads never --data-dir "$data" 2>/dev/null | tail -1)
    levels=$(sqlite3 "$data/prefs.db" "SELECT COALESCE(SUM(CAST(value AS INTEGER)),0) FROM prefs WHERE key IN ('attack','defense');")
    [ "$levels" -gt 0 ] || bought_none=$((bought_none + 1))
    echo "seed $seed: levels bought $levels  $summary"
    rm -rf "$data"
done
echo "runs that bought no level: $bought_none of 10"
