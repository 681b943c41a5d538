// processBlock against two pass-through baselines over the same blocks: the fullest block a VST3
// host can deliver (2048 note-ons), dense musical blocks and sparse ones. The baselines give every
// note-on a transmitter message and pass everything else on, one with juce::MidiBuffer::addEvent
// (which searches the buffer from its start for every event) and one appending in order.
#include "BlockStreams.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <map>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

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
        n += b.count();
    return n;
}

// For the worst case the engine starts every block from the same history, so that every
// iteration measures the same 2048 fresh note-ons (restoring it is a 4 kB copy).
template <typename Run>
void runStream (benchmark::State& state, const Stream& stream, Run&& run)
{
    std::vector<juce::MidiBuffer> blocks;
    for (const auto& b : stream)
        blocks.push_back (asMidi (b));

    juce::MidiBuffer host;
    host.ensureSize (4096);
    size_t next = 0;
    for (auto _ : state)
    {
        refill (host, blocks[next]);
        run (host);
        benchmark::DoNotOptimize (host.data.getRawDataPointer());
        next = (next + 1) % blocks.size();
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
