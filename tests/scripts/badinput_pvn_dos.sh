#!/usr/bin/env bash
# pvn-dos started in a real terminal (tmux) on damaged files: a cut or foreign
# dictionary, a missing data file and another version tag end the program with
# the database message and a clean exit; a damaged settings file or help file
# lets it run on with its defaults or the help file's reading message.
# Arguments: BUILD_DIR SOURCE_DIR. Exit 77 skips (no tmux, no pvn-dos, no data).
set -u
BUILD=$(cd "$1" && pwd)
# shellcheck source=tests/scripts/tmux_common.inc
source "$2/tests/scripts/tmux_common.inc"
[ -n "$HAVE_DB" ] || { echo "no sample database in the data folder: skipped"; exit 77; }

good="$WORK/good"
mkdir -p "$good" && cp "$WORK/data/"* "$good/"

restore() { rm -rf "$WORK/data" && mkdir -p "$WORK/data" && cp "$good/"* "$WORK/data/"; }

# wait_re REGEX: the screen matches the extended regular expression.
wait_re() {
    local i
    for i in $(seq 200); do
        screen | grep -qE -- "$1" && return 0
        sleep 0.1
    done
    return 1
}

# The database's message, or the fatal stop's for a file it cannot read.
DB_MESSAGE="Database unavailable\.|Fatal error: Error reading file 'PVN\.d..\.'|Fatal error: Database error"

# ends_with_message WHAT REGEX: the program shows a message matching REGEX,
# Enter dismisses it and the program ends by itself with a status (no
# signal, no sanitizer report).
ends_with_message() {
    start_pvn
    wait_re "$2" || fail "$1: no message matching $2"
    local shown
    shown=$(screen | grep -oE -- "$2" | head -n 1)
    keys Enter
    # A fatal stop may show a second box (the message number's text).
    if ! wait_ended; then keys Enter; wait_ended || fail "$1: the program did not end"; fi
    status=$(cat "$WORK/status")
    [ "$status" -lt 128 ] || fail "$1: ended by a signal (status $status)"
    grep -q "Sanitizer\|runtime error" "$WORK/stderr" 2>/dev/null && fail "$1: sanitizer report"
    stop_tmux
    echo "$1: \"$shown\", status $status"
}

# ---- Damaged databases end the program with the database message.
restore
head -c 100 "$good/PVN.dbd" >"$WORK/data/PVN.dbd"
ends_with_message "dictionary cut to 100 bytes" "$DB_MESSAGE"

restore
printf 'not a dictionary at all\n' >"$WORK/data/PVN.dbd"
ends_with_message "a text file as the dictionary" "$DB_MESSAGE"

restore
rm -f "$WORK/data/PVN.d01"
ends_with_message "the fund file missing" "$DB_MESSAGE"

restore
# The version tag "PVN2" made "PVN9": the version record is the first of PVN.d00.
python3 - "$WORK/data/PVN.d00" <<'EOF' || fail "could not edit the version tag"
import sys
p = sys.argv[1]
b = bytearray(open(p, 'rb').read())
i = b.find(b'PVN2\0')
if i < 0: sys.exit(1)
b[i + 3] = ord('9')
open(p, 'wb').write(b)
EOF
ends_with_message "another version tag" "invalid for this version"

# ---- A damaged settings file: the program starts with its defaults.
restore
printf '.DCT\0\0\1\0\0\0garbage' >"$WORK/data/PVN.ini"
head -c 300 /dev/urandom >>"$WORK/data/PVN.ini"
start_pvn
wait_for "Compare" 20 || fail "damaged PVN.ini: no menu bar"
keys M-q
wait_ended || fail "damaged PVN.ini: Alt+Q did not end the program"
[ "$(cat "$WORK/status")" = 0 ] || fail "damaged PVN.ini: status $(cat "$WORK/status")"
stop_tmux
echo "damaged PVN.ini: started and quit"

# ---- A cut help file: F1 shows the reading message, the program runs on.
if [ -f "$good/PVN.hlp" ]; then
    restore
    head -c 30 "$good/PVN.hlp" >"$WORK/data/PVN.hlp"
    start_pvn
    wait_for "Compare" 20 || fail "cut PVN.hlp: no menu bar"
    keys Escape
    keys F1
    wait_for "Error reading file 'PVN.hlp.'" || fail "cut PVN.hlp: no reading message"
    keys Enter
    keys M-q
    wait_ended || fail "cut PVN.hlp: Alt+Q did not end the program"
    [ "$(cat "$WORK/status")" = 0 ] || fail "cut PVN.hlp: status $(cat "$WORK/status")"
    stop_tmux
    echo "cut PVN.hlp: reading message, quit"
fi
echo "badinput_pvn_dos: ok"
