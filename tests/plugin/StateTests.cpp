// The saved state: its exact bytes, restoring it into another instance, and what damaged or
// truncated data restores; and the settings file written when an instance ends.
#include "PluginProcessor.h"
#include "StateBlob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
using Bytes = std::vector<juce::uint8>;

Bytes stateOf (ZulpAudioProcessor& p)
{
    // Starts from an empty block, since the processor appends its state behind existing contents,
    // as a test below shows.
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto* d = static_cast<const juce::uint8*> (block.getData());
    return Bytes (d, d + block.getSize());
}

std::vector<float> plainValues (const ZulpAudioProcessor& p)
{
    std::vector<float> values;
    // Converts each normalised value through that parameter's own range, giving plain values in
    // parameter index order.
    for (int i = 0; i < Param::count; ++i)
        values.push_back (p.parameters[(Param::Index) i].convertFrom0to1 (p.parameters[(Param::Index) i].getValue()));
    return values;
}

bool isSaved (int index)
{
    // These two parameters are kept out of the saved state; a restore leaves the target's own
    // values in them.
    return index != Param::keyswitch_section && index != Param::indicatoractive;
}

// Every saved setting away from its default, and distinct from its neighbours.
void setAwayFromDefaults (ZulpAudioProcessor& p)
{
    const auto& table = parameterTable();
    for (int i = 0; i < Param::count; ++i)
    {
        const auto& row = table[(size_t) i];
        const auto index = (Param::Index) i;
        switch (row.kind)
        {
            // Each switch is turned to the opposite of its default.
            case ParameterKind::Bool:  p.parameters.writeOn (index, row.defaultValue < 0.5f); break;
            // Ints step through their range by 37 per index, wrapping modulo the range size; at
            // index 6, emotion strength would get 1000 + 222 = 1222.
            case ParameterKind::Int:   p.parameters.write (index, row.minimum + (float) ((i * 37) % (int) (row.maximum - row.minimum + 1))); break;
            // Floats go to 37% of their range; reset time becomes 0.1 + 0.9 × 0.37 = 0.433.
            case ParameterKind::Float: p.parameters.write (index, row.minimum + (row.maximum - row.minimum) * 0.37f); break;
        }
    }
    // The formula can land stretch value on its default of 1, so it is moved to 4 to stay away
    // from it.
    if (p.parameters.rounded (Param::stretchvalue) == 1)
        p.parameters.write (Param::stretchvalue, 4);
}

// What a field reads as when its bytes are missing: zero, brought into the parameter's range.
float zeroRead (Param::Index i)
{
    const auto& row = parameterTable()[(size_t) i];
    // Clamps zero into the parameter's range: emotion strength reads 1000, stretch value 1, and
    // switches and channel ranges 0.
    return juce::jlimit (row.minimum, row.maximum, 0.0f);
}

void expectEveryParameterInRange (const ZulpAudioProcessor& p)
{
    const auto& table = parameterTable();
    const auto values = plainValues (p);
    for (int i = 0; i < Param::count; ++i)
    {
        SCOPED_TRACE (table[(size_t) i].id);
        // A NaN would pass no range test cleanly, so finiteness is checked first.
        EXPECT_TRUE (std::isfinite (values[(size_t) i]));
        EXPECT_GE (values[(size_t) i], table[(size_t) i].minimum);
        EXPECT_LE (values[(size_t) i], table[(size_t) i].maximum);
    }
}
} // namespace

TEST (StateBlob, FreshInstanceByteForByte)
{
    // The table is assembled in pieces: a 25-byte head, 16 single bytes, 64 zero bytes, sixteen
    // 4-byte groups and a 16-byte tail, 185 bytes in all.
    Bytes expected { 0x01, 0x00, 0x00, 0x16, 0x43, 0xcd, 0xcc, 0x4c, 0x3e, 0x01, 0x01, 0x01,
                     0x5a, 0, 0, 0, 0x5e, 0, 0, 0, 0x01, 0x5c, 0, 0, 0 };
    expected.insert (expected.end(), 16, 0x01);
    expected.insert (expected.end(), 16 * 4, 0x00);
    for (int c = 0; c < 16; ++c)
        expected.insert (expected.end(), { 0x7f, 0, 0, 0 });
    expected.insert (expected.end(), { 0x01, 0x01, 0x7f, 0, 0, 0, 0x00, 0x01, 0, 0, 0, 0x00, 0xd0, 0x07, 0, 0 });
    ASSERT_EQ (expected.size(), 185u);

    ZulpAudioProcessor p;
    EXPECT_EQ (stateOf (p), expected);
}

