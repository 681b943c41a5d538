// processBlock against two pass-through baselines over the same blocks: the fullest block a VST3
// host can deliver (2048 note-ons), dense musical blocks and sparse ones. The baselines give every
// note-on a transmitter message and pass everything else on, one with juce::MidiBuffer::addEvent
// (which searches the buffer from its start for every event) and one appending in order.
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <map>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

struct Block
{
    juce::MidiBuffer events;
    int count = 0;

    void add (int position, std::initializer_list<int> bytes)
    {
        juce::uint8 raw[3] {};
        int n = 0;
        for (int b : bytes)
            raw[n++] = (juce::uint8) b;
        events.addEvent (raw, n, position);
        ++count;
    }
};

using Stream = std::vector<Block>;

// 2048 note-ons spread over one block and the 16 channels, below the keyswitch notes.
Stream worstCase()
{
    Stream s (1);
    for (int i = 0; i < 2048; ++i)
        s[0].add (i / 4, { 0x90 + i % 16, 24 + (i * 7) % 60, 1 + i % 127 });
    return s;
}

// Chords of 4 to 8 notes on four channels changing every block, a fast run, modulation and
// pitch bend: about 80 events a block, each chord released when the next one starts.
Stream dense()
{
    static const int chords[][8] { { 48, 55, 60, 64, 67, 72, 76, 79 }, { 45, 52, 57, 60, 64, 69, 72, 76 },
                                   { 41, 48, 53, 57, 60, 65, 69, 72 }, { 43, 50, 55, 59, 62, 67, 71, 74 } };
    Stream s (32);
    for (size_t b = 0; b < s.size(); ++b)
    {
        auto& block = s[b];
        const auto& previous = chords[(b + 3) % 4];
        const auto& chord = chords[b % 4];
        const int size = 4 + (int) b % 5;
        const int previousSize = 4 + (int) (b + 4) % 5;
        for (int ch = 0; ch < 4; ++ch)
        {
            const int at = ch * 3;
            if (b > 0)
                for (int k = 0; k < previousSize; ++k)
                    block.add (at, { 0x80 + ch, previous[k] + 12 * (ch % 2), 64 });
            for (int k = 0; k < size; ++k)
                block.add (at + 1, { 0x90 + ch, chord[k] + 12 * (ch % 2), 70 + k });
        }
        for (int step = 0; step < 8; ++step)
        {
            const int at = 20 + step * 60;
            const int note = 72 + (int) ((b * 8 + (size_t) step) * 5 % 14);
            block.add (at, { 0x94, note, 90 });
            block.add (at + 30, { 0x84, note, 0 });
            block.add (at + 10, { 0xb0, 1, (int) ((b * 8 + (size_t) step) % 128) });
            if (step % 2 == 0)
                block.add (at + 15, { 0xe1, 0, 64 + step });
        }
    }
    return s;
}

// A note now and then, a controller, mostly nothing.
Stream sparse()
{
    Stream s (8);
    s[0].add (100, { 0x90, 60, 90 });
    s[2].add (300, { 0xb0, 64, 127 });
    s[4].add (10, { 0x80, 60, 0 });
    s[6].add (400, { 0xb0, 64, 0 });
    return s;
}

// The host hands over its buffer filled with the block's events (a copy into storage it keeps).
void refill (juce::MidiBuffer& host, const juce::MidiBuffer& events)
{
    host.data.clearQuick();
    host.data.addArray (events.data.getRawDataPointer(), events.data.size());
}

bool isNoteOn (const juce::MidiMessageMetadata& m)
{
    return m.numBytes == 3 && (m.data[0] & 0xf0) == 0x90 && m.data[2] != 0;
}

// The two baselines: each note-on gets a transmitter message in front of it, everything passes.
struct AddEventPassThrough
{
    juce::MidiBuffer out;
    void prepare() { out.ensureSize (128 * 1024); }
    void process (juce::MidiBuffer& host)
    {
        out.clear();
        for (const auto m : host)
        {
            if (isNoteOn (m))
            {
                const juce::uint8 a[] { m.data[0], 127, 63 }, b[] { m.data[0], 127, 0 };
                out.addEvent (a, 3, m.samplePosition);
                out.addEvent (b, 3, m.samplePosition);
            }
            out.addEvent (m.data, m.numBytes, m.samplePosition);
        }
        host.swapWith (out);
    }
};

