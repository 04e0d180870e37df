#!/usr/bin/env bash
# pvn-dos in a real terminal (tmux): saving, opening and printing never
# destroy a file and say what they did. Save As onto the fund database is
# refused and the database stays as it was; onto an existing projection it
# asks and keeps the file by default; a new name gets ".pvn"; the Open dialog
# lists projections (F2 all files) and never the temporary files of an
# interrupted save.
# Arguments: BUILD_DIR SOURCE_DIR. Exit 77 skips (no tmux, no pvn-dos).
set -u
BUILD=$(cd "$1" && pwd)
# shellcheck source=tests/scripts/tmux_common.inc
source "$2/tests/scripts/tmux_common.inc"

sum() { cksum <"$1"; }

# Opens the Save dialog of the active projection (File > Save).
save_dialog() {
    keys M-f
    wait_for "Save" || fail "no File menu"
    keys s
    wait_for "Name:" || fail "Save opened no file dialog"
}

start_pvn
wait_for "Compare" || fail "no menu bar"
wait_for "About" && keys Escape

# ---- Save As onto the database: refused, the dialog stays, the database is whole.
db_before=$(sum "$WORK/data/PVN.d01")
open_solved_savings
save_dialog
# The suggested name is selected: typing replaces it.
screen | grep -q "Name:.*Untitled" || fail "the Save dialog does not suggest Untitled"
# The name field has the focus and looks it (light on black), not only by the
# cursor; Tab takes the focus to the list and the field looks as others do.
# (the row up to the box's right edge: its shadow is black too)
name_row() { screen_e | grep "Name:" | sed 's/║[^║]*$//'; }
name_row | grep -qF $'\e[40m' || fail "the focused name field is not marked"
keys Tab
name_row | grep -qF $'\e[40m' && fail "the name field still looks focused after Tab"
keys BTab
type_text "PVN.d01"
screen | grep -q "Name: *PVN.d01 " || fail "typing did not replace the suggested name"
screen | grep -q "Untitled" && fail "the suggested name was kept before what was typed"
keys Enter
wait_for "is not a projection file" || fail "saving onto PVN.d01 was not refused"
keys Enter
wait_for "Name:" || fail "the dialog closed after the refusal"
[ "$(sum "$WORK/data/PVN.d01")" = "$db_before" ] || fail "the database file changed"
# A name that is a folder once ".pvn" is added is refused the same way.
mkdir "$WORK/data/old.pvn"
keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace
type_text "old"
keys Enter
wait_for "'old.pvn' is a folder" || fail "saving onto a folder was not refused"
keys Enter
wait_for "Name:" || fail "the dialog closed after the refusal"
keys Escape
wait_gone "Name:" || fail "Escape did not close the Save dialog"

# ---- A new name gets .pvn; saving onto it again asks and keeps it by default.
save_dialog
type_text "plan"
keys Enter
wait_gone "Name:" || fail "the new name was not taken"
[ -f "$WORK/data/plan.pvn" ] || fail "saving 'plan' wrote no plan.pvn"
[ "$(stat -c %s "$WORK/data/plan.pvn")" = 112 ] || fail "plan.pvn is not one record"
wait_for "plan.pvn" || fail "the window is not titled after its file"
plan_before=$(sum "$WORK/data/plan.pvn")
touch -d '2001-01-01' "$WORK/data/plan.pvn"
save_dialog
type_text "plan.pvn"
keys Enter
wait_for "'plan.pvn' already exists. Replace it?" || fail "saving onto a projection did not ask"
keys Enter
wait_for "Name:" || fail "keeping the file closed the dialog"
[ "$(stat -c %Y "$WORK/data/plan.pvn")" = "$(date -d 2001-01-01 +%s)" ] || fail "the default answer replaced the file"
keys Enter
wait_for "Replace it?" || fail "the question did not come again"
keys r
wait_gone "Name:" || fail "Replace did not close the dialog"
[ "$(stat -c %Y "$WORK/data/plan.pvn")" != "$(date -d 2001-01-01 +%s)" ] || fail "Replace did not write the file"
[ "$(sum "$WORK/data/plan.pvn")" = "$plan_before" ] || fail "the replaced projection differs"

# ---- The name field edits as every field does: the caret moves, accented
# letters and a pasted text go in at it.
save_dialog
type_text "lan"
keys Home
type_text "p"
keys End
type_text " été"
keys Left Left Left BSpace
type_text "_"
keys End
tmux_cmd set-buffer -b pvn -- "-v2"
tmux_cmd paste-buffer -p -b pvn -t pvn:0
wait_for " plan_été-v2 " || fail "the name field did not edit at the caret"
type_text " final"
keys C-Left S-End
type_text "v3"
wait_for " plan_été-v2 v3 " || fail "Ctrl+Left and Shift+End did not select the last word"
keys Home C-Right BSpace
keys Enter
wait_gone "Name:" || fail "the edited name was not taken"
[ -f "$WORK/data/plan_été-v2v3.pvn" ] || fail "the edited name was not saved: $(ls "$WORK/data")"

# ---- Open lists projections, F2 every file; never an interrupted save's temporary file.
printf 'x' >"$WORK/data/plan.pvn.Ab12Cd"
keys M-f
wait_for "Open" || fail "no File menu"
keys o
wait_for "Name:" || fail "Open opened no file dialog"
screen | grep -q "plan.pvn" || fail "the Open dialog does not list plan.pvn"
screen | grep -q "PVN.hlp" && fail "the Open dialog lists other files"
keys F2
wait_for "PVN.hlp" || fail "F2 did not list every file"
screen | grep -q "Ab12Cd" && fail "the Open dialog shows a temporary file"
keys Escape
wait_gone "Name:" || fail "Escape did not close the Open dialog"

quit_pvn
[ "$(sum "$WORK/data/PVN.d01")" = "$db_before" ] || fail "the database file changed"
echo "tmux_files: ok"
