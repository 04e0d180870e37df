#!/usr/bin/env bash
# Whole programs against the sqlite3 command line: pvn-report's fund report of
# every fund, a selective fund screen, the family screen and the risk
# analysis, and pvndb check against SQLite's integrity check, on a 30,000-fund
# database, against sqlite3 running the same report
# (bench/sql/*.sql) on that database's `pvndb export --sqlite` copy with the
# indexes and view of bench/sql/setup.sql, the file mapped and cached whole. Each
# pair is first checked for the same funds or families in the same order,
# then timed with hyperfine (processor time, start-up included; see timed).
#
#   bench/whole_process.sh BIN_DIR     (BIN_DIR holds pvndb and pvn-report)
#
# Prints "WHAT: ours A ms, SQLite B ms, ratio R" per report.
set -euo pipefail
bin=$(cd "$1" && pwd)
sql=$(cd "$(dirname "$0")/sql" && pwd)
funds=${PVN_BENCH_FUNDS:-30000} families=${PVN_BENCH_FAMILIES:-1000}
for tool in hyperfine sqlite3 python3; do
    command -v $tool >/dev/null || { echo "whole_process: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/pvn-bench-whole.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bin/pvndb" sample --out "$work" --funds "$funds" --families "$families" >/dev/null
"$bin/pvndb" export --sqlite "$work/pvn.sqlite" "$work" >/dev/null
sqlite3 "$work/pvn.sqlite" <"$sql/setup.sql"
unset DBMEM DBDPATH DBFPATH
# (The pragma that sets the map size prints it: that line goes nowhere.)
lite=(sqlite3 -cmd ".output /dev/null" -cmd "PRAGMA mmap_size = 1073741824"
    -cmd "PRAGMA cache_size = -262144" -cmd ".output stdout" "$work/pvn.sqlite")

# The report's lines after its column rule.
body() { awk 'f; /^-----/ { f = 1 }'; }

compare() { # what ordered|set ours-file theirs-file
    local what=$1 how=$2 a=$3 b=$4 names
    if [ "$how" = ordered ]; then
        names=$(cmp -s <(cut -c1-31 "$a") <(cut -c1-31 "$b") && echo "same funds in the same order" ||
            echo "FUNDS DIFFER")
    else
        names=$(cmp -s <(cut -c1-31 "$a" | sort) <(cut -c1-31 "$b" | sort) && echo "same lines' names" ||
            echo "NAMES DIFFER")
        local places
        places=$(paste -d '\n' <(cut -c1-31 "$a") <(cut -c1-31 "$b") | paste - - |
            awk -F '\t' '$1 != $2' | wc -l)
        names="$names, $places in other places"
    fi
    local figures
    figures=$(diff "$a" "$b" | grep -c '^>' || true)
    echo "check $what: $(wc -l <"$a") lines, $names, $figures lines with other figures"
}

# Times two command lines: hyperfine runs them in rounds of ten runs each,
# ours then SQLite's, five times over, and each side's figure is its best
# round's mean of processor time (user and system: on a shared machine wall
# time mostly measures the other programs). This machine moves between a fast
# and a slow state for minutes at a time; alternating rounds let both sides
# meet the same states, where one long series after the other would not.
timed() { # what ours-command sqlite-command
    local what=$1 q=$2 s=$3 round
    rm -f "$work"/round.*.json
    for round in 1 2 3 4 5; do
        hyperfine -N --warmup 2 --runs 10 --export-json "$work/round.$round.json" "$q" "$s" \
            >/dev/null 2>&1
    done
    python3 - "$what" "$work"/round.*.json <<'PY'
import json, sys
best = [None, None]
for path in sys.argv[2:]:
    for i, x in enumerate(json.load(open(path))["results"]):
        t = (x["user"] + x["system"]) * 1000
        best[i] = t if best[i] is None else min(best[i], t)
ours, ref = best
print(f"{sys.argv[1]}: ours {ours:.3f} ms, SQLite {ref:.3f} ms, ratio {ours / ref:.2f}")
PY
}

run() { # what how sql-file pvn-report arguments...
    local what=$1 how=$2 file=$3
    shift 3
    "$bin/pvn-report" --db "$work" "$@" | body >"$work/ours.txt"
    "${lite[@]}" ".read $sql/$file" >"$work/theirs.txt"
    compare "$what" "$how" "$work/ours.txt" "$work/theirs.txt"
    local q
    q=$(printf '%q ' "$bin/pvn-report" --db "$work" "$@")
    local s
    s=$(printf '%q ' "${lite[@]}" ".read $sql/$file")
    timed "$what" "$q" "$s"
}

run "pvn-report funds, every fund (whole process)" ordered funds.sql funds
run "pvn-report funds, a selective screen (whole process)" ordered screen.sql funds \
    --objective G --objective GI --ret5 '>9' --expenses '<1.2' --load '<3'
run "pvn-report families (whole process)" set families.sql families
run "pvn-report risk (whole process)" set risk.sql risk --age 40 --horizon 8 --choice 3

# The database check: pvndb check (every file read once, the engine's and the
# program's own checks over that image) against SQLite's integrity check of
# the exported copy with its indexes. Both must find the database sound.
ours_check=$("$bin/pvndb" check "$work" | tail -n 1)
lite_check=$("${lite[@]}" "PRAGMA integrity_check")
echo "check pvndb check (whole process): ours says '${ours_check##*: }', SQLite says '$lite_check'"
case "$ours_check:$lite_check" in
*sound:ok) ;;
*) echo "whole_process: a check did not find the database sound" >&2; exit 1 ;;
esac
timed "pvndb check against PRAGMA integrity_check (whole process)" \
    "$(printf '%q ' "$bin/pvndb" check "$work")" \
    "$(printf '%q ' "${lite[@]}" "PRAGMA integrity_check")"