struct InOrderPassThrough
{
    juce::Array<juce::uint8> out;
    void prepare() { out.ensureStorageAllocated (128 * 1024); }
    void append (int position, const juce::uint8* data, int n)
    {
        const int start = out.size();
        out.resize (start + 6 + n);
        auto* d = out.getRawDataPointer() + start;
        juce::writeUnaligned<juce::int32> (d, position);
        juce::writeUnaligned<juce::uint16> (d + 4, (juce::uint16) n);
        std::memcpy (d + 6, data, (size_t) n);
    }
    void process (juce::MidiBuffer& host)
    {
        out.clearQuick();
        for (const auto m : host)
        {
            if (isNoteOn (m))
            {
                const juce::uint8 a[] { m.data[0], 127, 63 }, b[] { m.data[0], 127, 0 };
                append (m.samplePosition, a, 3);
                append (m.samplePosition, b, 3);
            }
            append (m.samplePosition, m.data, m.numBytes);
        }
        host.data.clearQuick();
        host.data.addArray (out.getRawDataPointer(), out.size());
    }
};

int eventsIn (const Stream& s)
{
    int n = 0;
    for (const auto& b : s)
        n += b.count;
    return n;
}

// For the worst case the engine starts every block from the same history, so that every
// iteration measures the same 2048 fresh note-ons (restoring it is a 4 kB copy).
template <typename Run>
void runStream (benchmark::State& state, const Stream& stream, Run&& run)
{
    juce::MidiBuffer host;
    host.ensureSize (4096);
    size_t next = 0;
    for (auto _ : state)
    {
        refill (host, stream[next].events);
        run (host);
        benchmark::DoNotOptimize (host.data.getRawDataPointer());
        next = (next + 1) % stream.size();
    }
    state.SetItemsProcessed ((int64_t) state.iterations() * eventsIn (stream) / (int64_t) stream.size());
}

void tonivar (benchmark::State& state, const Stream& stream, bool restoreEngine)
{
    auto processor = std::make_unique<ZulpAudioProcessor>();
    processor->prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> audio (0, blockSize);
    {
        juce::MidiBuffer first;   // the stretch broadcasts go out before measuring
        const juce::uint8 cc[] { 0xb0, 1, 0 };
        first.addEvent (cc, 3, 0);
        processor->processBlock (audio, first);
    }
    const ZulpCode start = processor->engine;
    runStream (state, stream, [&] (juce::MidiBuffer& host)
    {
        if (restoreEngine)
            processor->engine = start;
        processor->processBlock (audio, host);
    });
}

template <typename Baseline>
void baseline (benchmark::State& state, const Stream& stream)
{
    Baseline b;
    b.prepare();
    runStream (state, stream, [&] (juce::MidiBuffer& host) { b.process (host); });
}

const Stream& streamNamed (const std::string& name)
{
    static const std::map<std::string, Stream> streams { { "worst", worstCase() }, { "dense", dense() }, { "sparse", sparse() } };
    return streams.at (name);
}

void registerAll()
{
    for (const std::string name : { "worst", "dense", "sparse" })
    {
        const auto& s = streamNamed (name);
        benchmark::RegisterBenchmark (("block/" + name + "/tonivar").c_str(),
                                      [&s, name] (benchmark::State& st) { tonivar (st, s, name == "worst"); })
            ->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark (("block/" + name + "/addEvent").c_str(),
                                      [&s] (benchmark::State& st) { baseline<AddEventPassThrough> (st, s); })
            ->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark (("block/" + name + "/inOrder").c_str(),
                                      [&s] (benchmark::State& st) { baseline<InOrderPassThrough> (st, s); })
            ->Unit (benchmark::kMicrosecond);
    }
}

// The console report, then the figures that matter side by side.
struct RatioReporter : benchmark::ConsoleReporter
{
    std::map<std::string, double> microsecondsPerBlock;

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                microsecondsPerBlock[r.benchmark_name()] = r.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double blockMicroseconds = 1.0e6 * blockSize / rate;
        std::cout << "\nper block of " << blockSize << " samples at " << rate / 1000.0 << " kHz ("
                  << blockMicroseconds << " us):\n";
        for (const std::string name : { "worst", "dense", "sparse" })
        {
            const auto at = [&] (const char* variant) { return microsecondsPerBlock["block/" + name + "/" + variant]; };
            const double ours = at ("tonivar"), added = at ("addEvent"), inOrder = at ("inOrder");
            if (ours <= 0.0 || inOrder <= 0.0)
                continue;
            std::cout << "  " << name << ": tonivar " << ours << " us (" << 100.0 * ours / blockMicroseconds
                      << " % of real time), " << ours / inOrder << " x in-order pass-through, "
                      << ours / added << " x addEvent pass-through (" << added << " us)\n";
        }
    }
};
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
