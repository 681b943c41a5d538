#!/usr/bin/env bash
# Builds the plug-in's code and the block-processing test programs (Belmara Tonivar's and the MPE
# bridge's) with clang's RealtimeSanitizer in a build folder of its own and runs them: their blocks
# are processed in a real-time context, where any allocation, lock or blocking system call stops
# the program with a report.
# Usage: processor-under-realtime-sanitizer.sh SOURCE BUILD
set -euo pipefail
source_dir=$1
build_dir=$2
# JUCE 7.0.5's AudioPluginInstance has a template constructor that newer clang rejects although
# nothing instantiates it; delayed template parsing lets clang skip the unused body.
flags="-fsanitize=realtime -fno-omit-frame-pointer"
CC=clang-22 CXX=clang++-22 cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DTONIVAR_BENCHMARKS=OFF -DTONIVAR_SANITIZED=ON -DTONIVAR_REALTIME_SANITIZED=ON \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags -fdelayed-template-parsing" > /dev/null
# Only the plug-in's shared code (with the JUCE modules it uses) and the test programs: the
# plug-in's and the MPE bridge's, whose processor compiles against the same JUCE build.
cmake --build "$build_dir" --target tonivar_processor_realtime_test tonivar_bridge_realtime_test --parallel 2
export RTSAN_OPTIONS=halt_on_error=1:print_stats_on_exit=0
"$build_dir/tests/tonivar_processor_realtime_test" --gtest_brief=1
"$build_dir/tests/tonivar_bridge_realtime_test" --gtest_brief=1
