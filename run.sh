#!/usr/bin/env bash
# Builds Polvane and starts it on the bundled sample database: the windowed
# program when a display is available, the character-mode program otherwise.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
# shellcheck disable=SC2086
pvn_install $PVN_PKGS_BUILD

echo "==> Building (build/release)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPVN_TESTS=OFF -DPVN_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"

data=build/release/data
if [ ! -d "$data" ]; then
    echo "error: the build made no data folder ($data)" >&2
    exit 1
fi
cd "$data"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x ../bin/pvn ]; then
    echo "==> Starting pvn in $(pwd)"
    exec ../bin/pvn "$@"
elif [ -t 0 ] && [ -x ../bin/pvn-dos ]; then
    echo "==> Starting pvn-dos in $(pwd)"
    exec ../bin/pvn-dos "$@"
else
    echo "error: no program to start here: pvn needs a display, pvn-dos a terminal" >&2
    ls -1 ../bin | grep -E '^pvn' >&2 || true
    exit 1
fi
