#!/usr/bin/env bash
# Builds the JUCE-free engine, its tests and its fuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) in a build folder of its own, runs the tests, then fuzzes the
# engine for a bounded time. Usage: engine-under-sanitizers.sh SOURCE BUILD [FUZZ_SECONDS]
set -euo pipefail
source_dir=$1
build_dir=$2
fuzz_seconds=${3:-60}
CC=clang-22 CXX=clang++-22 cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DTONIVAR_ENGINE_ONLY=ON -DTONIVAR_BENCHMARKS=OFF -DTONIVAR_SANITIZED=ON -DTONIVAR_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer" > /dev/null
cmake --build "$build_dir" --target tonivar_engine_tests tonivar_engine_fuzzer
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
"$build_dir/tests/tonivar_engine_tests" --gtest_brief=1
"$build_dir/fuzz/tonivar_engine_fuzzer" -max_total_time="$fuzz_seconds" -max_len=3000 -seed=1 -print_final_stats=1
