#!/usr/bin/env bash
# Builds the plug-in's code and the concurrency test program with clang's ThreadSanitizer in a build
# folder of its own and runs the program under a display: block processing on one thread while the
# message thread opens and closes the window, automates every parameter and saves and restores the
# state. Any data race the sanitizer sees stops the program with a report.
# Usage: threads-under-thread-sanitizer.sh SOURCE BUILD
set -euo pipefail
source_dir=$1
build_dir=$2
# JUCE 7.0.5's AudioPluginInstance has a template constructor that newer clang rejects although
# nothing instantiates it; delayed template parsing lets clang skip the unused body.
flags="-fsanitize=thread -fno-omit-frame-pointer -O1"
CC=clang-22 CXX=clang++-22 cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DTONIVAR_BENCHMARKS=OFF -DTONIVAR_SANITIZED=ON -DTONIVAR_THREAD_SANITIZED=ON \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags -fdelayed-template-parsing" > /dev/null
cmake --build "$build_dir" --target tonivar_threads_test --parallel 2
export TSAN_OPTIONS="halt_on_error=1 abort_on_error=1 second_deadlock_stack=1"
"$build_dir/tests/tonivar_threads_test" --gtest_brief=1
