#!/usr/bin/env bash
# Pictures of every kind of window of the windowed program, for looking at
# them beside the screens they should show: runs pvn-qt-shots (the program
# driven by a list of steps) under Xvfb on a copy of the built data folder,
# each run with its own runtime folder, and saves one PNG (main window) plus
# a text listing of the shown windows per kind.
# Usage: [SCREEN=1024x768] [QT_SCALE_FACTOR=2] tools/screenshots/walk_qt.sh [BUILD_DIR] [OUT_DIR]
# SCREEN is the X screen's size (1280x1024 unless given).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/asan}" && pwd)
out=$(mkdir -p "${2:-$build/walk-qt}" && cd "${2:-$build/walk-qt}" && pwd)
shots="$build/bin/pvn-qt-shots"
[ -x "$shots" ] || { echo "walk_qt: $shots is not built"; exit 77; }
command -v xvfb-run >/dev/null || { echo "walk_qt: xvfb-run is missing (Debian xvfb)"; exit 77; }
[ -f "$build/data/PVN.dbd" ] || { echo "walk_qt: no sample database in $build/data"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
unset QT_QPA_PLATFORM

# shot NAME STEPS...: one run of the program in a fresh copy of the data.
shot() {
    local name=$1
    shift
    rm -rf "$work/data" "$work/run"
    mkdir -p "$work/data" && cp "$build"/data/* "$work/data/" && rm -f "$work/data/PVN.ini"
    mkdir -m 700 "$work/run"
    (cd "$work/data" && XDG_RUNTIME_DIR="$work/run" HOME="$work" \
        xvfb-run -a -s "-screen 0 ${SCREEN:-1280x1024}x24" "$shots" "$@" \
        "shot:$out/$name.png" "text:$out/$name.txt" >"$out/$name.log" 2>&1) ||
        echo "walk_qt: $name did not go through (see $out/$name.log)"
    echo "$name"
}
# The values a projection solves from: balance, yearly amount, rate, years.
four="type:10000 key:Down type:100 key:Down type:7 key:Down type:20 key:Down"

shot startup wait:300
shot fund-selection menu:1026 wait:300
shot fund-report menu:1026 wait:300 click:Report wait:500
shot fund-projection menu:1026 wait:300 click:Report wait:500 click:Project wait:300
shot savings menu:769 $four click:Recalc wait:300
shot savings-graph menu:769 $four click:Recalc wait:300 click:Graph wait:500
shot annuity menu:770 $four click:Recalc wait:300
shot help-topics menu:1283 wait:300
shot help-topic menu:1283 wait:300 click:Help wait:300
shot switch-window menu:1026 wait:300 menu:769 wait:200 menu:1281 wait:300
shot about menu:1287 wait:300
shot risk menu:1025 wait:300
{
    shot family-selection menu:1027 wait:300
    shot family-report menu:1027 wait:300 click:Report wait:500
}
{
    shot newsletter menu:1284 wait:300
    shot articles menu:1285 wait:300
}
shot fund-detail menu:1026 wait:300 click:Report wait:500 click:Detail wait:300
# A list window maximised shows more rows; a graph made smaller scales; a dark desktop.
shot fund-report-maximised menu:1026 wait:300 click:Report wait:500 maximise: wait:400
shot savings-graph-small menu:769 $four click:Recalc wait:300 click:Graph wait:500 \
    size:500x320 wait:400
shot savings-dark dark: wait:200 menu:769 $four click:Recalc wait:300
echo "walk_qt: pictures in $out"
