// The complete VST3 path: the host's process() call on the built bundle, through the VST3
// interfaces alone (the host code of vst3-check), beside processBlock alone on the same blocks.
// process() converts the host's event list and controller parameters into the MIDI that
// processBlock sees and converts the result back into the host's output event list.
#include "PluginProcessor.h"
#include "HostedPlugin.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>

using namespace vst3check;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// One block as a host hands it over: note events in the event list, sorted by position, and
// controllers and pitch bend as points of the parameters that carry them.
struct Block
{
    struct Note
    {
        int position, channel, pitch, velocity;
        bool on;
    };
    struct Controller
    {
        int position, channel, number, value;   // number 128: pitch bend, value 0..16383
    };
    std::vector<Note> notes;
    std::vector<Controller> controllers;

    int count() const { return (int) (notes.size() + controllers.size()); }
};

using Stream = std::vector<Block>;
constexpr int pitchBend = 128;

// 2048 note-ons spread over one block and the 16 channels, below the keyswitch notes.
Stream worstCase()
{
    Stream s (1);
    for (int i = 0; i < 2048; ++i)
        s[0].notes.push_back ({ i / 4, i % 16, 24 + (i * 7) % 60, 1 + i % 127, true });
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
                    block.notes.push_back ({ at, ch, previous[k] + 12 * (ch % 2), 64, false });
            for (int k = 0; k < size; ++k)
                block.notes.push_back ({ at + 1, ch, chord[k] + 12 * (ch % 2), 70 + k, true });
        }
        for (int step = 0; step < 8; ++step)
        {
            const int at = 20 + step * 60;
            const int note = 72 + (int) ((b * 8 + (size_t) step) * 5 % 14);
            block.notes.push_back ({ at, 4, note, 90, true });
            block.notes.push_back ({ at + 30, 4, note, 0, false });
            block.controllers.push_back ({ at + 10, 0, 1, (int) ((b * 8 + (size_t) step) % 128) });
            if (step % 2 == 0)
                block.controllers.push_back ({ at + 15, 1, pitchBend, (64 + step) << 7 });
        }
        std::stable_sort (block.notes.begin(), block.notes.end(), [] (const Block::Note& x, const Block::Note& y) { return x.position < y.position; });
    }
    return s;
}

// A note now and then, a controller, mostly nothing.
Stream sparse()
{
    Stream s (8);
    s[0].notes.push_back ({ 100, 0, 60, 90, true });
    s[2].controllers.push_back ({ 300, 0, 64, 127 });
    s[4].notes.push_back ({ 10, 0, 60, 0, false });
    s[6].controllers.push_back ({ 400, 0, 64, 0 });
    return s;
}

const Stream& streamNamed (const std::string& name)
{
    static const std::map<std::string, Stream> streams { { "worst", worstCase() }, { "dense", dense() }, { "sparse", sparse() } };
    return streams.at (name);
}

//==============================================================================
// process() on the bundle. Every block's event list and parameter changes are made before
// measuring; a measured call empties the output list and runs process().
struct PreparedBlock
{
    std::unique_ptr<ProcessBlock> storage = std::make_unique<ProcessBlock> (blockSize, rate);
};

void fill (ProcessBlock& host, const Block& block, PluginInstance& plugin)
{
    host.input.clear();
    host.parameters.clear();
    for (const auto& n : block.notes)
    {
        Vst::Event e {};
        e.sampleOffset = n.position;
        e.type = n.on ? Vst::Event::kNoteOnEvent : Vst::Event::kNoteOffEvent;
        if (n.on)
            e.noteOn = { (int16) n.channel, (int16) n.pitch, 0.0f, (float) n.velocity / 127.0f, 0, -1 };
        else
            e.noteOff = { (int16) n.channel, (int16) n.pitch, (float) n.velocity / 127.0f, -1, 0.0f };
        host.input.addEvent (e);
    }
    for (const auto& c : block.controllers)
    {
        const bool bend = c.number == pitchBend;
        const auto id = plugin.midiControllerParameter ((int16) c.channel, bend ? Vst::kPitchBend : (Vst::CtrlNumber) c.number);
        host.parameters.add (id, c.position, bend ? c.value / 16384.0 : c.value / 127.0);
    }
}

