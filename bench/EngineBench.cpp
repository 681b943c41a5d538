// The cost of the engine's note-on path (ZulpCode::process) over realistic note streams in both
// modes, and of a note-off (releaseNote). Every heap allocation made while the engine runs is
// counted; a stream that allocates fails its benchmark.
#include "ZulpCode.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

// ---- allocation counting for this program ------------------------------------------------------
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"   // malloc/free behind a replaced new/delete
#endif
static std::atomic<long> allocations { 0 };

void* operator new (std::size_t size)
{
    allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
struct Event
{
    float time;
    int note;
    bool on;
};

using Stream = std::vector<Event>;

void chord (Stream& s, float& t, std::initializer_list<int> notes, float length)
{
    float offset = 0.0f;
    for (int n : notes)
    {
        s.push_back ({ t + offset, n, true });
        offset += 0.004f;   // the voices never start exactly together
    }
    t += length;
    for (int n : notes)
        s.push_back ({ t, n, false });
    t += 0.01f;
}

// Four voices in C major, one chord per half second, eight phrases of a cadence.
Stream chorale()
{
    Stream s;
    float t = 1.0f;
    for (int phrase = 0; phrase < 8; ++phrase)
    {
        chord (s, t, { 48, 64, 67, 72 }, 0.5f);   // C
        chord (s, t, { 53, 65, 69, 72 }, 0.5f);   // F
        chord (s, t, { 45, 64, 69, 72 }, 0.5f);   // Am
        chord (s, t, { 50, 65, 69, 74 }, 0.5f);   // Dm
        chord (s, t, { 43, 62, 67, 71 }, 0.5f);   // G
        chord (s, t, { 43, 62, 65, 71 }, 0.5f);   // G7
        chord (s, t, { 48, 64, 67, 72 }, 1.0f);   // C
        t += 0.3f;
    }
    return s;
}

// A legato line in C major: steps with a few leaps, each note released as the next begins.
Stream melody()
{
    const int line[] { 60, 62, 64, 65, 67, 69, 67, 65, 64, 62, 60, 67, 64, 72, 71, 69,
                       67, 65, 64, 62, 64, 60, 59, 60, 65, 69, 72, 71, 72, 67, 64, 60 };
    Stream s;
    float t = 1.0f;
    int previous = -1;
    for (int round = 0; round < 4; ++round)
        for (int n : line)
        {
            if (previous >= 0)
                s.push_back ({ t, previous, false });
            s.push_back ({ t, n, true });
            previous = n;
            t += 0.18f;
        }
    s.push_back ({ t, previous, false });
    return s;
}

// Six random notes at a time over five octaves, fixed seed.
Stream denseRandomChords()
{
    std::mt19937 random (20261212);
    std::uniform_int_distribution<int> note (36, 96);
    Stream s;
    float t = 1.0f;
    for (int c = 0; c < 32; ++c)
    {
        int notes[6];
        for (int& n : notes)
            n = note (random);
        for (int i = 0; i < 6; ++i)
            s.push_back ({ t + 0.002f * static_cast<float> (i), notes[i], true });
        t += 0.25f;
        for (int n : notes)
            s.push_back ({ t, n, false });
        t += 0.02f;
    }
    return s;
}

ZulpCode preparedEngine (bool harmonic)
{
    ZulpCode e;
    e.resetState_all();
    for (auto& on : e.channelActive)
        on = 1;
    e.autoMode = 0;
    e.harmonicMode = harmonic ? 1 : 0;
    e.melodicMode = harmonic ? 0 : 1;
    e.autoTime = 0.15f;
    return e;
}

void playStream (benchmark::State& state, Stream (*make)(), bool harmonic, bool automatic)
{
    const Stream stream = make();
    ZulpCode fresh = preparedEngine (harmonic);
    fresh.autoMode = automatic ? 1 : 0;
    ZulpCode engine = fresh;

    long noteOns = 0;
    for (const auto& e : stream)
        noteOns += e.on ? 1 : 0;

    long allocated = 0;
    for (auto _ : state)
    {
        const long before = allocations.load (std::memory_order_relaxed);
        engine = fresh;   // every replay starts from a prepared engine, on the same clock
        for (const auto& e : stream)
        {
            if (e.on)
                benchmark::DoNotOptimize (engine.process (e.time, 1, e.note, 90));
            else
                engine.releaseNote (e.time, 0, e.note);
        }
        allocated += allocations.load (std::memory_order_relaxed) - before;
    }

    if (allocated != 0)
        state.SkipWithError ("the engine allocated on the heap");
    state.counters["allocations"] = static_cast<double> (allocated);
    // Time per note-on (the stream's note-offs and the engine copy included).
    state.counters["per_note_on"] = benchmark::Counter (static_cast<double> (noteOns),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed (state.iterations() * noteOns);
}

void releaseNote (benchmark::State& state)
{
    ZulpCode engine = preparedEngine (true);
    int note = 40;
    const long before = allocations.load();
    for (auto _ : state)
    {
        engine.noteOnCount[note] = 1;
        engine.noteValue[note] = 8191;
        engine.heldNoteCount = 2;
        engine.releaseNote (2.0f, 0, note);
        benchmark::DoNotOptimize (engine.heldNoteCount);
        note = note == 80 ? 40 : note + 1;
    }
    if (allocations.load() != before)
        state.SkipWithError ("the engine allocated on the heap");
}
}

BENCHMARK_CAPTURE (playStream, chorale_harmonic, chorale, true, false);
BENCHMARK_CAPTURE (playStream, chorale_melodic, chorale, false, false);
BENCHMARK_CAPTURE (playStream, chorale_automatic, chorale, false, true);
BENCHMARK_CAPTURE (playStream, melody_harmonic, melody, true, false);
BENCHMARK_CAPTURE (playStream, melody_melodic, melody, false, false);
BENCHMARK_CAPTURE (playStream, melody_automatic, melody, false, true);
BENCHMARK_CAPTURE (playStream, dense_random_chords_harmonic, denseRandomChords, true, false);
BENCHMARK_CAPTURE (playStream, dense_random_chords_melodic, denseRandomChords, false, false);
BENCHMARK (releaseNote);

BENCHMARK_MAIN();
