#!/usr/bin/env bash
# pvn-dos screens in a real terminal (tmux) on the sample database: the About
# box, Compare → Individual Funds → Report with the report lines read off the
# screen, a savings projection with four values typed and the fifth solved,
# its graph on the full braille screen with F3 printing the screen image, and
# the settings file written at Quit. Screens the program does not have yet
# are left out with a note.
# Arguments: BUILD_DIR SOURCE_DIR. Exit 77 skips (no tmux, no pvn-dos).
set -u
BUILD=$(cd "$1" && pwd)
# shellcheck source=tests/scripts/tmux_common.inc
source "$2/tests/scripts/tmux_common.inc"

# The file a print job has just added to the data folder (the default
# destination), compared with the listing in $WORK/before.
new_file() {
    local i f
    for i in $(seq 30); do
        f=$(ls "$WORK"/data | comm -13 "$WORK/before" - | grep '\.txt$' | head -1)
        [ -n "$f" ] && { echo "$WORK/data/$f"; return 0; }
        sleep 0.1
    done
}

# Braille cells (U+2800-U+28FF) on standard input, matched as UTF-8 bytes.
has_braille() { LC_ALL=C grep -q $'\xe2[\xa0-\xa3]'; }

ran=0
start_pvn
wait_for "Compare" || fail "no menu bar"

# ---- The About box opens at start-up, framed and active.
wait_for "About" || fail "no About box at start-up"
screen | grep -q "╔\[■\]" || fail "the About box is not the active framed window"
echo "---- About box:"
screen
# The box leaves the menu as it is: at start-up Print is off, so F3 prints nothing.
ls "$WORK"/data >"$WORK/before"
keys F3
[ -z "$(new_file)" ] || fail "F3 printed the About box although Print is off"
keys Escape
ran=1

# ---- Compare → Individual Funds → Report: one line per fund.
if [ -n "$HAVE_DB" ]; then
    keys M-c
    wait_for "Individual Funds" || fail "Alt+C did not open the Compare menu"
    keys Down Enter
    wait_for "Fund Selection" || fail "Individual Funds opened no Fund Selection window"
    # Individual Funds is now the current menu command: F10 opens the bar there.
    keys F10
    wait_for "Risk Based Analysis" || fail "F10 did not open the menu bar"
    # The selected item is on black; its marked letter has a colour of its own.
    screen_e | grep -qE $'\e\\[40m (\e\\[[0-9;]*m)*I(\e\\[[0-9;]*m)*ndividual Funds' ||
        fail "the menu did not open at Individual Funds"
    keys Escape
    wait_gone "Risk Based Analysis" || fail "Esc did not close the menu"
    keys C-r
    wait_for "Fund Report" 20 || fail "Report opened no Fund Report window"
    # Report lines: a fund name followed by figures.
    lines=$(screen | grep -cE "[A-Za-z].*[0-9]+\.[0-9]+")
    [ "$lines" -ge 5 ] || fail "the Fund Report shows $lines lines with figures"
    echo "---- Fund Report:"
    screen
    # Sort (Ctrl+S): the sort dialog as a centred box of radio buttons; Down
    # three times from the current key and Enter sorts by load.
    keys C-s
    wait_for "Sort Funds by:" || fail "Sort opened no sort dialog"
    screen | grep -q "(\*) 5 Year Avg. Return" || fail "the sort dialog does not show the current key"
    keys Down Down Down Enter
    wait_gone "Sort Funds by:" || fail "Enter did not close the sort dialog"
    wait_for "sorted by Load" || fail "the report was not sorted by load"
    keys C-F4
    keys C-F4
    ran=1
else
    echo "note: no fund selection screen or sample database yet"
fi

# ---- A savings projection: starting balance, periodic investment, rate and
# periods typed; Recalc solves the ending balance.
keys M-p
wait_for "Annuity Projection" || fail "Alt+P did not open the Projection menu"
keys Enter
wait_for "Enter four of the following fields" || fail "no savings projection window"
# Down moves to the next field of the column (Tab would go to the next group).
type_text 1000
# The real terminal cursor stands in the field, after what was typed.
cur=$(tmux_cmd display -p -t pvn:0 '#{cursor_flag} #{cursor_x} #{cursor_y}')
[ "${cur%% *}" = 1 ] || fail "no terminal cursor while typing in a field"
cy=${cur##* }
screen | sed -n "$(( cy + 1 ))p" | grep -q "1000" || fail "the cursor is not on the field's row"
keys Down
type_text 100
keys Down
type_text 10
keys Down
type_text 10
# Ctrl+R right after the fourth value: the field is taken first, which
# enables Recalc, and then it solves.
keys C-r
# 1000 at 10 % for 10 years plus 100 a year at the start of each year.
wait_for "4,34" || fail "Recalc did not solve the ending balance"
screen | grep "Ending Balance" | grep -q '\$4,34[67]' || fail "the ending balance is not 4,346.86"
echo "---- Savings projection:"
screen
# Its graph takes over the screen: braille dots and the key line.
keys C-g
if wait_for "F3 Print  Esc Cancel" 10; then
    screen | has_braille || fail "the graph screen shows no braille dots"
    screen | grep -q "Compare" && fail "the menu bar shows on the graph screen"
    echo "---- Projection graph:"
    screen
    ls "$WORK"/data >"$WORK/before"
    keys F3
    printed=$(new_file)
    [ -n "$printed" ] || fail "F3 printed no file"
    has_braille <"$printed" || fail "the printed graph has no dots"
    # It says where the page went.
    wait_for "Printed to" || fail "printing did not say where the page went"
    screen | tr -d '\n ' | grep -qF "$(basename "$printed")" || fail "the note does not name $printed"
    keys Enter
    wait_gone "Printed to" || fail "Enter did not close the note"
    keys Escape
    wait_gone "F3 Print  Esc Cancel" || fail "Esc did not close the graph screen"
    wait_for "Compare" || fail "the text screen did not come back after the graph"
else
    echo "note: no projection graph yet"
fi
ran=1

# ---- Quit writes the settings.
keys M-q
# A projection window asks whether to save it: discard.
if wait_for "Discard" 2; then keys d; fi
wait_ended || fail "Alt+Q did not end the program"
[ -s "$WORK/data/PVN.ini" ] || fail "PVN.ini was not written"
if [ -n "$HAVE_DB" ]; then
    grep -aq "fund selection" "$WORK/data/PVN.ini" || fail "PVN.ini lacks the fund selection"
fi
[ "$ran" = 1 ] || { echo "none of the screens exist yet: skipped"; exit 77; }
echo "tmux_screens: ok"
