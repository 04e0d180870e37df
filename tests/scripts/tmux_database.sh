#!/usr/bin/env bash
# Two programs on one fund database (tmux): a second pvn-dos with a runtime
# folder of its own stays out while the first runs, the data tool does not
# replace the database under it, the reports and the check still read it, and
# once the first has ended the next copy starts.
# Arguments: BUILD_DIR SOURCE_DIR. Exit 77 skips (no tmux, no pvn-dos).
set -u
BUILD=$(cd "$1" && pwd)
# shellcheck source=tests/scripts/tmux_common.inc
source "$2/tests/scripts/tmux_common.inc"
[ -n "$HAVE_DB" ] || { echo "no sample database: skipped"; exit 77; }
PVNDB="$BUILD/bin/pvndb"
REPORT="$BUILD/bin/pvn-report"

start_pvn
wait_for "Compare" || fail "no menu bar"

# ---- Another session's copy (its own runtime folder) on the same data folder.
mkdir -p "$WORK/run2" && chmod 700 "$WORK/run2"
tmux_cmd new-window -t pvn -n second \
    "cd '$WORK/data' && HOME='$WORK/home' XDG_RUNTIME_DIR='$WORK/run2' LANG=C.UTF-8 '$PVN'; echo SECOND-ENDED \$?; sleep 600"
tmux_cmd select-window -t pvn:0
# (the box wraps the message after the folder's name)
wait_for_second "another copy of PVN." || fail "the second copy was not kept out"
tmux_cmd capture-pane -p -t pvn:second | grep -qF "The database in $WORK/data is in use by" ||
    fail "the box does not name the folder"

# ---- The data tool does not replace the database under the running program.
before=$(cksum <"$WORK/data/PVN.d01")
"$PVNDB" sample --replace --out "$WORK/data" --funds 30 --families 3 >"$WORK/out" 2>&1 &&
    fail "pvndb sample replaced the database of a running program"
grep -q "is in use by another copy of PVN; nothing was written" "$WORK/out" ||
    fail "pvndb sample did not say why: $(cat "$WORK/out")"
"$PVNDB" dump "$WORK/data" --families "$WORK/f.csv" --funds "$WORK/u.csv" ||
    fail "pvndb dump could not read the database of a running program"
"$PVNDB" import --replace --families "$WORK/f.csv" --funds "$WORK/u.csv" --out "$WORK/data" \
    >"$WORK/out" 2>&1 && fail "pvndb import replaced the database of a running program"
grep -q "is in use by another copy of PVN" "$WORK/out" || fail "pvndb import did not say why"
[ "$(cksum <"$WORK/data/PVN.d01")" = "$before" ] || fail "the database changed under the program"

# ---- Readers share it with the program.
"$REPORT" --db "$WORK/data" families >"$WORK/out" 2>&1 || fail "pvn-report could not read: $(cat "$WORK/out")"
"$PVNDB" check "$WORK/data" | grep -q ": sound" || fail "pvndb check could not read it"

# ---- Once the first copy has ended, the next one starts.
keys M-q
wait_ended || fail "Alt+Q did not end the program"
tmux_cmd kill-window -t pvn:second
tmux_cmd new-window -t pvn -n second \
    "cd '$WORK/data' && HOME='$WORK/home' XDG_RUNTIME_DIR='$WORK/run2' LANG=C.UTF-8 '$PVN'; sleep 600"
wait_for_second "Compare" || fail "the next copy did not start after the first ended"
echo "PASS"
