// The built bundle in a VST3 host: the events that come out for the events that go in, the
// protocol's limit of 2048 events per block, and saved states restored, intact or damaged.
#include "HostedBundle.h"
#include "ZulpCode.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Indices into the host order of parameters given in the description tests: 1 is the Keyswitch
// Section and 57 the MIDI Bypass switch; 127 is the transmitter note, also the engine's default.
constexpr int ownParameters = 67;
constexpr int keyswitchSection = 1;
constexpr int indicatorActive = 60;
constexpr int midiBypass = 57;
constexpr int transmitter = 127;

// A hosted instance of the bundle named by TONIVAR_BUNDLE; parameter expects an index within the
// host's list, ownValues reads our 67 normalized values, and state returns the host's saved state.
struct Hosted : HostedBundle
{
    Hosted() : HostedBundle (bundleFromEnvironment ("TONIVAR_BUNDLE")) {}

    juce::AudioProcessorParameter& parameter (int index) { return *plugin->getParameters()[index]; }

    std::vector<float> ownValues()
    {
        std::vector<float> values;
        for (int i = 0; i < ownParameters; ++i)
            values.push_back (parameter (i).getValue());
        return values;
    }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        plugin->getStateInformation (block);
        return block;
    }
};

// Appends b after a, so event order is kept when messages are chained.
Events operator+ (Events a, const Events& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Through VST3 the closing half of a transmitter message, a note-on with velocity 0, travels as
// the equivalent note-off: the wrapper has no other event for it.
Events transmitterMessage (int position, int channel, int value)
{
    return { noteOn (position, channel, transmitter, value), noteOff (position, channel, transmitter, 0) };
}

// Sixteen messages of two events each, 32 in all; the first block after construction brings two of
// these, the 64 events counted in the tests below.
Events broadcast (int position, int value)
{
    Events out;
    for (int channel = 1; channel <= 16; ++channel)
        out = out + transmitterMessage (position, channel, value);
    return out;
}

// The component state (what the plug-in and its wrapper saved) inside a host's saved state.
juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
{
    // Yields an empty block when the state is not binary XML or has no IComponent child, whose
    // text is base64.
    juce::MemoryBlock component;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    return component;
}

juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    // Swaps the IComponent text for the given bytes in base64; a state that does not parse gives
    // an empty block, and one without that child comes back unchanged.
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (xml == nullptr)
        return {};
    if (auto* element = xml->getChildByName ("IComponent"))
    {
        element->deleteAllTextElements();
        element->addTextElement (component.toBase64Encoding());
    }
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary (*xml, out);
    return out;
}
} // namespace

TEST (HostProcessing, TransmitterMessagesAndPassThroughComeOut)
{
    Hosted h;
    ASSERT_NE (h.plugin, nullptr);

    // Notes keep their positions; the host hands controllers over at the start of the block, so
    // the controller is the first event and the broadcasts come in front of it.
    const auto first = h.run ({ noteOn (12, 3, 64, 100), controller (100, 1, 7, 99), noteOn (200, 10, 60, 80) });
    // 64 broadcast events, the controller and one transmitter pair per note-on make 69; with
    // bypass at its default the note-ons themselves do not come out, so the pairs sit at 65 and
    // 67.
    ASSERT_EQ (first.size(), 64u + 1u + 2u + 2u);
    const Events front (first.begin(), first.begin() + 65);
    EXPECT_EQ (front, (broadcast (0, 1) + broadcast (0, 6) + Events { controller (0, 1, 7, 99) }));

    const struct { size_t index; int position, channel; } tunings[] { { 65, 12, 3 }, { 67, 200, 10 } };
    for (const auto& t : tunings)
    {
        SCOPED_TRACE (t.index);
        const auto& tuning = first[t.index];
        EXPECT_EQ (tuning.position, t.position);
        EXPECT_EQ (tuning.bytes[0], 0x90 + t.channel - 1);
        EXPECT_EQ (tuning.bytes[1], transmitter);
        EXPECT_GE (tuning.bytes[2], 1);
        EXPECT_LE (tuning.bytes[2], 127);
        EXPECT_EQ (first[t.index + 1], noteOff (t.position, t.channel, transmitter, 0));
    }

    // The mode keyswitch is answered with 47 (16 cents flat); with bypass off the notes follow.
    h.parameter (midiBypass).setValueNotifyingHost (0.0f);
    // This second block brings no broadcasts, and the note-off passes through without a
    // transmitter message.
    const auto second = h.run ({ noteOn (5, 1, 90, 100), noteOff (300, 3, 64) });
    EXPECT_EQ (second, (transmitterMessage (5, 1, 47) + Events { noteOn (5, 1, 90, 100), noteOff (300, 3, 64) }));
}

