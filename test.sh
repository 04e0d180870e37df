#!/usr/bin/env bash
# Builds every part with clang under AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test and each fuzz target briefly, then checks that g++ builds it too.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
source tools/deps.sh
# shellcheck disable=SC2086
pvn_install $PVN_PKGS_BUILD $PVN_PKGS_TEST

jobs=${PVN_JOBS:-$(nproc)}
echo "==> Configuring the sanitizer build (build/asan)"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-O1 -g" -DPVN_SANITIZE=ON -DPVN_FUZZ=ON >/dev/null
echo "==> Building (clang, ASan + UBSan)"
cmake --build build/asan -j "$jobs"

# LeakSanitizer stays on whatever else ASAN_OPTIONS says (the last setting wins).
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0}:detect_leaks=1
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
echo "==> Running the tests"
ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 900

seconds=${PVN_FUZZ_SECONDS:-10}
shopt -s nullglob
for fuzzer in build/asan/bin/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=${fuzzer##*/fuzz_}
    work="build/asan/fuzz-work/$name"
    rm -rf "$work" && mkdir -p "$work/corpus"
    [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/corpus/"
    echo "==> Fuzzing $name for ${seconds}s"
    (cd "$work" && "$root/$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 "$root/$work/corpus" >log.txt 2>&1) || { tail -n 60 "$work/log.txt"; exit 1; }
done

echo "==> Building with g++ (build/gcc)"
cmake -S . -B build/gcc -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build build/gcc -j "$jobs"
echo "==> Running the unit tests of the g++ build"
ctest --test-dir build/gcc -j "$jobs" --output-on-failure --timeout 900 -E '^script_'
echo "==> All tests passed"
