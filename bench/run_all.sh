#!/usr/bin/env bash
# Builds the benchmarks in Release (build/bench), runs every bench/ program,
# measures the peak memory of pvn-dos (under tmux) and pvn (offscreen Qt) on
# the sample and on a 30,000-fund database, and writes docs/PERFORMANCE.md
# with each ratio against SQLite and its distance from the goal.
#
#   bench/run_all.sh [OUTPUT.md]      (default docs/PERFORMANCE.md)
#
# Every bench program runs at 30,000 funds in 1,000 families; those that take
# their size from PVN_BENCH_FUNDS / PVN_BENCH_FAMILIES (bench_startup) also
# run at the sample size (1,500 funds in 100 families).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=${1:-docs/PERFORMANCE.md}
build=$root/build/bench
goal=0.5
sample_funds=1500 sample_families=100
big_funds=30000 big_families=1000

load_average() { cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo "?"; }
load_start=$(load_average)

echo "==> Building the benchmarks (Release, $build)" >&2
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPVN_TESTS=OFF -DPVN_BENCH=ON \
    -DPVN_SANITIZE=OFF -DPVN_FUZZ=OFF >/dev/null
cmake --build "$build" -j "${PVN_JOBS:-$(nproc)}" >/dev/null

results=$build/results
rm -rf "$results" && mkdir -p "$results"
strip_colour() { sed 's/\x1b\[[0-9;]*m//g'; }

run_bench() { # name label [VAR=value ...]
    local name=$1 label=$2
    shift 2
    echo "==> bench_$name ($label)" >&2
    # The repetitions of ours and SQLite's run interleaved in random order: this
    # machine moves between a fast and a slow state for minutes at a time, and
    # runs of one side after the other would each meet a different one.
    env "$@" "$build/bin/bench_$name" --benchmark_color=false --benchmark_repetitions=10 \
        --benchmark_enable_random_interleaving=true 2>&1 |
        strip_colour \
        >"$results/$name.$label.txt"
}

