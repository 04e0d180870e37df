#!/usr/bin/env bash
# pvn-dos reads Home, End and F10 as the common terminals
# send them, whatever their terminal description names: under TERM set to
# xterm-256color, screen and vt100 in tmux, in the Getting Started viewer
# (End shows the guide's last line, Home its first) and the menu bar (F10).
# Without colours (vt100) the menu bar and the selected item are in reverse
# video and disabled items, which cannot be dim there, are told apart.
# Arguments: BUILD_DIR SOURCE_DIR. Exit 77 skips (no tmux, no pvn-dos).
set -u
BUILD=$(cd "$1" && pwd)
# shellcheck source=tests/scripts/tmux_common.inc
source "$2/tests/scripts/tmux_common.inc"

first="GETTING STARTED WITH POLVANE"
last=$(grep -v '^ *$' "$SRC/resources/docs/pvnstart.txt" | tail -1 | sed 's/^ *//')

for term in xterm-256color screen vt100; do
    infocmp "$term" >/dev/null 2>&1 || { echo "note: no terminfo for $term"; continue; }
    stop_tmux
    start_pvn "TERM=$term" || fail "$term: pvn-dos did not start"
    wait_for "About" || fail "$term: no About box"
    keys M-g
    wait_for "$first" || fail "$term: Alt+G did not open Getting Started"
    # tmux sends Home and End as ESC [ 1 ~ and ESC [ 4 ~, F10 as ESC [ 21 ~.
    keys End
    wait_for "$last" || fail "$term: End did not go to the last line"
    keys Home
    wait_for "$first" || fail "$term: Home did not go to the first line"
    keys Escape
    wait_gone "$first" || fail "$term: Esc did not close the viewer"
    keys F10
    wait_for_line 1 "┌" || fail "$term: F10 did not open the menu bar"
    keys Escape
    if [ "$term" = vt100 ]; then
        keys M-f
        wait_for "Printer Setup" || fail "vt100: Alt+F did not open the File menu"
        keys Down
        # Down passes over the disabled Close and Save to Printer Setup.
        # (its marked letter T is underlined too)
        screen_e | grep -E $'\e\\[[0-9;]*7m Prin(\e\\[[0-9;]*m)*t(\e\\[[0-9;]*m)*er Setup' >/dev/null ||
            fail "vt100: the selected menu item is not in reverse video"
        open_row=$(screen_e | grep -F 'pen ' | head -1)
        close_row=$(screen_e | grep -F ' Close ' | head -1)
        [ "$open_row" != "${open_row/$'\e['/}" ] || fail "vt100: enabled Open has no attribute"
        [ "$close_row" = "${close_row/$'\e[1m'/}" ] || fail "vt100: disabled Close looks enabled"
        keys Escape
    fi
    echo "$term: Home, End and F10 work"
done
