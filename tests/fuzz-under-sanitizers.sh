#!/usr/bin/env bash
# The fuzzers of the plug-in's code (saved state, block processing) and of the command-line tool's
# MIDI file reader, built with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer in
# one build folder of its own (JUCE and the plug-in's code compiled once for both plug-in fuzzers),
# and each run for a bounded time from its committed seed corpus.
# Usage: fuzz-under-sanitizers.sh SOURCE BUILD build
#        fuzz-under-sanitizers.sh SOURCE BUILD run NAME SECONDS   (NAME: state, processor, midi_file)
set -euo pipefail
source_dir=$1
build_dir=$2
step=$3

if [ "$step" = build ]; then
    # JUCE 7.0.5's AudioPluginInstance has a template constructor that newer clang rejects although
    # nothing instantiates it; delayed template parsing lets clang skip the unused body.
    flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer"
    # The lists' paths differ from one checkout to the next: the compiler cache leaves the options
    # out of its key and hashes the lists' contents instead, so clean checkouts share the build and
    # a changed list compiles everything again.
    coverage_ignorelist=$source_dir/fuzz/coverage-ignorelist.txt
    sanitizer_ignorelist=$source_dir/fuzz/sanitizer-ignorelist.txt
    flags="$flags -fsanitize-coverage-ignorelist=$coverage_ignorelist"
    flags="$flags -fsanitize-ignorelist=$sanitizer_ignorelist"
    export CCACHE_IGNOREOPTIONS="-fsanitize-coverage-ignorelist=* -fsanitize-ignorelist=*"
    export CCACHE_EXTRAFILES=$coverage_ignorelist:$sanitizer_ignorelist
    CC=clang-22 CXX=clang++-22 cmake -S "$source_dir" -B "$build_dir" -G Ninja \
        -DTONIVAR_BENCHMARKS=OFF -DTONIVAR_SANITIZED=ON -DTONIVAR_FUZZ=ON \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags -fdelayed-template-parsing" > /dev/null
    cmake --build "$build_dir" --parallel 2 \
        --target tonivar_state_fuzzer tonivar_processor_fuzzer tonivar_midi_file_fuzzer
    exit 0
fi

name=$4
seconds=$5
# New inputs go to a scratch folder; the committed seeds are only read.
scratch="$build_dir/fuzz/found-$name"
rm -rf "$scratch"
mkdir -p "$scratch"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
"$build_dir/fuzz/tonivar_${name}_fuzzer" "$scratch" "$source_dir/fuzz/corpus/$name" \
    -max_total_time="$seconds" -seed=1 -print_final_stats=1 -rss_limit_mb=4096
