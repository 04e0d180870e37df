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
wait_for "About" || fail "no About box at start-up"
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

# ---- The mouse: a click on a menu title opens it, a click elsewhere closes it.
click 29 0
wait_for "Individual Funds" || fail "a click on Compare did not open its menu"
click 70 20
wait_gone "Individual Funds" || fail "a click outside the menu did not close it"

# ---- Overlapping windows (the help viewer): the active one on top, double-framed
# with a close box; a click brings a window forward, its close box closes it.
if [ -f "$WORK/data/PVN.hlp" ]; then
    # With no child window F1 opens the topics: the About box goes first.
    keys Escape
    wait_gone "About PVN" || fail "Esc did not close the About box"
    keys F1
    wait_for "Help Topics" || fail "F1 did not open the help topics"
    screen | grep -qE "╔\[■\]═+ Help Topics ═+╗" || fail "Help Topics is not the active framed window"
    screen | grep -q "▲" && screen | grep -q "▼" || fail "the topic list has no scroll bar column"
    keys Down Down Enter
    wait_for "Help: " || fail "Enter on a topic opened no help window"
    screen | grep -qE "┌─+ Help Topics ─+┐" || fail "Help Topics is not framed as inactive behind the topic"
    # The topics window's top-left corner is at (3, 2): a click on its frame.
    row=$(screen | grep -n "Help Topics" | head -1 | cut -d: -f1)
    col=$(screen | sed -n "${row}p" | sed 's/[┌╔].*//' | wc -m)
    click "$col" $(( row - 1 ))
    wait_for_line $(( row - 1 )) "╔\[■\]═+ Help Topics" || fail "a click did not bring Help Topics forward"
    click $(( col + 1 )) $(( row - 1 ))
    wait_gone "Help Topics" || fail "the close box did not close Help Topics"
    keys C-F4
    wait_gone "Help: " || fail "Ctrl+F4 did not close the help window"
else
    echo "note: no help file in the data folder"
fi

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

# ---- A start without a database ends after its message, the terminal given back.
mkdir -p "$WORK/keep"
mv "$WORK/data/PVN.dbd" "$WORK/keep/" 2>/dev/null
start_pvn
wait_for "Database unavailable." || fail "no message without the database"
keys Enter
wait_ended || fail "the program did not end without its database"
[ "$(cat "$WORK/status")" = 1 ] || fail "exit status $(cat "$WORK/status") without the database"
screen | grep -q "Compare" && fail "the menu bar is still on the terminal without a database"
stop_tmux
mv "$WORK/keep/PVN.dbd" "$WORK/data/" 2>/dev/null

# ---- A fatal stop (a damaged data file) shows its box, ends with the
# message's number and gives the terminal back.
if [ -n "$HAVE_DB" ] && [ -f "$WORK/data/PVN.d01" ]; then
    cp "$WORK/data/PVN.d01" "$WORK/keep/"
    truncate -s 3000 "$WORK/data/PVN.d01"
    start_pvn
    wait_for "Fatal" || fail "no fatal box for a damaged data file"
    keys Enter
    wait_ended || fail "the program did not end after the fatal box"
    [ "$(cat "$WORK/status")" != 0 ] || fail "a fatal stop ended with status 0"
    screen | grep -q "Compare" && fail "the menu bar is still on the terminal after a fatal stop"
    stop_tmux
    cp "$WORK/keep/PVN.d01" "$WORK/data/"
    rm -f "$WORK"/data/dberr_*
fi

# ---- A crash still gives the terminal back.
start_pvn
wait_for "Compare" || fail "no menu bar before the crash"
kill -SEGV "$(pvn_pid)"
wait_ended || fail "the crashed program did not end"
screen | grep -q "Compare" && fail "the menu bar is still on the terminal after a crash"
stop_tmux
echo "tmux_shell: ok"
