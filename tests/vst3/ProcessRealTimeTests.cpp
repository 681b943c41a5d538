// Once a block like it has been seen, the host's process() call on the bundle allocates no memory,
// for blocks as full as a VST3 host makes them and for system-exclusive messages passing through.
// Every allocation of this test program passes through a counter that counts only on the thread
// and during the call measured. (JUCE's wrapper takes the processor's callback lock for
// every block, so locks are not counted here; processBlock's own are, in the processor's tests.)
#include "../support/CountedAllocations.h"
#include "BundleUnderTest.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>

using namespace vst3check;

namespace
{
Vst::Event noteOn (int position, int channel, int pitch)
{
    Vst::Event e {};
    e.sampleOffset = position;
    e.type = Vst::Event::kNoteOnEvent;
    e.noteOn = { (int16) channel, (int16) pitch, 0.0f, 0.8f, 0, -1 };
    return e;
}

Vst::Event noteOff (int position, int channel, int pitch)
{
    Vst::Event e {};
    e.sampleOffset = position;
    e.type = Vst::Event::kNoteOffEvent;
    e.noteOff = { (int16) channel, (int16) pitch, 0.5f, -1, 0.0f };
    return e;
}

Vst::Event sysex (int position, const std::vector<std::uint8_t>& payload)
{
    Vst::Event e {};
    e.sampleOffset = position;
    e.type = Vst::Event::kDataEvent;
    e.data = { (uint32) payload.size(), Vst::DataEvent::kMidiSysEx, payload.data() };
    return e;
}

struct Block
{
    const char* name;
    std::vector<Vst::Event> events;
    int controllerPoints = 0;   // modulation and pitch bend points spread over the block
};
} // namespace

TEST (ProcessRealTime, NoAllocationInProcessForTheFullestBlocks)
{
    const auto& module = loadedModule();
    ASSERT_NE (module.factory(), nullptr) << module.error();

    std::vector<std::vector<std::uint8_t>> payloads;
    for (int size : { 4, 100, 1000, 4000 })
    {
        payloads.emplace_back();
        for (int i = 0; i < size; ++i)
            payloads.back().push_back ((std::uint8_t) (i % 128));
    }

    std::vector<Block> blocks (3);
    blocks[0].name = "2048 note-ons";
    for (int i = 0; i < 2048; ++i)
        blocks[0].events.push_back (noteOn (i / 4, i % 16, 24 + (i * 7) % 60));
    blocks[1].name = "note-ons and note-offs with 400 controller points";
    for (int i = 0; i < 1600; ++i)
        blocks[1].events.push_back (i % 2 == 0 ? noteOn (i / 4, i % 16, 30 + i % 50) : noteOff (i / 4, i % 16, 30 + (i - 1) % 50));
    blocks[1].controllerPoints = 400;
    blocks[2].name = "system-exclusive messages of 4 to 4000 bytes among notes";
    for (int i = 0; i < 64; ++i)
    {
        blocks[2].events.push_back (noteOn (i * 8, i % 16, 40 + i % 40));
        blocks[2].events.push_back (sysex (i * 8 + 1, payloads[(size_t) i % payloads.size()]));
    }

    for (const auto& b : blocks)
    {
        SCOPED_TRACE (b.name);
        PluginInstance plugin (module);
        ASSERT_TRUE (plugin.valid());
        ASSERT_TRUE (plugin.start (512, 48000.0));
        ProcessBlock host (512, 48000.0);
        for (auto e : b.events)
            host.input.addEvent (e);
        for (int i = 0; i < b.controllerPoints; ++i)
            host.parameters.add (plugin.midiControllerParameter ((int16) (i % 2), i % 4 < 2 ? Vst::kCtrlModWheel : Vst::kPitchBend),
                                 i * 512 / b.controllerPoints, (i % 128) / 127.0);

        // The first blocks size what grows with the traffic; after them nothing may allocate.
        for (int warmUp = 0; warmUp < 2; ++warmUp)
            ASSERT_EQ (host.run (*plugin.processor), kResultOk);
        allocations = 0;
        measuring = true;
        const auto result = host.run (*plugin.processor);
        measuring = false;
        EXPECT_EQ (result, kResultOk);
        EXPECT_EQ (allocations.load(), 0);
        EXPECT_GT (host.output.all().size(), 64u);
    }
}
