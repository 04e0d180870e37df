#!/usr/bin/env bash
# pvn-dos printing in a real terminal (tmux): a print command in PVN.ini is
# never run (the job goes to a file and the program says so); the user's own
# command runs without freezing the screen, Esc ends a slow one, and a missing
# one's message says why.
# Arguments: BUILD_DIR SOURCE_DIR. Exit 77 skips (no tmux, no pvn-dos).
set -u
BUILD=$(cd "$1" && pwd)
# shellcheck source=tests/scripts/tmux_common.inc
source "$2/tests/scripts/tmux_common.inc"

CONFIG="$WORK/config"
zeros() { head -c "$1" /dev/zero; }
# A settings file holding only a printer setup whose destination is $1.
settings_with_destination() {
    {
        printf '.DCT\0\0\1\0\0\0'
        printf 'Polvane settings file\r\n\032\0'
        zeros 221
        printf 'printer\0\0\1'
        printf 'PVNC\1\0\0\0\120\0\0\0\102\0\0\0'
        printf '%s' "$1"
        zeros $((240 - ${#1}))
    } >"$WORK/data/PVN.ini"
}
# The user's own print command.
user_command() {
    mkdir -p "$CONFIG/pvn"
    printf '%s\n' "$1" >"$CONFIG/pvn/print-command"
    chmod 600 "$CONFIG/pvn/print-command"
}
# pvn-dos with a savings projection open, its table printed with F3.
start_and_print() {
    start_pvn XDG_CONFIG_HOME="$CONFIG"
    wait_for "Compare" || fail "no menu bar"
    wait_for "About" && keys Escape
    open_solved_savings
    keys F3
}

# ---- A command stored in PVN.ini is not run; the job goes to a file.
settings_with_destination "command:sh -c 'touch \"$WORK/ran\"'"
start_and_print
wait_for "is not run" || fail "the program did not say that the stored command is not run"
screen | grep -qF "$WORK/data/Untitled_Savings_Projection.txt" || fail "the note does not say where the job went"
[ -e "$WORK/ran" ] && fail "the command from PVN.ini ran"
ls "$WORK/data"/Untitled_Savings_Projection.txt >/dev/null 2>&1 || fail "no file was printed"
keys Enter
quit_pvn

# ---- The user's slow command: the screen stays alive, Esc ends it.
settings_with_destination "command:"
user_command "sh -c 'echo \$\$ > \"$WORK/slow.pid\"; exec sleep 60'"
start_and_print
wait_for "Press Esc to cancel" || fail "no printing box while the command runs"
for _ in $(seq 50); do [ -s "$WORK/slow.pid" ] && break; sleep 0.1; done
slow=$(cat "$WORK/slow.pid")
kill -0 "$slow" 2>/dev/null || fail "the print command is not running"
keys Escape
wait_for "Printing cancelled by user." || fail "Esc did not cancel the job"
for _ in $(seq 30); do kill -0 "$slow" 2>/dev/null || break; sleep 0.1; done
kill -0 "$slow" 2>/dev/null && fail "the cancelled command is still running"
keys Enter
quit_pvn

# ---- A command that is not there says so.
user_command "no-such-print-program -d office"
start_and_print
wait_for "'no-such-print-program' was not found" || fail "a missing command's message does not say why"
keys Enter
quit_pvn
echo "tmux_print: ok"
