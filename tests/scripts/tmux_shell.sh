#!/usr/bin/env bash
# pvn-dos in a real terminal (tmux): the menu bar, the About box, the
# settings values exchanged with the environment, resizing, the second copy
# refused, and the terminal given back on every way out (Quit, SIGTERM, a crash).
# Arguments: BUILD_DIR SOURCE_DIR. Exit 77 skips (no tmux, no pvn-dos).
set -u
BUILD=$(cd "$1" && pwd)
# shellcheck source=tests/scripts/tmux_common.inc
source "$2/tests/scripts/tmux_common.inc"

# ---- The menu bar opens at the remembered command (Risk Based Analysis at first).
start_pvn
wait_for "Compare" || fail "no menu bar"
if [ -n "$HAVE_ABOUT" ]; then
    wait_for "About" || fail "no About box at start-up"
fi
keys F10
wait_for "Individual Funds" || fail "F10 did not open the Compare menu"
screen | grep -q "Risk Based Analysis" || fail "the Compare menu lacks its first item"
keys Escape
wait_gone "Individual Funds" || fail "Esc did not close the menu"
# Alt and a menu's letter opens that menu; disabled items are there, dimmed.
keys M-f
wait_for "Printer Setup..." || fail "Alt+F did not open the File menu"
screen_e | grep -q $'\e\[2m Close' || fail "Close is not shown dimmed"
keys Right
wait_for "Copy" || fail "Right did not move to the Edit menu"
keys Escape

# ---- A larger terminal is used; the menu bar follows the new width.
tmux_cmd resize-window -t pvn -x 100 -y 30
wait_for_line 0 ".{80}F10=Menu" || fail "the screen did not follow the resize"
tmux_cmd resize-window -t pvn -x 80 -y 25
wait_for_line 0 "Window +F10=Menu *$" || fail "the screen did not follow the resize back"

# ---- A second copy is refused while the first runs.
run_second_copy
wait_for_second "'PVN' is already running." || fail "the second copy was not refused"

# ---- Quit: the program ends, the terminal is back, the settings file is there.
keys M-q
wait_ended || fail "Alt+Q did not end the program"
[ "$(cat "$WORK/status")" = 0 ] || fail "exit status $(cat "$WORK/status") after Quit"
screen | grep -q "Compare" && fail "the menu bar is still on the terminal after Quit"
[ -s "$WORK/data/PVN.ini" ] || fail "PVN.ini was not written"
stop_tmux

# ---- VIDEO from the environment is stored in the settings file, and a later
# start without it takes it from there (MONO: no colours at all).
start_pvn VIDEO=MONO
wait_for "Compare" || fail "no menu bar with VIDEO=MONO"
keys M-q
wait_ended || fail "no end with VIDEO=MONO"
grep -aq "MONO" "$WORK/data/PVN.ini" || fail "VIDEO was not stored in PVN.ini"
stop_tmux
start_pvn
wait_for "Compare" || fail "no menu bar on the second start"
screen_e | grep -q $'\e\[4[0-7]m' && fail "colours shown although the settings say VIDEO=MONO"
stop_pvn_term
wait_ended || fail "SIGTERM did not end the program"
[ "$(cat "$WORK/status")" = 0 ] || fail "exit status $(cat "$WORK/status") after SIGTERM"
screen | grep -q "Compare" && fail "the menu bar is still on the terminal after SIGTERM"
stop_tmux

# ---- A crash still gives the terminal back.
start_pvn
wait_for "Compare" || fail "no menu bar before the crash"
kill -SEGV "$(pvn_pid)"
wait_ended || fail "the crashed program did not end"
screen | grep -q "Compare" && fail "the menu bar is still on the terminal after a crash"
stop_tmux
echo "tmux_shell: ok"
