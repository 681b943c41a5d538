// processBlock, and the path a host takes while it bypasses the plug-in, in a real-time context
// under clang's RealtimeSanitizer: once prepared, no block may allocate, free, lock or make a
// blocking system call, also not when a keyswitch or automatic switching changes a mode or a note
// turns the out-of-range indicator on or off (written back to parameters whose announcement to the
// host is left to another thread). The sanitizer stops the program with a report at the first such
// call; the expectations only show that each block took the path it is named after.
#include "../JuceTestEnvironment.h"
#include "../plugin/BlockTestSupport.h"

#include <functional>

#if ! __has_feature(realtime_sanitizer)
 #error "This program only means something when built with clang's -fsanitize=realtime"
#endif

namespace
{
// The host's audio thread as the sanitizer sees it.
void processInRealTime (ZulpAudioProcessor& processor, juce::AudioBuffer<float>& audio,
                        juce::MidiBuffer& midi) [[clang::nonblocking]]
{
    processor.processBlock (audio, midi);
}

void bypassInRealTime (ZulpAudioProcessor& processor, juce::AudioBuffer<float>& audio,
                       juce::MidiBuffer& midi) [[clang::nonblocking]]
{
    processor.processBlockBypassed (audio, midi);
}

int countOf (const Events& events, int status, int note, int velocity)
{
    int n = 0;
    for (const auto& e : events)
        n += e.bytes.size() == 3 && e.bytes[0] == status && e.bytes[1] == note && e.bytes[2] == velocity;
    return n;
}

Events phrase()
{
    Events e { noteOn (0, 1, 48, 90), noteOn (0, 1, 55, 90), noteOn (0, 1, 64, 90), noteOn (0, 1, 67, 90),
               controller (10, 1, 64, 127), pitchBend (20, 2, 9000), channelPressure (30, 2, 40),
               programChange (40, 3, 5), sysex (50, 4000) };
    for (int i = 0; i < 8; ++i)   // a run on channel 2, each note released as the next starts
    {
        e.push_back (noteOn (100 + 40 * i, 2, 72 + i, 80));
        e.push_back (noteOff (139 + 40 * i, 2, 72 + i));
    }
    e.push_back (noteOff (500, 1, 48));
    return e;
}
} // namespace

TEST (ProcessBlockInRealTime, RealisticAndFullestBlocks)
{
    using Settings = std::vector<std::pair<Param::Index, float>>;
    enum Transport { none, playing, stopped };
    struct Block
    {
        const char* name;
        Settings set;
        Transport transport;
        Events in;
        std::function<void (const ZulpAudioProcessor&, const Events& out)> shows;
        bool bypassed = false;   // by the host
    };

    constexpr int transmitter = 127;
    constexpr int noteOnChannel1 = 0x90;
    const auto full = denseBlock (MidiOutputBuffer::maxEventsPerBlock, false);
    const auto mixed = denseBlock (MidiOutputBuffer::maxEventsPerBlock, true);
    Events allNotesOff;
    for (int channel = 1; channel <= 16; ++channel)
        allNotesOff.push_back (controller (channel, channel, 123, 0));

    const Block blocks[] {
        { "the first block after construction, on the millisecond clock: stretch broadcasts", {}, none,
          { noteOn (0, 1, 60, 100), noteOn (0, 1, 64, 100), noteOn (0, 1, 67, 100) },
          [] (auto&, auto& out) { EXPECT_EQ (out.size(), 64u + 3 * 2); } },
        { "a chord, a run, controllers, pitch bend and system exclusive, transport playing", {}, playing, phrase(),
          [] (auto& p, auto&) { EXPECT_FLOAT_EQ (p.blockStartTime, 12.5f); } },
        { "their note-offs, transport stopped", {}, stopped, releasesOf (phrase()),
          [] (auto& p, auto&) { EXPECT_LT (p.blockStartTime, 10.0f); } },   // since construction
        { "2048 note-ons", { { Param::automodeactive, 0 } }, playing, full,
          [] (auto&, auto& out) { EXPECT_EQ (out.size(), 2u * 2048); } },
        { "their 2048 note-offs", {}, playing, releasesOf (full), {} },
        { "2048 note-ons passed on", { { Param::midibypassonoff, 0 } }, playing, full,
          [] (auto&, auto& out) { EXPECT_EQ (out.size(), 3u * 2048); } },
        { "their note-offs while the host bypasses the plug-in", {}, stopped, releasesOf (full),
          [] (auto&, auto& out) { EXPECT_EQ (out.size(), 2048u); }, true },
        { "2048 note-ons again", {}, playing, full, {} },
        { "All Notes Off on every channel instead of their note-offs (and those of earlier blocks)", {}, playing, allNotesOff,
          [] (auto& p, auto& out) { EXPECT_EQ (out.size(), 16u); EXPECT_EQ (p.engine.heldNoteCount, 0); } },
        { "2048 notes, controllers, pitch bends and system exclusive, stretch changed",
          { { Param::stretchvalue, 4 }, { Param::stretchactive, 1 } }, playing, mixed,
          [] (auto&, auto& out) { EXPECT_EQ (countOf (out, noteOnChannel1, transmitter, 4), 1); } },
        { "notes outside the channel's range", { { Param::highRange (0), 60 } }, playing,
          { noteOn (0, 1, 100, 90), noteOn (5, 1, 50, 90), noteOn (9, 1, 61, 90), noteOn (9, 1, 128, 90) },
          [] (auto& p, auto&) { EXPECT_TRUE (p.parameters.isOn (Param::keyswitch_section)); } },
        { "switched off after tuning: the neutral broadcast",
          { { Param::onoff_switch, 0 }, { Param::highRange (0), 127 } }, playing, { noteOn (0, 1, 40, 90) },
          [] (auto&, auto& out) { EXPECT_EQ (countOf (out, noteOnChannel1, transmitter, 63), 1); } },
        { "an empty block", { { Param::onoff_switch, 1 } }, stopped, {}, {} },
        { "the mode keyswitch", { { Param::melodicactive, 1 } }, playing,
          { noteOn (0, 1, 90, 100), noteOn (3, 1, 60, 90) },
          [] (auto& p, auto&) { EXPECT_FALSE (p.parameters.isOn (Param::melodicactive)); } },
        { "automatic mode switching on chords", { { Param::automodeactive, 1 } }, playing, mixed, {} },
    };

    PreparedProcessor p;
    p.processor.editorOpen = true;   // write-backs ask for a refresh
    FixedPlayHead head;
    head.seconds = 12.5;
    for (const auto& block : blocks)
    {
        SCOPED_TRACE (block.name);
        for (const auto& [parameter, value] : block.set)
            p.set (parameter, value);
        head.playing = block.transport == playing;
        p.processor.setPlayHead (block.transport == none ? nullptr : &head);
        fill (p.midi, block.in);

        if (block.bypassed)
            bypassInRealTime (p.processor, p.audio, p.midi);
        else
            processInRealTime (p.processor, p.audio, p.midi);

        if (block.shows)
            block.shows (p.processor, read (p.midi));
    }
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceTestEnvironment);
    return RUN_ALL_TESTS();
}