shopt -s nullglob
for prog in "$build"/bin/bench_*; do
    name=${prog##*/bench_}
    if grep -q PVN_BENCH_FUNDS "$root/bench/$name.cpp" 2>/dev/null; then
        run_bench "$name" sample PVN_BENCH_FUNDS=$sample_funds PVN_BENCH_FAMILIES=$sample_families
        run_bench "$name" big PVN_BENCH_FUNDS=$big_funds PVN_BENCH_FAMILIES=$big_families
    else
        run_bench "$name" big
    fi
done

echo "==> whole programs against the sqlite3 command line" >&2
"$root/bench/whole_process.sh" "$build/bin" >"$results/whole_process.big.txt" 2>&1 ||
    echo "bench/whole_process.sh failed: see $results/whole_process.big.txt" >&2
load_end=$(load_average)

# ---- Peak memory of the two programs.
work=$(mktemp -d "${TMPDIR:-/tmp}/pvn-bench-mem.XXXXXX")
sock=$work/tmux.sock
cleanup() {
    tmux -S "$sock" kill-server >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/run" && chmod 700 "$work/run"
make_data() { # folder funds families
    mkdir -p "$1"
    cp "$build"/data/* "$1"/ 2>/dev/null || true
    rm -f "$1"/PVN.ini "$1"/PVN.d0* "$1"/PVN.dbd
    "$build/bin/pvndb" sample --out "$1" --funds "$2" --families "$3" >/dev/null
}
make_data "$work/sample" $sample_funds $sample_families
make_data "$work/big" $big_funds $big_families

peak_kb() { sed -n 's/.*Maximum resident set size (kbytes): *//p' "$1" 2>/dev/null | tail -n 1; }

# pvn-dos in tmux: start-up, Compare > Individual Funds, Report of every fund, Quit.
dos_peak() { # data folder -> kB or "-"
    local data=$1 tm=$work/time.dos
    rm -f "$tm" "$work/ended"
    command -v tmux >/dev/null && [ -x "$build/bin/pvn-dos" ] || { echo "-"; return; }
    tmux -S "$sock" -f /dev/null new-session -d -s m -x 80 -y 25 \
        "cd '$data' && env XDG_RUNTIME_DIR='$work/run' HOME='$work' LANG=C.UTF-8 /usr/bin/time -v -o '$tm' '$build/bin/pvn-dos' 2>/dev/null; touch '$work/ended'; sleep 60"
    wait_screen() {
        local i
        for i in $(seq 100); do
            tmux -S "$sock" capture-pane -p -t m | grep -qF -- "$1" && return 0
            sleep 0.1
        done
        return 1
    }
    wait_screen Compare || true
    tmux -S "$sock" send-keys -t m M-c && sleep 0.3
    tmux -S "$sock" send-keys -t m Down Enter && wait_screen "Fund Selection" || true
    tmux -S "$sock" send-keys -t m C-r && wait_screen "Fund Report" ||
        echo "pvn-dos in $data: no Fund Report window appeared" >&2
    sleep 0.5
    tmux -S "$sock" send-keys -t m M-q
    local i
    for i in $(seq 100); do [ -e "$work/ended" ] && break; sleep 0.1; done
    tmux -S "$sock" kill-server >/dev/null 2>&1 || true
    peak_kb "$tm" || true
}

# pvn under the offscreen platform: the program driven to the same report
# (pvn-qt-shots), and the plain program's start-up.
qt_peak() { # data folder -> kB or "-"
    local tm=$work/time.qt
    [ -x "$build/bin/pvn-qt-shots" ] || { echo "-"; return; }
    (cd "$1" && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run" timeout 60 \
        /usr/bin/time -v -o "$tm" "$build/bin/pvn-qt-shots" menu:1026 wait:300 click:Report \
        wait:500 >/dev/null 2>&1) || true
    peak_kb "$tm" || echo "-"
}
qt_start_peak() {
    local tm=$work/time.qtstart
    [ -x "$build/bin/pvn" ] || { echo "-"; return; }
    # time reports the largest of timeout and the program it waited for.
    (cd "$1" && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/run" \
        /usr/bin/time -v -o "$tm" timeout -s TERM 3 "$build/bin/pvn" >/dev/null 2>&1) || true
    peak_kb "$tm" || echo "-"
}
echo "==> peak memory" >&2
mem_dos_sample=$(dos_peak "$work/sample")
mem_dos_big=$(dos_peak "$work/big")
mem_qt_sample=$(qt_peak "$work/sample")
mem_qt_big=$(qt_peak "$work/big")
mem_qts_sample=$(qt_start_peak "$work/sample")
mem_qts_big=$(qt_start_peak "$work/big")

# ---- The report.
# Lines "<what>: ours A ms, SQLite B ms, ratio R" (and db_walk's own line).
ratio_rows() { # file size-label
    awk -v size="$2" -v goal="$goal" '
        /^Walk of / { what = "set walk through the engine (" $3 " members, " $6 " owners)"; next }
        /^  engine .* ms, SQLite .* ms, ratio/ {
            ours = $2; ref = $5; r = $8; row(what, ours, ref, r); next }
        / ours .* ms, SQLite .* ms, ratio / {
            split($0, p, ": ours "); what = p[1];
            n = split(p[2], f, " "); row(what, f[1], f[4], f[7]); }
        function row(what, ours, ref, r,   dist) {
            ours += 0; ref += 0; r += 0;
            if (r <= goal) dist = "meets the goal";
            else if (r < 2 * goal) dist = sprintf("%.0f%% over the goal", (r / goal - 1) * 100);
            else dist = sprintf("%.1f× the goal", r / goal);
            printf("| %s | %s | %.2f | %.2f | %.2f | %s |\n", what, size, ours, ref, r, dist);
        }' "$1"
}
kb_mb() { [ "$1" = "-" ] || [ -z "$1" ] && echo "-" || awk -v k="$1" 'BEGIN { printf("%.1f MB", k / 1024) }'; }

{
    echo "# Performance"
    echo
    echo "Produced by \`bench/run_all.sh\` on $(date -u '+%Y-%m-%d') ($(nproc) CPUs, $(uname -m)),"
    echo "Release build in build/bench. Each bench program runs our code and SQLite on"
    echo "the same generated data in one process (Google Benchmark, the least processor"
    echo "time per operation of ten runs, the runs of both sides interleaved in random"
    echo "order) and prints the ratio ours / SQLite; the goal for the data paths"
    echo "is at most $goal. \"Sample\" is $sample_funds funds in $sample_families families (the"
    echo "bundled sample's size), \"large\" $big_funds funds in $big_families families."
    echo
    echo "The machine's load average was $load_start when the run began and $load_end"
    echo "when the timings ended ($(nproc) CPUs). Processor time is less disturbed by other"
    echo "programs than wall time, but not undisturbed: on a loaded machine the same"
    echo "build's ratios move between runs by 0.1 or more, so read each one with that margin."
    echo
    echo "## Data paths against SQLite"
    echo
    echo "| What | Data | Ours (ms) | SQLite (ms) | Ratio | Against the goal (≤ $goal) |"
    echo "|---|---|---|---|---|---|"
    for f in "$results"/*.sample.txt; do ratio_rows "$f" sample; done
    for f in "$results"/*.big.txt; do ratio_rows "$f" large; done
    echo
    echo "What each row measures:"
    echo
    echo "- set walk: bench_db_walk, every member of every owner read through the engine"
    echo "  (20-page cache) against one SQLite statement over an index covering the walk."
    echo "- tables: bench_funds_open, \`mf_open\` building the family and fund tables"
    echo "  and every fund's ranks then asked for (they are read when first asked for)"
    echo "  against SQLite reading the same columns into arrays."
    echo "- fund screen, family screen, risk analysis: bench_funds_screen, the screens"
    echo "  with their sort and report reading against equivalent SQL (same answers"
    echo "  checked first)."
    echo "- start-up to the main window: bench_startup, the real \`app_startup\` on the"
    echo "  headless port (database, tables, menu state, About box, settings) against"
    echo "  SQLite loading the same tables."
    echo "- opening a Fund Report of every fund: bench_startup, Fund Selection with"
    echo "  nothing set and Report, up to the report window with one line per fund,"
    echo "  against one SQLite statement reading the same funds in the same order, the"
    echo "  host making each line with the program's own line format (lines compared)."
    echo "- pvn-report ... (whole process): bench/whole_process.sh, the program run"
    echo "  from start to end against the sqlite3 command line running bench/sql/*.sql"
    echo "  on the database's \`pvndb export --sqlite\` copy with bench/sql/setup.sql"
    echo "  (hyperfine, processor time of the whole process, start-up included; five"
    echo "  alternating rounds of ten runs of each side, each side's best round mean)."
    echo "- pvndb check (whole process): the database check (each file read once,"
    echo "  the engine's structure and the program's own loader over that image, ranks"
    echo "  against measures) against \`PRAGMA integrity_check\` on the same copy."
    echo
    echo "Every SQLite side is written as a careful user would: one statement, covering"
    echo "indexes where they help, the file mapped (mmap_size) and a page cache that"
    echo "holds it, and the host doing grouping and scoring where SQL is slower. The"
    echo "answers are compared first:"
    echo
    echo '```'
    grep -h -E '^(fund report|family screen: [0-9]|risk analysis: [0-9]|check )' \
        "$results"/*.big.txt 2>/dev/null || true
    echo '```'
    echo
    echo "sqlite3 prints figures with its own printf, which rounds a figure exactly"
    echo "half way up where the C library rounds it to even, and averages in double"
    echo "precision where the program keeps float32: those lines show other figures"
    echo "(and families or funds with nearly equal values may swap places)."
    echo
    echo "## The solver"
    echo
    echo "bench_solve has no SQLite peer: it times the worst-case solve (the rate"
    echo "unknown, a long monthly term: 32 evaluations of the 32-bit float sums)"
    echo "against a double-precision closed-form search, for scale."
    echo
    echo '```'
    sed -n '/^Time per solve/,$p' "$results/solve.big.txt" 2>/dev/null
    echo '```'
    echo
    echo "## Peak memory"
    echo
    echo "Maximum resident set size (\`/usr/bin/time -v\`) of each program in a run:"
    echo "pvn-dos under tmux and pvn-qt-shots (pvn driven by steps) under"
    echo "QT_QPA_PLATFORM=offscreen start, open Fund Selection and a Fund Report of"
    echo "every fund, and end; \`pvn\` alone starts and is stopped after 3 s."
    echo
    echo "| Program | Sample | Large |"
    echo "|---|---|---|"
    echo "| pvn-dos, start-up and a report of every fund | $(kb_mb "$mem_dos_sample") | $(kb_mb "$mem_dos_big") |"
    echo "| pvn (offscreen), start-up and a report of every fund | $(kb_mb "$mem_qt_sample") | $(kb_mb "$mem_qt_big") |"
    echo "| pvn (offscreen), start-up only | $(kb_mb "$mem_qts_sample") | $(kb_mb "$mem_qts_big") |"
    echo
    echo "The fund tables themselves:"
    echo
    echo '```'
    grep -h '^memory held' "$results"/funds_open.*.txt 2>/dev/null || true
    echo '```'
    echo
    echo "## Raw output"
    echo
    echo "Every program's full output is in build/bench/results/ after a run."
} >"$out"
echo "==> wrote $out" >&2
