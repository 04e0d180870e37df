#!/usr/bin/env bash
# Screenshots of the windowed program under Xvfb: starts the real program on a
# copy of the sample data, opens windows through its menus and buttons, and
# saves pictures of the main window (and of the whole X screen) as PNG files.
# Usage: tools/screenshots/qt_shots.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/asan}" && pwd)
out=$(mkdir -p "${2:-$build/screenshots}" && cd "${2:-$build/screenshots}" && pwd)
shots="$build/bin/pvn-qt-shots"
[ -x "$shots" ] || { echo "qt_shots: $shots is not built"; exit 77; }
command -v xvfb-run >/dev/null || { echo "qt_shots: xvfb-run is missing (Debian xvfb)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build"/data/* "$work"/ 2>/dev/null || true
export XDG_RUNTIME_DIR="$work/run" ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

cd "$work"
run() { # name, steps...
    local name=$1
    shift
    xvfb-run -a -s "-screen 0 1280x1024x24" "$shots" "$@" >"$out/$name.log" 2>&1 ||
        { echo "qt_shots: $name did not go through (screens still missing?):"; cat "$out/$name.log"; }
}
run startup "shot:$out/startup.png" "text:$out/startup.txt"
run about menu:1287 "shot:$out/about.png" "text:$out/about.txt"
run savings menu:769 type:10000 key:Down type:100 key:Down type:7 key:Down type:20 key:Tab \
    click:Recalc wait:300 "shot:$out/savings.png" "text:$out/savings.txt" click:Graph wait:500 \
    "shot:$out/savings-graph.png"
# The fund report, then printed: without a system printer the default setup
# writes "<job name>.pdf" in the current folder.
run funds menu:1287 menu:1026 wait:300 "shot:$out/fund-selection.png" click:Report wait:500 \
    "shot:$out/fund-report.png" "text:$out/fund-report.txt" key:F3 wait:1000
if [ -f "$work/Fund Report.pdf" ]; then
    cp "$work/Fund Report.pdf" "$out/fund-report.pdf"
    if command -v pdftoppm >/dev/null; then
        pdftoppm -r 60 -png -f 1 -l 2 "$out/fund-report.pdf" "$out/fund-report-page"
    fi
fi
# The About box in front of a fund report.
run about-report menu:1026 click:Report wait:500 menu:1287 wait:300 "shot:$out/about-report.png" \
    "text:$out/about-report.txt"
# The Qt drawing of a graph window, filled with sample series.
run graph graph:5000 "shot:$out/graph.png"
# A larger screen font: the same forms, laid out from the measured font.
QT_SCALE_FACTOR=1.5 run scaled form:1000 type:1234 "shot:$out/scaled.png"
echo "qt_shots: pictures in $out"
ls "$out"/*.png
