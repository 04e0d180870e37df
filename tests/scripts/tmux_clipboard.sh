#!/usr/bin/env bash
# pvn-dos's Edit > Copy in a real terminal (tmux): the text goes to the
# terminal's clipboard (OSC 52) when tmux takes it (set-clipboard on), and
# otherwise the program says that the terminal has no clipboard.
# Arguments: BUILD_DIR SOURCE_DIR. Exit 77 skips (no tmux, no pvn-dos).
set -u
BUILD=$(cd "$1" && pwd)
# shellcheck source=tests/scripts/tmux_common.inc
source "$2/tests/scripts/tmux_common.inc"

# A solved savings projection, then Edit > Copy of its year-by-year table.
copy_projection() {
    wait_for "Compare" || fail "no menu bar"
    wait_for "About" && keys Escape
    open_solved_savings
    keys M-e
    wait_for "Copy" || fail "no Edit menu"
    keys Enter
}

# ---- tmux drops what programs send: the program says so.
start_pvn
tmux_cmd set-option -g set-clipboard off
copy_projection
wait_for "This terminal has no clipboard." || fail "Copy without a clipboard said nothing"
keys Enter
tmux_cmd show-buffer >/dev/null 2>&1 && fail "a paste buffer appeared without a clipboard"
quit_pvn

# ---- tmux takes it: the table is in tmux's paste buffer, lines ended by "\n".
start_pvn
tmux_cmd set-option -g set-clipboard on
copy_projection
for _ in $(seq 30); do tmux_cmd show-buffer >/dev/null 2>&1 && break; sleep 0.1; done
tmux_cmd show-buffer >"$WORK/copied" 2>/dev/null || fail "Copy put nothing on the clipboard"
grep -q '4,34[67]' "$WORK/copied" || fail "the copied text is not the table: $(head -5 "$WORK/copied")"
grep -q $'\r' "$WORK/copied" && fail "the copied lines end with carriage returns"
screen | grep -q "no clipboard" && fail "Copy said there is no clipboard"
quit_pvn
echo "tmux_clipboard: ok"
