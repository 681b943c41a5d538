// The complete VST3 path: the host's process() call on the built bundle, through the VST3
// interfaces alone (the host code of vst3-check), beside processBlock alone on the same blocks.
// process() converts the host's event list and controller parameters into the MIDI that
// processBlock sees and converts the result back into the host's output event list.
#include "BlockStreams.h"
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
// processBlock alone, given the MIDI that the wrapper hands it for the same block.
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