void throughProcess (benchmark::State& state, const Stream& stream)
{
    static const PluginModule module (TONIVAR_BUILT_BUNDLE);
    PluginInstance plugin (module);
    if (! plugin.valid() || ! plugin.start (blockSize, rate))
    {
        state.SkipWithError (("cannot load the bundle: " + module.error()).c_str());
        return;
    }

    std::vector<PreparedBlock> blocks (stream.size());
    for (size_t b = 0; b < stream.size(); ++b)
        fill (*blocks[b].storage, stream[b], plugin);

    {
        ProcessBlock first (blockSize, rate);   // the stretch broadcasts go out before measuring
        first.parameters.add (plugin.midiControllerParameter (0, 1), 0, 0.0);
        first.run (*plugin.processor);
    }

    size_t next = 0;
    for (auto _ : state)
    {
        auto& host = *blocks[next].storage;
        host.output.clear();
        benchmark::DoNotOptimize (plugin.processor->process (host.data));
        next = (next + 1) % blocks.size();
    }
    int events = 0;
    for (const auto& b : stream)
        events += b.count();
    state.SetItemsProcessed ((int64_t) state.iterations() * events / (int64_t) stream.size());
}

//==============================================================================
// processBlock alone, given the MIDI that the wrapper hands it for the same block: controllers
// first, then the events, each placed after those at or before its position.
juce::MidiBuffer asMidi (const Block& block)
{
    juce::MidiBuffer midi;
    for (const auto& c : block.controllers)
        midi.addEvent (c.number == pitchBend ? juce::MidiMessage::pitchWheel (c.channel + 1, c.value)
                                             : juce::MidiMessage::controllerEvent (c.channel + 1, c.number, c.value),
                       c.position);
    for (const auto& n : block.notes)
        midi.addEvent (n.on ? juce::MidiMessage::noteOn (n.channel + 1, n.pitch, (juce::uint8) n.velocity)
                            : juce::MidiMessage::noteOff (n.channel + 1, n.pitch, (juce::uint8) n.velocity),
                       n.position);
    return midi;
}

void processBlockAlone (benchmark::State& state, const Stream& stream)
{
    auto processor = std::make_unique<ZulpAudioProcessor>();
    processor->prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> audio (0, blockSize);
    {
        juce::MidiBuffer first;   // the stretch broadcasts go out before measuring
        first.addEvent (juce::MidiMessage::controllerEvent (1, 1, 0), 0);
        processor->processBlock (audio, first);
    }
    std::vector<juce::MidiBuffer> blocks;
    for (const auto& b : stream)
        blocks.push_back (asMidi (b));

    juce::MidiBuffer host;
    host.ensureSize (64 * 1024);
    size_t next = 0;
    for (auto _ : state)
    {
        // The host's buffer refilled by copying, as the wrapper's own buffer is.
        host.data.clearQuick();
        host.data.addArray (blocks[next].data.getRawDataPointer(), blocks[next].data.size());
        processor->processBlock (audio, host);
        benchmark::DoNotOptimize (host.data.getRawDataPointer());
        next = (next + 1) % blocks.size();
    }
}

void registerAll()
{
    for (const std::string name : { "worst", "dense", "sparse" })
    {
        const auto& s = streamNamed (name);
        benchmark::RegisterBenchmark (("vst3/" + name + "/process").c_str(), [&s] (benchmark::State& st) { throughProcess (st, s); })
            ->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark (("vst3/" + name + "/processBlock").c_str(), [&s] (benchmark::State& st) { processBlockAlone (st, s); })
            ->Unit (benchmark::kMicrosecond);
    }
}

// The console report, then process() beside processBlock alone and the block's duration.
struct RatioReporter : benchmark::ConsoleReporter
{
    std::map<std::string, double> microsecondsPerBlock;

    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        // With --benchmark_repetitions the fastest repetition counts: on a shared machine the
        // slower ones measure the other programs too.
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
            {
                auto& best = microsecondsPerBlock[r.run_name.function_name];
                best = best > 0.0 ? std::min (best, r.GetAdjustedRealTime()) : r.GetAdjustedRealTime();
            }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double blockMicroseconds = 1.0e6 * blockSize / rate;
        std::cout << "\nper block of " << blockSize << " samples at " << rate / 1000.0 << " kHz (" << blockMicroseconds << " us):\n";
        for (const std::string name : { "worst", "dense", "sparse" })
        {
            const double whole = microsecondsPerBlock["vst3/" + name + "/process"];
            const double alone = microsecondsPerBlock["vst3/" + name + "/processBlock"];
            if (whole <= 0.0 || alone <= 0.0)
                continue;
            std::cout << "  " << name << ": process() " << whole << " us (" << 100.0 * whole / blockMicroseconds
                      << " % of the block), processBlock alone " << alone << " us, " << whole / alone << " x\n";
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