namespace
{
// The host's transport, playing at a given sample.
struct PlayingHead : juce::AudioPlayHead
{
    juce::int64 sample = 0;
    // Seconds are counted at 48000 samples per second, the rate the expected times below use.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (sample);
        info.setTimeInSeconds ((double) sample / 48000.0);
        return info;
    }
};

// Sixteen blocks of music: chords of four to eight notes on two channels, each released as the
// next begins, a fast run on a third, and the mode keyswitch pressed now and then.
std::vector<Events> musicalStream()
{
    static const int chords[][8] { { 48, 55, 60, 64, 67, 72, 76, 79 }, { 45, 52, 57, 60, 64, 69, 72, 76 },
                                   { 41, 48, 53, 57, 60, 65, 69, 72 }, { 43, 50, 55, 59, 62, 67, 71, 74 } };
    std::vector<Events> blocks (16);
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        auto& in = blocks[b];
        // Chord size cycles 4 to 8, and previousSize is the size of block b - 1: for b = 1, size
        // is 5 and previousSize is 4 + 5 % 5 = 4, matching block 0.
        const int size = 4 + (int) b % 5, previousSize = 4 + (int) (b + 4) % 5;
        for (int ch = 1; ch <= 2; ++ch)
        {
            // The previous block's chord, chords[(b + 3) % 4], is released at ch * 10, one sample
            // before the new chord begins.
            if (b > 0)
                for (int k = 0; k < previousSize; ++k)
                    in.push_back (noteOff (ch * 10, ch, chords[(b + 3) % 4][k], 40));
            // Odd blocks spread note-ons 7 samples apart, even blocks stack them: in an odd block
            // the fourth note of channel 2 starts at 20 + 1 + 21 = 42.
            for (int k = 0; k < size; ++k)
                in.push_back (noteOn (ch * 10 + 1 + k * 7 * (int) (b % 2), ch, chords[b % 4][k], 60 + k));
        }
        for (int step = 0; step < 4; ++step)
        {
            // The run stays on keys 72 to 85: block 0, step 1 gives 5 % 14 = 5, key 77, held for
            // 50 samples.
            const int note = 72 + (int) ((b * 4 + (size_t) step) * 5 % 14);
            in.push_back (noteOn (100 + step * 100, 3, note, 90));
            in.push_back (noteOff (150 + step * 100, 3, note, 0));
        }
        // Blocks with b = 2, 7 and 12 press the mode keyswitch on channel 4.
        if (b % 5 == 2)
            in.push_back (noteOn (480, 4, 90, 100));
        // stable_sort orders by position and keeps insertion order on a shared sample, such as a
        // stacked chord.
        std::stable_sort (in.begin(), in.end(), [] (const Event& x, const Event& y) { return x.position < y.position; });
    }
    return blocks;
}
} // namespace

TEST (HostProcessing, AMusicalStreamComesOutTunedByTheEngineBlockByBlock)
{
    Hosted h;
    ASSERT_NE (h.plugin, nullptr);
    PlayingHead head;
    h.plugin->setPlayHead (&head);
    h.parameter (midiBypass).setValueNotifyingHost (0.0f);

    // The engine as the plug-in sets it up from its default settings.
    ZulpCode twin;
    // The twin gets the plug-in's default setup: all channels active and the default auto speed of
    // 150 divided by 1000, since times are passed in seconds.
    twin.resetState_all();
    for (auto& on : twin.channelActive)
        on = 1;
    twin.autoTime = 150.0f / 1000.0f;

    bool first = true;
    std::set<int> tunings;
    const auto blocks = musicalStream();
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        SCOPED_TRACE ("block " + std::to_string (b + 1));
        head.sample = 48000 + (juce::int64) b * 512;
        const float blockStart = (float) ((double) head.sample / 48000.0);

        Events expected;
        for (const auto& e : blocks[b])
        {
            // Only the very first event brings the two broadcasts, placed at its position;
            // expected is still empty then, so assigning is enough.
            if (std::exchange (first, false))
                expected = broadcast (e.position, 1) + broadcast (e.position, 6);
            const float t = blockStart + (float) e.position / 48000.0f;
            // The status byte's low nibble is the 0-based channel; process takes it 1-based and
            // releaseNote 0-based.
            const int channel = (e.bytes[0] & 0x0f) + 1;
            if ((e.bytes[0] & 0xf0) == 0x80)
                twin.releaseNote (t, channel - 1, e.bytes[1]);
            else
            {
                const int r = twin.process (t, channel, e.bytes[1], e.bytes[2]);
                // Cents are clamped to -62..64 and sent as 63 + cents, keeping the value within
                // 1..127: a result of 1419 gives 63, -181 gives -1600 / 100 = -16 and so 47, and
                // division truncates toward zero, so 1320 gives 0.
                auto cents = (r - 1419) / 100;
                cents = cents >= 64 ? 64 : (cents < -61 ? -62 : cents);
                expected = expected + transmitterMessage (e.position, channel, 63 + cents);
                tunings.insert (63 + cents);
            }
            // With bypass off each input event follows its transmitter message.
            expected.push_back (e);
        }
        EXPECT_EQ (h.run (blocks[b]), expected);
    }
    EXPECT_GE (tunings.size(), 4u) << "the stream should call for several different tunings";
    EXPECT_EQ (tunings.count (47), 1u) << "the mode keyswitch";
}

