#!/usr/bin/env bash
# Runs every fuzz target of a sanitizer build for longer than the test command
# does and prints a summary: executions, corpus size, coverage and whether the
# target found a crash, a leak-free stop or a timeout.
#
#   tools/fuzz_long.sh [SECONDS_PER_TARGET] [BUILD_DIR] [JOBS]
#
# SECONDS_PER_TARGET defaults to 120, BUILD_DIR to build/asan, JOBS (targets run
# side by side) to 1. Each target starts from a copy of its seed corpus in
# BUILD_DIR/fuzz-long/<name>/; crash inputs are left there. Exit status 1 when
# any target failed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-120}
build=${2:-build/asan}
jobs=${3:-1}
case $build in /*) ;; *) build="$root/$build" ;; esac

shopt -s nullglob
targets=("$build"/bin/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets in $build/bin (configure with -DPVN_FUZZ=ON and clang)" >&2
    exit 2
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
    local fuzzer=$1 name=${1##*/fuzz_}
    local work="$build/fuzz-long/$name"
    rm -rf "$work" && mkdir -p "$work/corpus" "$work/artifacts"
    [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/corpus/"
    (cd "$work" && "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" \
        >log.txt 2>&1)
    echo $? >"$work/status"
}

running=0
for fuzzer in "${targets[@]}"; do
    [ -x "$fuzzer" ] || continue
    echo "==> fuzzing ${fuzzer##*/fuzz_} for ${seconds}s" >&2
    run_one "$fuzzer" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

failed=0
printf '%-14s %8s %12s %10s %8s %8s  %s\n' target seconds executions exec/s corpus cov result
for fuzzer in "${targets[@]}"; do
    name=${fuzzer##*/fuzz_}
    work="$build/fuzz-long/$name"
    log="$work/log.txt"
    status=$(cat "$work/status" 2>/dev/null || echo 1)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    corpus=$(find "$work/corpus" -type f | wc -l)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    if [ "$status" = 0 ]; then
        result=ok
    else
        failed=1
        result="FAILED ($(grep -m1 -o 'ERROR: [A-Za-z]*: [a-z-]*\|ERROR: libFuzzer: [a-z-]*\|runtime error' "$log" || echo "status $status"))"
    fi
    printf '%-14s %8s %12s %10s %8s %8s  %s\n' "$name" "$seconds" "${runs:-?}" "${rate:-?}" \
        "$corpus" "${cov:-?}" "$result"
done
if [ "$failed" = 1 ]; then
    echo "logs and crash inputs: $build/fuzz-long/<target>/" >&2
fi
exit $failed
