// The MPE bridge's processBlock, and its path while the host bypasses it, in a real-time context
// under clang's RealtimeSanitizer: once prepared, no block may allocate, free, lock or make a
// blocking system call. The sanitizer stops the program with a report at the first such call; the
// expectations only show that each block took the path it is named after.
#include "../JuceTestEnvironment.h"
#include "../plugin/MidiEvents.h"
#include "MpeBridgeProcessor.h"

#include <functional>

#if ! __has_feature(realtime_sanitizer)
 #error "This program only means something when built with clang's -fsanitize=realtime"
#endif

namespace
{
void processInRealTime (MpeBridgeProcessor& bridge, juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) [[clang::nonblocking]]
{
    bridge.processBlock (audio, midi);
}

void bypassInRealTime (MpeBridgeProcessor& bridge, juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) [[clang::nonblocking]]
{
    bridge.processBlockBypassed (audio, midi);
}

constexpr int transmitter = 127;

// As Belmara Tonivar sends them with the notes passed on: each note-on after its transmitter
// message, as many as a VST3 block can carry (2048 events), over all channels.
Events tunedNotes (int count, int firstKey)
{
    Events e;
    for (int i = 0; i < count; ++i)
    {
        const int position = i * 512 / count, channel = 1 + i % 16, key = firstKey + i % 40;
        appendTransmitter (e, position, channel, transmitter, 49 + i % 35);
        e.push_back (noteOn (position, channel, key, 90));
    }
    return e;
}

Events releasesOf (const Events& in)
{
    Events e;
    for (const auto& m : in)
        if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[1] != transmitter && m.bytes[2] > 0)
            e.push_back (noteOff (m.position, (m.bytes[0] & 0x0F) + 1, m.bytes[1]));
    return e;
}

int countOf (const Events& events, int status)
{
    int n = 0;
    for (const auto& e : events)
        n += (e.bytes[0] & 0xF0) == status && ! (status == 0x90 && e.bytes[2] == 0);
    return n;
}
} // namespace

TEST (BridgeProcessBlockInRealTime, RealisticAndFullestBlocks)
{
    using bridge::Param;
    struct Block
    {
        const char* name;
        std::vector<std::pair<Param, int>> set;
        Events in;
        std::function<void (const MpeBridgeProcessor&, const Events& out)> shows;
        bool bypassed = false;
    };

    const auto chord = tunedNotes (4, 48);
    const auto full = tunedNotes (682, 30);   // 2046 events
    Events expression { controller (0, 3, 64, 127), pitchBend (5, 3, 9000), channelPressure (9, 3, 40), controller (12, 3, 1, 20),
                        controller (15, 3, 7, 100), sysex (20, 4000), controller (30, 3, 64, 0) };
    Events keyswitch;
    appendTransmitter (keyswitch, 0, 1, transmitter, 47);
    keyswitch.push_back (noteOn (0, 1, 90, 100));
    keyswitch.push_back (noteOff (40, 1, 90));
    Events allNotesOff;
    for (int channel = 1; channel <= 16; ++channel)
        allNotesOff.push_back (controller (0, channel, 123, 0));
    // The most output one block can ask for: every event one that goes to every channel of the zone.
    Events allNotesOffFullBlock;
    for (int i = 0; i < 2048; ++i)
        allNotesOffFullBlock.push_back (controller (i / 4, 1 + i % 16, 123, 0));

    const Block blocks[] {
        { "the first block: the zone set up, a chord", {}, chord,
          [] (auto&, auto& out) { EXPECT_EQ (countOf (out, 0xB0), 5 + 16 * 6); EXPECT_EQ (countOf (out, 0x90), 4); } },
        { "682 tuned note-ons, most of them ending an older note", {}, full,
          [] (auto& b, auto& out) { EXPECT_EQ (countOf (out, 0x90), 682); EXPECT_EQ (b.stolenNotes(), 682 + 4 - 15); } },
        { "their note-offs", {}, releasesOf (full), {} },
        { "the chord again", {}, chord, {} },
        { "the member count changed: the chord ends, the zone is set up again", { { Param::memberChannels, 4 } }, chord,
          [] (auto&, auto& out) { EXPECT_EQ (countOf (out, 0x80), 4); EXPECT_EQ (countOf (out, 0x90), 4); } },
        { "the bend range changed", { { Param::bendRange, 48 } }, releasesOf (chord), {} },
        { "the player's expression, other controllers and system exclusive", {}, expression,
          [] (auto&, auto& out) { EXPECT_EQ (out.size(), 7u); } },
        { "a keyswitch note dropped", {}, keyswitch, [] (auto&, auto& out) { EXPECT_TRUE (out.empty()); } },
        { "the chord while the host bypasses the bridge", {}, chord, {}, true },
        { "back from bypass, 15 member channels again: a chord", { { Param::memberChannels, 15 } }, chord, {} },
        { "the note-offs, bypassed: still on the member channels", {}, releasesOf (chord),
          [] (auto&, auto& out) { EXPECT_EQ (out.size(), 4u); for (auto& e : out) EXPECT_NE (e.bytes[0], 0x80); }, true },
        { "the fullest block again", {}, full, {} },
        { "All Notes Off on every channel", {}, allNotesOff, [] (auto&, auto& out) { EXPECT_EQ (countOf (out, 0xB0), 16 * 16); } },
        { "2048 All Notes Off, each sent to all 16 channels of the zone", {}, allNotesOffFullBlock,
          [] (auto&, auto& out) { EXPECT_EQ (countOf (out, 0xB0), 2048 * 16); } },
        { "an empty block", {}, {}, [] (auto&, auto& out) { EXPECT_TRUE (out.empty()); } },
    };

    MpeBridgeProcessor bridge;
    bridge.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> audio (0, 512);
    juce::MidiBuffer midi;
    for (const auto& block : blocks)
    {
        SCOPED_TRACE (block.name);
        for (const auto& [parameter, value] : block.set)
            bridge.parameters.set (parameter, value);
        fill (midi, block.in);

        if (block.bypassed)
            bypassInRealTime (bridge, audio, midi);
        else
            processInRealTime (bridge, audio, midi);

        if (block.shows)
            block.shows (bridge, read (midi));
    }
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceTestEnvironment);
    return RUN_ALL_TESTS();
}
