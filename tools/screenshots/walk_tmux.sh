#!/usr/bin/env bash
# Captures of every kind of window of the terminal program, for looking at
# them beside the screens they should show: runs pvn-dos in a private tmux
# server (80 × 25) on a copy of the built data folder with its own HOME and
# runtime folder, drives it with keys and saves each screen as text
# (NAME.txt) and with its colours as escape sequences (NAME.ansi).
# Usage: tools/screenshots/walk_tmux.sh [BUILD_DIR] [OUT_DIR]
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:-$root/build/asan}" && pwd)
out=$(mkdir -p "${2:-$BUILD/walk-tmux}" && cd "${2:-$BUILD/walk-tmux}" && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# shellcheck source=../../tests/scripts/tmux_common.inc
. "$root/tests/scripts/tmux_common.inc"
[ -n "$HAVE_DB" ] || { echo "walk_tmux: no sample database in $BUILD/data"; exit 77; }

capture() { # NAME: the screen as it is now
    sleep 0.3
    screen >"$out/$1.txt"
    screen_e >"$out/$1.ansi"
    echo "$1"
}
restart() {
    stop_tmux
    rm -f "$WORK/data/PVN.ini"
    start_pvn || { echo "walk_tmux: pvn-dos did not start"; exit 1; }
    wait_for "Compare" || { echo "walk_tmux: no menu bar"; exit 1; }
    sleep 0.3
}
four() { # balance, yearly amount, rate, years; Down leaves each field
    local v
    for v in 10000 100 7 20; do
        type_text "$v"
        keys Down
    done
}

restart
capture startup
keys F10
capture menu-bar
keys Escape
keys M-c
capture menu-compare
keys Down Enter
wait_for "Fund Selection" && capture fund-selection
keys C-s
wait_for "Sort" && capture fund-sort-dialog
keys Escape
keys C-r
wait_for "Fund Report" 20 && capture fund-report
keys C-p
sleep 0.5 && capture fund-projection
keys Escape

restart
keys M-p Enter
wait_for "Enter four" && four && keys C-r && capture savings
keys C-g
wait_for "Esc=Cancel" && capture savings-graph
keys Escape

restart
keys M-p Down Enter
wait_for "Enter four" && four && keys C-r && capture annuity

restart
keys M-w
capture menu-window
keys Escape
keys F1
wait_for "Help Topics" 5 && capture help-topics
keys Enter
sleep 0.3 && capture help-topic

restart
keys M-c Down Enter
wait_for "Fund Selection"
keys M-p Enter
wait_for "Enter four"
keys M-w Enter
wait_for "Switch to" && capture switch-window
# The File menu over the switcher: Save and Print disabled there.
keys M-f
capture menu-file
keys Escape Escape

restart
pending "TkWindow \*about_open" || { keys M-w Up Enter; capture about; }
pending "TkWindow \*risk_analysis_open" || { keys M-c Enter; capture risk; }
pending "TkWindow \*family_selection_open" || { restart; keys M-c Down Down Enter; capture family-selection; }
pending "void text_viewer_open" || { restart; keys M-w Down Down Down Enter; capture newsletter; }
stop_tmux
echo "walk_tmux: captures in $out"