// Bypass stays at its default, so only transmitter pairs come out: a first block carries 64 + 2 ×
// 992 = 2048 events, and one more note-on would make 2050.
TEST (HostProcessing, AtMost2048EventsLeaveABlock)
{
    // After construction the first event brings 64 broadcast events; every note-on brings two.
    struct Case
    {
        const char* name;
        bool firstBlock;
        int noteOns;
    };
    const Case cases[] {
        { "first block, 992 note-ons: 2048 events, all delivered", true, 992 },
        { "first block, 993 note-ons: the last transmitter message is lost", true, 993 },
        { "later block, 1024 note-ons: 2048 events, all delivered", false, 1024 },
        { "later block, 1025 note-ons: the last transmitter message is lost", false, 1025 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Hosted h;
        ASSERT_NE (h.plugin, nullptr);
        if (! c.firstBlock)
            h.run ({ controller (0, 1, 1, 0) });

        Events in;
        for (int i = 0; i < c.noteOns; ++i)
            in.push_back (noteOn (i / 2, 1 + i % 16, 40 + i % 40, 100));
        const auto out = h.run (in);

        const int produced = (c.firstBlock ? 64 : 0) + 2 * c.noteOns;
        ASSERT_EQ ((int) out.size(), std::min (produced, 2048));
        // The last delivered note-on is number min(n, (2048 - 64) / 2 = 992) in a first block, so
        // with 993 the closing half of note 992 ends the output and both halves for note 993 are
        // dropped.
        const auto& lastNote = in[(size_t) std::min (c.noteOns, (2048 - (c.firstBlock ? 64 : 0)) / 2) - 1];
        EXPECT_EQ (out.back(), noteOff (lastNote.position, (lastNote.bytes[0] & 0x0f) + 1, transmitter, 0));
    }
}

TEST (HostProcessing, SavedStateRestoresEverySettingInANewInstance)
{
    Hosted source;
    ASSERT_NE (source.plugin, nullptr);
    for (int i = 0; i < ownParameters; ++i)
    {
        auto& p = source.parameter (i);
        const bool isSwitch = p.getNumSteps() == 2;
        // Two-step parameters are flipped; the others move by 0.37 + 0.005 × i, wrapped below 1,
        // so parameter 6 moves by 0.4 and each lands away from its default.
        p.setValueNotifyingHost (isSwitch ? 1.0f - p.getDefaultValue() : std::fmod (p.getDefaultValue() + 0.37f + 0.005f * (float) i, 1.0f));
    }
    source.run ({});   // the host delivers the changes with the next block
    const auto saved = source.state();
    source.plugin->setStateInformation (saved.getData(), (int) saved.getSize());   // the host's view, as the plug-in holds it
    const auto expected = source.ownValues();

    Hosted target;
    ASSERT_NE (target.plugin, nullptr);
    target.plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    const auto restored = target.ownValues();

    int compared = 0;
    for (int i = 0; i < ownParameters; ++i)
    {
        SCOPED_TRACE (target.parameter (i).getName (64));
        // These two come back at their defaults after a restore, so they are checked for that and
        // left out of the 65 compared values.
        if (i == keyswitchSection || i == indicatorActive)
        {
            EXPECT_EQ (restored[(size_t) i], target.parameter (i).getDefaultValue());
            continue;
        }
        EXPECT_EQ (restored[(size_t) i], expected[(size_t) i]);
        // Every compared value must differ from its default, so a restore that ignored the state
        // could not pass.
        EXPECT_NE (restored[(size_t) i], target.parameter (i).getDefaultValue());
        ++compared;
    }
    EXPECT_EQ (compared, 65);

    // The plug-in's own bytes are the same in both.
    const auto a = componentState (saved), b = componentState (target.state());
    ASSERT_GE (a.getSize(), 185u);
    ASSERT_GE (b.getSize(), 185u);
    EXPECT_EQ (std::memcmp (a.getData(), b.getData(), 185), 0);
}

TEST (HostProcessing, DamagedSizeInFrontOfTheWrapperMarkerNeitherCrashesNorLosesSettings)
{
    Hosted source;
    ASSERT_NE (source.plugin, nullptr);
    source.parameter (0).setValueNotifyingHost (0.0f);   // the plug-in switched off
    source.parameter (6).setValueNotifyingHost (0.5f);   // emotion strength half-way
    source.run ({});
    const auto saved = source.state();
    const auto expected = source.ownValues();

    const auto component = componentState (saved);
    const juce::String marker ("JUCEPrivateData");
    // The component ends with an 8-byte little-endian size and then the 15-character marker, so
    // the size field starts 23 bytes before the end, with room for 185 bytes of settings before
    // it.
    ASSERT_GT (component.getSize(), 185u + 8u + (size_t) marker.length());
    const auto sizeField = component.getSize() - (size_t) marker.length() - 8;
    const auto privateSize = juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (component.getData()) + sizeField);

    const std::pair<const char*, juce::int64> damages[] {
        { "all bits set", -1 },
        { "one more than the whole state", (juce::int64) component.getSize() + 1 },
        { "a terabyte", (juce::int64) 1 << 40 },
        { "the top byte flipped", privateSize ^ ((juce::int64) 0x5a << 56) },
        { "eight bytes too long", privateSize + 8 },
        { "one byte too short", privateSize - 1 },
        { "zero", 0 },
        { "pointing into the settings", privateSize + 100 },
    };

    for (const auto& [name, value] : damages)
    {
        SCOPED_TRACE (name);
        auto damaged = component;
        // Each damaged size is written back little-endian over the same eight bytes; all other
        // bytes stay as saved.
        const auto le = juce::ByteOrder::swapIfBigEndian ((juce::uint64) value);
        damaged.copyFrom (&le, (int) sizeField, sizeof (le));

        Hosted target;
        ASSERT_NE (target.plugin, nullptr);
        const auto state = withComponentState (saved, damaged);
        target.plugin->setStateInformation (state.getData(), (int) state.getSize());

        const auto restored = target.ownValues();
        for (int i = 0; i < ownParameters; ++i)
            if (i != keyswitchSection && i != indicatorActive)
                EXPECT_NEAR (restored[(size_t) i], expected[(size_t) i], 1.0e-6f) << target.parameter (i).getName (64);

        // And it still works.
        EXPECT_EQ (target.run ({ controller (0, 1, 1, 1) }).size(), 65u);
    }
}

