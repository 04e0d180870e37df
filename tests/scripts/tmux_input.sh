#!/usr/bin/env bash
# pvn-dos in a real terminal (tmux), typed as a user types: a fund's note with
# accented and double-width letters and bracketed pastes (one of several lines), saved and read back
# from the database; the focus marked on buttons and check boxes, and the field
# being typed into in a colour of its own.
# Arguments: BUILD_DIR SOURCE_DIR. Exit 77 skips (no tmux, pvn-dos or sample database).
set -u
BUILD=$(cd "$1" && pwd)
# shellcheck source=tests/scripts/tmux_common.inc
source "$2/tests/scripts/tmux_common.inc"
[ -n "$HAVE_DB" ] || { echo "no sample database: skipped"; exit 77; }
command -v sqlite3 >/dev/null 2>&1 || { echo "sqlite3 is not installed: skipped"; exit 77; }

start_pvn
wait_for "Compare" || fail "no menu bar"
keys Escape
wait_gone "About PVN" || fail "Esc did not close the About box"

# ---- Fund Selection: the typed field has its own colour; Tab and the arrows
# reach the check boxes and buttons, each marked while it has the focus.
keys M-c
wait_for "Individual Funds" || fail "Alt+C did not open the Compare menu"
keys Down Enter
wait_for "Fund Selection" || fail "no Fund Selection window"
type_text 12
screen_e | grep "1 Year Return" | grep -qF $'\e[43m12' || fail "the field being typed into is not marked"
keys Right
screen | grep "1 Year Return" | grep -q ">X<" || fail "Right did not reach the Show If box"
keys Space
screen | grep "1 Year Return" | grep -q "> <" || fail "Space did not clear the focused check box"
keys Tab Tab
screen | grep -q ">Report<" || fail "Tab did not reach the Report button"
keys Enter
wait_for "Fund Report" 20 || fail "Enter on Report opened no Fund Report"

# ---- The first fund's detail: a note typed with accented letters, a pasted
# text typed in after it, saved.
keys C-d
wait_for "Fund Detail" || fail "Ctrl+D opened no Fund Detail"
wait_for "Ovr" || fail "the note does not show its typing mode"
fund=$(screen | sed -n 's/.*Fund Detail: \(.*\) ([0-9]* of [0-9]*).*/\1/p' | head -1)
# Two letters the terminal draws two columns wide: the note keeps them, the
# screen shows a one-column mark for each so the row keeps its layout.
type_text "Très bien: été 日本"
tmux_cmd set-buffer -b pvn " — collé"
tmux_cmd paste-buffer -p -b pvn -t pvn:0
sleep 0.3
wait_for "Très bien: été �� — collé" || fail "the typed and pasted note is not shown"
row=$(screen | grep -F "Très bien")
[ "${#row}" -eq 80 ] && [ "${row: -6}" = "Ovr  ║" ] ||
    fail "the note's row is out of place: '$row'"
# A paste of several lines keeps them as lines; the one past the note's last
# line is refused. Sent as it stands (-r), CR LF and LF each end one line.
tmux_cmd set-buffer -b pvn "$(printf '\nSecond line\r\nThird\nFourth')"
tmux_cmd paste-buffer -p -r -b pvn -t pvn:0
wait_for "Third" || fail "the pasted lines are not shown"
screen | grep -q "║  Second line  *║" || fail "the second pasted line is not a line of its own"
screen | grep -q "║  Third  *║" || fail "the third pasted line is not a line of its own"
screen | grep -q "Fourth" && fail "a line past the note's last went in"
keys Insert
wait_for "Ins" || fail "Insert did not switch the note to insert mode"
keys C-s
sleep 0.3
keys C-F4 C-F4 C-F4
keys M-q
wait_ended || fail "Alt+Q did not end the program"
"$BUILD/bin/pvndb" export "$WORK/data" --sqlite "$WORK/notes.db" >/dev/null ||
    fail "the database could not be exported"
note=$(sqlite3 "$WORK/notes.db" "SELECT n.text FROM notes n JOIN funds f ON f.number = n.fund
    WHERE n.line = 0 AND n.text LIKE 'Tr%'")
[ "$note" = "Très bien: été 日本 — collé" ] || fail "the note read back is '$note' (fund $fund)"
lines=$(sqlite3 "$WORK/notes.db" "SELECT n.line || ':' || n.text FROM notes n JOIN funds f
    ON f.number = n.fund WHERE n.fund = (SELECT fund FROM notes WHERE line = 0 AND text LIKE 'Tr%')
    AND n.line > 0 ORDER BY n.line" | tr '\n' '|')
[ "$lines" = "1:Second line|2:Third|" ] || fail "the pasted lines read back are '$lines'"
stop_tmux

echo "ok"
