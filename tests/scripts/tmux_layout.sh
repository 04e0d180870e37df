#!/usr/bin/env bash
# pvn-dos on small and changing terminals, keyboard only. The key bar on the
# last row names F1, F10 and the active window's buttons by their marked
# letters; Alt presses the buttons whose letters Ctrl cannot send (I is Tab,
# H Backspace), and Alt+M, Alt+J and Alt+H marking no button leave a field
# alone. At 80 × 24 a window taller than the work area keeps its title and
# frame in sight and scrolls to the focus; windows move back inside a terminal
# that shrinks; below 80 × 20 one centred line says so, keys do nothing unseen,
# and the screen comes back when the terminal grows; an open graph is drawn
# again at the new size.
# Arguments: BUILD_DIR SOURCE_DIR. Exit 77 skips (no tmux, no pvn-dos).
set -u
BUILD=$(cd "$1" && pwd)
# shellcheck source=tests/scripts/tmux_common.inc
source "$2/tests/scripts/tmux_common.inc"

resize() { tmux_cmd resize-window -t pvn -x "$1" -y "$2"; sleep 0.3; }

# ---- A window centred on a large terminal moves back inside a small one.
TERM_COLS=200 TERM_ROWS=60
start_pvn || fail "pvn-dos did not start"
wait_for "About PVN" || fail "no About box"
resize 80 24
wait_for_line 23 "^F1 Help  F10 Menu  Alt\+G Getting Started  Ctrl\+C Cancel" ||
    fail "the key bar does not name F1, F10 and the About box's buttons"
top=$(screen | grep -n "About PVN" | head -1 | cut -d: -f1)
[ -n "$top" ] || fail "the About box's title is off the screen after the shrink"
screen | sed -n "${top}p" | grep -qE "╔\[■\]═+ About PVN ═+╗" || fail "the About box's top frame is cut"
screen | grep -qE "^ *╚═+╝" || fail "the About box's bottom frame is off the screen"
# ---- At 80 × 24 Getting Started (21 rows and its frame) is one row taller
# than the work area: its title is under the menu bar, its bottom frame above
# the key bar, marked for the row below.
keys M-g
wait_for "GETTING STARTED WITH POLVANE" || fail "Alt+G did not press Getting Started"
wait_for_line 1 "^╔\[■\]═+ Getting Started ═+╗$" || fail "the tall window's title is not on row 1"
wait_for_line 22 "^╚═+▼╝$" || fail "the tall window's bottom frame is not on row 22"
wait_for_line 23 "^F1 Help  F10 Menu  Ctrl\+P Print  Ctrl\+C Cancel" ||
    fail "the key bar does not name the viewer's buttons"
# ---- Smaller still: Tab to Print scrolls the rows up, the title stays.
resize 80 20
wait_for_line 18 "^╚═+▼╝$" || fail "at 80 x 20 the bottom frame is not above the key bar"
keys Tab
wait_for_line 1 "^╔\[■\]═+ Getting Started ═+▲╗$" || fail "Tab to Print did not scroll, or the title went"
screen | sed -n 18p | grep -qF "[>Print< ]" || fail "the focused Print button is not in sight"
# ---- Below the smallest size: one line, nothing drawn off the screen, keys ignored.
resize 70 18
wait_for "PVN needs a terminal of 80 x 20 or larger (this one is 70 x 18)." ||
    fail "no message below the smallest size"
[ "$(screen | grep -c '[^ ]')" = 1 ] || fail "more than the message shows below the smallest size"
keys Escape
keys Escape
resize 80 24
wait_for "GETTING STARTED WITH POLVANE" || fail "the screen did not come back, or Esc closed the viewer unseen"
wait_for_line 23 "^F1 Help" || fail "no key bar after the terminal grew"
keys Escape
wait_gone "GETTING STARTED" || fail "Esc did not close the viewer"
# ---- Alt with a letter Ctrl cannot send.
keys M-c r
if wait_for "Risk Analysis" 5; then
    wait_for_line 23 "Alt\+I Interview" || fail "the key bar does not name Alt+I for Interview"
    keys M-i
    wait_for "Interview Page 1" || fail "Alt+I did not press Interview"
    keys Escape
    wait_gone "Interview Page 1" || fail "Esc did not close the interview"
else
    echo "note: no risk analysis without the sample database"
fi
keys F1
if wait_for "Help Topics" 5; then
    wait_for_line 23 "Alt\+H Help" || fail "the key bar does not name Alt+H for Help"
    keys Down M-h
    wait_for "Help: " || fail "Alt+H did not press Help"
    keys C-F4
    keys Escape
    wait_gone "Help Topics" || fail "Esc did not close the help topics"
else
    echo "note: no help file in the data folder"
fi
keys M-p
wait_for "Annuity Projection" || fail "Alt+P did not open the Projection menu"
wait_for_line 23 "^←→ Menu  ↑↓ Item  Enter Choose  Esc Close" || fail "the key bar does not name the menu keys"
keys Enter
wait_for "Enter four of the following fields" || fail "no savings projection window"
type_text 1234
# No button is marked with M, J or H here: the field keeps its text and caret.
keys M-m M-j M-h
screen | grep "Starting Balance" | grep -q "1234 " || fail "Alt+M, Alt+J or Alt+H changed the field"
keys Down
screen | grep "Starting Balance" | grep -q '\$1,234' || fail "Down did not take the field"
# ---- An open graph follows the terminal's size: its legend's frame spans the width.
open_solved_savings
keys C-g
wait_for_line 23 "^F3 Print  Esc Cancel" || fail "no graph screen with its key bar"
screen | grep -qE "^└─{78}┘$" || fail "the graph's legend does not span 80 columns"
resize 110 30
wait_for_line 29 "^F3 Print  Esc Cancel" || fail "the graph's key bar is not on the new last row"
wait_for_line 28 "^└─{108}┘$" || fail "the graph was not drawn again at 110 columns"
resize 80 24
wait_for_line 22 "^└─{78}┘$" || fail "the graph was not drawn again at 80 columns"
keys Escape
wait_for "Compare" || fail "Esc did not close the graph screen"
# A report on a taller terminal shows as many more lines as it has rows
# (beyond 25), and gives them back when it shrinks.
if [ -n "$HAVE_DB" ]; then
    report_lines() { screen | grep -cE "^║ │.*[0-9]+\.[0-9] │"; }
    keys M-c
    wait_for "Individual Funds" || fail "Alt+C did not open the Compare menu"
    keys Down Enter
    wait_for "Fund Selection" || fail "no Fund Selection window"
    keys C-r
    wait_for "Fund Report" 20 || fail "no Fund Report window"
    sleep 0.3
    at24=$(report_lines)
    resize 80 40
    sleep 0.3
    at40=$(report_lines)
    [ "$at40" -eq $((at24 + 15)) ] || fail "at 80x40 the report shows $at40 lines, at 80x24 $at24"
    screen | grep -q "\[ Detail \]" || fail "the report's buttons are out of sight at 80x40"
    resize 80 24
    sleep 0.3
    [ "$(report_lines)" -eq "$at24" ] || fail "shrunk back, the report shows $(report_lines) lines"
    keys C-F4 C-F4
fi
# Two unsaved projections: each is discarded.
keys M-q
for i in 1 2 3; do
    wait_for "Discard" 2 || break
    keys d
    sleep 0.3
done
wait_ended || fail "Alt+Q did not end the program"
echo "tmux_layout: ok"