TEST (StateBlob, AppendsBehindWhatTheBlockAlreadyHolds)
{
    ZulpAudioProcessor p;
    const Bytes front { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    juce::MemoryBlock block (front.data(), front.size());
    p.getStateInformation (block);

    // The state is appended, not written over: 10 existing bytes plus 185 gives 195, and the first
    // 10 must be unchanged.
    ASSERT_EQ (block.getSize(), 195u);
    const auto* d = static_cast<const juce::uint8*> (block.getData());
    EXPECT_EQ (Bytes (d, d + 10), front);
    EXPECT_EQ (Bytes (d + 10, d + 195), stateOf (p));
}

TEST (StateBlob, RoundTripRestoresEverySavedSettingAndAnnouncesAll)
{
    ZulpAudioProcessor source;
    setAwayFromDefaults (source);
    const auto blob = stateOf (source);

    ZulpAudioProcessor target;
    // Sets the two unsaved parameters away from their defaults, so the restore is shown to leave
    // them alone.
    target.parameters.writeOn (Param::keyswitch_section, true);
    target.parameters.writeOn (Param::indicatoractive, false);

    struct Announced : juce::AudioProcessorListener
    {
        std::vector<int> indices;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { indices.push_back (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } announced;
    target.addListener (&announced);
    target.setStateInformation (blob.data(), (int) blob.size());
    target.removeListener (&announced);

    const auto expected = plainValues (source);
    const auto restored = plainValues (target);
    for (int i = 0; i < Param::count; ++i)
        if (isSaved (i))
            EXPECT_EQ (restored[(size_t) i], expected[(size_t) i]) << parameterTable()[(size_t) i].id;
    EXPECT_TRUE (target.parameters.isOn (Param::keyswitch_section));
    EXPECT_FALSE (target.parameters.isOn (Param::indicatoractive));

    // Every saved parameter once, changed or not, in the stored order.
    std::vector<int> order;
    for (const auto& field : stateBlob::layout())
        order.push_back (field.parameter);
    // Every saved parameter is announced once, in the blob's field order, even when its value did
    // not change.
    EXPECT_EQ (announced.indices, order);
    // Saving the restored instance must give back the identical bytes.
    EXPECT_EQ (stateOf (target), blob);
}

TEST (StateBlob, DefaultsAndValuesOnTheGridComeBackExactly)
{
    // Reset Time 0.2 and Auto Speed 150, as a fresh instance saves them, and values a host or a
    // user may set: each restored bit for bit.
    const float resetTimes[] { 0.2f, 0.1f, 0.37f, 0.55f, 0.99f, 1.0f };
    const float autoTimes[] { 150.0f, 100.0f, 199.99f, 123.45f, 137.0f, 200.0f };
    // Round 0 keeps a fresh instance's defaults; EXPECT_EQ on floats demands bit-for-bit equality,
    // not closeness.
    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE (k);
        ZulpAudioProcessor source;
        if (k > 0)
        {
            source.parameters.write (Param::resettime, resetTimes[k]);
            source.parameters.write (Param::autotime, autoTimes[k]);
        }
        EXPECT_EQ (source.parameters.plain (Param::resettime), resetTimes[k]);
        EXPECT_EQ (source.parameters.plain (Param::autotime), autoTimes[k]);

        const auto blob = stateOf (source);
        ZulpAudioProcessor target;
        // The target starts from other values, so each field must really be overwritten by the
        // restore.
        target.parameters.write (Param::resettime, 0.9f);
        target.parameters.write (Param::autotime, 111.0f);
        target.setStateInformation (blob.data(), (int) blob.size());
        EXPECT_EQ (target.parameters.plain (Param::resettime), resetTimes[k]);
        EXPECT_EQ (target.parameters.plain (Param::autotime), autoTimes[k]);
        EXPECT_EQ (stateOf (target), blob);
    }
}

TEST (StateBlob, ShortBlobsRestoreWhatIsThereAndZerosForTheRest)
{
    ZulpAudioProcessor source;
    setAwayFromDefaults (source);
    const auto blob = stateOf (source);
    const auto full = plainValues (source);

    // Lengths cut before, inside and just after various fields, from no bytes to the full 185.
    for (int length : { 0, 1, 3, 5, 9, 12, 14, 25, 40, 41, 100, 104, 169, 172, 184, 185 })
    {
        SCOPED_TRACE ("first " + std::to_string (length) + " bytes");
        ZulpAudioProcessor target;
        target.setStateInformation (blob.data(), length);

        int end = 0;
        for (const auto& field : stateBlob::layout())
        {
            end += stateBlob::bytesOf (field.type);
            SCOPED_TRACE (parameterTable()[(size_t) field.parameter].id);
            // A running sum of field widths in layout order gives each field's end; a field counts
            // as restored only if its last byte lies within the given length, otherwise it reads
            // as zero clamped into range.
            const float expected = end <= length ? full[(size_t) field.parameter] : zeroRead (field.parameter);
            EXPECT_EQ (plainValues (target)[(size_t) field.parameter], expected);
        }
    }
}

TEST (StateBlob, BadInputRestoresInRangeAndNeverReadsPastTheBytes)
{
    ZulpAudioProcessor source;
    setAwayFromDefaults (source);
    auto longer = stateOf (source);
    const auto exact = plainValues (source);
    // Appends 300 extra bytes behind a valid state to show the surplus is ignored.
    longer.insert (longer.end(), 300, 0xab);

    // Longer than 185 bytes: the rest is ignored.
    {
        ZulpAudioProcessor target;
        target.setStateInformation (longer.data(), (int) longer.size());
        for (int i = 0; i < Param::count; ++i)
            if (isSaved (i))
                EXPECT_EQ (plainValues (target)[(size_t) i], exact[(size_t) i]) << parameterTable()[(size_t) i].id;
    }

    // No bytes at all, however they are given: every field reads as zero.
    ZulpAudioProcessor empty;
    // A zero-length restore gives the baseline the three malformed calls below must match exactly.
    empty.setStateInformation ("", 0);
    const auto zeros = plainValues (empty);
    for (const auto& [name, data, size] : { std::tuple<const char*, const void*, int> { "null with a size", nullptr, 185 },
                                             { "negative size", longer.data(), -5 },
                                             { "most negative size", longer.data(), -2147483647 - 1 } })
    {
        SCOPED_TRACE (name);
        ZulpAudioProcessor target;
        target.setStateInformation (data, size);
        EXPECT_EQ (plainValues (target), zeros);
    }

    // Random bytes, and floats that are not numbers or infinite: exact reads (the allocation of
    // exactly the given size lets AddressSanitizer catch any read past it) and clamped values.
    std::mt19937 random (185);
    for (int round = 0; round < 200; ++round)
    {
        // The first 100 rounds use the full state length; the rest use a random length from 0 to
        // 399.
        const int size = round < 100 ? 185 : (int) (random() % 400);
        // Allocates at least one byte, so a size of 0 still passes a valid pointer.
        std::unique_ptr<juce::uint8[]> bytes (new juce::uint8[(size_t) juce::jmax (size, 1)]);
        for (int i = 0; i < size; ++i)
            bytes[(size_t) i] = (juce::uint8) random();
        // Every third round with at least 9 bytes puts one of the two special float patterns at
        // offsets 1 and 5, alternating by round parity.
        if (round % 3 == 0 && size >= 9)
            for (int offset : { 1, 5 })
                juce::writeUnaligned<juce::uint32> (bytes.get() + offset, round % 2 ? 0x7fc00000u : 0xff800000u);

        SCOPED_TRACE ("round " + std::to_string (round) + ", " + std::to_string (size) + " bytes");
        ZulpAudioProcessor target;
        target.setStateInformation (bytes.get(), size);
        // Only ranges are checked here, as random bytes have no expected values.
        expectEveryParameterInRange (target);
    }
}

namespace
{
// HOME (where the application-data folder lies on Linux) pointed elsewhere for one test.
struct ScopedHome
{
    // Member initialisers run before the constructor body, so the old HOME is captured before it
    // is replaced and the destructor puts it back.
    juce::String previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    explicit ScopedHome (const juce::File& home) { setenv ("HOME", home.getFullPathName().toRawUTF8(), 1); }
    ~ScopedHome() { setenv ("HOME", previous.toRawUTF8(), 1); }
};
} // namespace

TEST (StateSettingsFile, WrittenWhenTheInstanceEnds)
{
    const juce::TemporaryFile home;
    ASSERT_TRUE (home.getFile().createDirectory());
    {
        const ScopedHome scoped (home.getFile());
        // The processor is destroyed at the end of this scope, which is when the settings file
        // must be written.
        ZulpAudioProcessor p;
    }

    const auto file = home.getFile().getChildFile (".config/Belmara Tonivar/Belmara Tonivar.appconf");
    ASSERT_TRUE (file.existsAsFile());
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    juce::StringPairArray values;
    // Each child element holds one setting as "name" and "val" attributes, collected into a
    // name-to-value map.
    for (auto* value : xml->getChildIterator())
        values.set (value->getStringAttribute ("name"), value->getStringAttribute ("val"));
    EXPECT_EQ (values["Width"], "234");
    EXPECT_EQ (values["Height"], "567");
    // Removes the created folder tree explicitly, since it now holds files.
    home.getFile().deleteRecursively();
}

TEST (StateSettingsFile, AFolderThatCannotBeWrittenChangesNothing)
{
    // The home lies under a plain file, so not even root can create the folder.
    const juce::TemporaryFile blocker;
    // A regular file stands where the home's parent folder would be, so no folder can be created
    // beneath it.
    ASSERT_TRUE (blocker.getFile().replaceWithText ("not a folder"));
    const ScopedHome scoped (blocker.getFile().getChildFile ("home"));

    auto p = std::make_unique<ZulpAudioProcessor>();
    p->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> audio (0, 512);
    juce::MidiBuffer midi;
    const juce::uint8 note[] { 0x90, 60, 100 };
    midi.addEvent (note, 3, 0);
    p->processBlock (audio, midi);
    // MIDI processing must still run normally when the settings folder cannot be made.
    EXPECT_EQ (midi.getNumEvents(), 66);
    // Destroying the processor triggers the settings write, which must leave no home folder
    // behind.
    p.reset();
    EXPECT_FALSE (blocker.getFile().getChildFile ("home").exists());
}