TEST (HostProcessing, OddComponentStatesNeitherCrashNorLeaveARange)
{
    Hosted source;
    ASSERT_NE (source.plugin, nullptr);
    const auto saved = source.state();
    const auto component = componentState (saved);

    const auto bytes = [] (const void* data, size_t size) { return juce::MemoryBlock (data, size); };
    juce::MemoryBlock noise (1000);
    juce::Random random (185);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);
    juce::MemoryBlock markerOnly;
    // Eight zero bytes and the 15-character marker make 23 bytes: a zero size field in front of
    // the marker.
    markerOnly.append ("\0\0\0\0\0\0\0\0JUCEPrivateData", 23);

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "empty", {} },
        { "ten bytes", bytes (component.getData(), 10) },
        { "the settings without their last byte", bytes (component.getData(), 184) },
        { "random bytes", noise },
        { "only the wrapper's marker", markerOnly },
        { "the marker in front of random bytes", [&] { auto m = markerOnly; m.append (noise.getData(), 200); return m; }() },
    };

    for (const auto& [name, odd] : cases)
    {
        SCOPED_TRACE (name);
        Hosted target;
        ASSERT_NE (target.plugin, nullptr);
        const auto state = withComponentState (saved, odd);
        target.plugin->setStateInformation (state.getData(), (int) state.getSize());
        // Whatever the bytes, each own parameter must hold a value within 0..1, and a block must
        // still produce output.
        for (int i = 0; i < ownParameters; ++i)
        {
            const float v = target.parameter (i).getValue();
            EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << target.parameter (i).getName (64) << " = " << v;
        }
        EXPECT_GE (target.run ({ controller (0, 1, 1, 1) }).size(), 1u);
    }
}
