#!/usr/bin/env bash
# Builds the JUCE-free engine and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang) in a build folder of its own, and runs them. Usage: engine-under-sanitizers.sh SOURCE BUILD
set -euo pipefail
source_dir=$1
build_dir=$2
CC=clang-22 CXX=clang++-22 cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DTONIVAR_ENGINE_ONLY=ON -DTONIVAR_BENCHMARKS=OFF -DTONIVAR_SANITIZED=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" > /dev/null
cmake --build "$build_dir" --target tonivar_engine_tests
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build_dir/tests/tonivar_engine_tests" --gtest_brief=1
