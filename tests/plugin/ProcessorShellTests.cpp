// What the processor answers a host about itself, its 67 parameters, and the rules by which it
// reads and writes them.
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Adds the channel sets as buses in the given order; empty lists give a layout with no buses at
// all.
Layout layoutOf (std::initializer_list<juce::AudioChannelSet> ins, std::initializer_list<juce::AudioChannelSet> outs)
{
    Layout l;
    for (auto& s : ins)
        l.inputBuses.add (s);
    for (auto& s : outs)
        l.outputBuses.add (s);
    return l;
}
} // namespace

TEST (ProcessorShell, AnswersTheHostAsAMidiEffect)
{
    ZulpAudioProcessor p;
    EXPECT_EQ (p.getName(), "Belmara Tonivar");
    EXPECT_TRUE (p.isMidiEffect());
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    // No audio buses in either direction, as the processor is MIDI only.
    EXPECT_EQ (p.getBusCount (true), 0);
    EXPECT_EQ (p.getBusCount (false), 0);
    EXPECT_FALSE (p.editorOpen.load());
    EXPECT_FALSE (p.editorRefreshPending.load());
    EXPECT_EQ (p.stretchOn.load(), 1);
    EXPECT_EQ (p.lastStretchValue, 0);
    EXPECT_FALSE (p.tuningSent);
    EXPECT_EQ (p.midiBypass.load(), 0);
}

// Indices include both int extremes, negatives, zero and values far beyond one program, and each
// must read back as one unnamed program at index 0.
TEST (ProcessorShell, OneNamelessProgramWhateverTheHostAsks)
{
    ZulpAudioProcessor p;
    // Parameter 7 is read before and after, so selecting or renaming a program must leave
    // parameter values untouched.
    const auto defaults = p.getParameters()[7]->getValue();
    for (int index : { -2147483647 - 1, -1, 0, 1, 5, 1000000, 2147483647 })
    {
        SCOPED_TRACE (index);
        p.setCurrentProgram (index);
        p.changeProgramName (index, "Someone's favourite tuning");
        EXPECT_EQ (p.getProgramName (index), juce::String());
        EXPECT_EQ (p.getNumPrograms(), 1);
        EXPECT_EQ (p.getCurrentProgram(), 0);
    }
    EXPECT_EQ (p.getParameters()[7]->getValue(), defaults);
}

TEST (ProcessorShell, AcceptsEveryBusLayout)
{
    ZulpAudioProcessor p;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    // Covers no buses, matched mono and stereo, output-only surround, and a disabled input with
    // two stereo outputs; every one must be accepted.
    const Layout layouts[] { layoutOf ({}, {}), layoutOf ({ mono }, { mono }), layoutOf ({ stereo }, { stereo }),
                             layoutOf ({}, { juce::AudioChannelSet::create7point1() }),
                             layoutOf ({ juce::AudioChannelSet::disabled() }, { stereo, stereo }) };
    for (const auto& l : layouts)
        EXPECT_TRUE (p.isBusesLayoutSupported (l));
}

TEST (ProcessorShell, PreparingTwiceLeavesAnEmptyHistoryAndTheParameters)
{
    ZulpAudioProcessor p;
    // Fills a history slot, a sounding note's value and a parameter before preparing, to see which
    // of them preparing resets.
    p.engine.recentNote[0] = 60;
    p.engine.recentInterval[0] = 4;
    p.engine.noteValue[60] = 8191;
    p.parameters.write (Param::emotionstrength, 5000.0f);

    p.prepareToPlay (44100.0, 256);
    // Preparing twice with different rates and block sizes must keep the last rate and leave the
    // same state as one call.
    p.prepareToPlay (96000.0, 64);

    EXPECT_FLOAT_EQ (p.sampleRate, 96000.0f);
    for (int k = 0; k < 7; ++k)
    {
        // All seven history slots must hold their empty markers, not just the one written above.
        EXPECT_EQ (p.engine.recentNote[k], -100);
        EXPECT_EQ (p.engine.recentInterval[k], 100);
    }
    EXPECT_EQ (p.engine.noteValue[60], 8191);   // what sounds is not history
    EXPECT_EQ (p.parameters.rounded (Param::emotionstrength), 5000);
    EXPECT_EQ (p.lastStretchValue, 0);
    EXPECT_EQ (p.stretchOn.load(), 1);
}

TEST (ProcessorShell, EditorOpenFollowsTheWindow)
{
    ZulpAudioProcessor p;
    // Two rounds show the flag clears on close and a second editor opens the same way.
    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        ASSERT_NE (dynamic_cast<ZulpAudioProcessorEditor*> (editor.get()), nullptr);
        EXPECT_TRUE (p.editorOpen.load());
        // The editor window has a fixed size of 744 by 240.
        EXPECT_EQ (editor->getWidth(), 744);
        EXPECT_EQ (editor->getHeight(), 240);
        // The test notifies the processor itself before destroying the editor, and the flag must
        // be false afterwards.
        p.editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_FALSE (p.editorOpen.load());
    }
}

namespace
{
// One host parameter as a project knows it: ID, display name, kind, and plain minimum, maximum and
// default.
struct Expected
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float minimum, maximum, defaultValue;
};

// The host-visible parameter set, in host order, as users' projects and automation know it.
std::vector<Expected> expectedParameters()
{
    using K = ParameterKind;
    std::vector<Expected> e {
        { "onoff_switch", "1. On/Off Switch", K::Bool, 0, 1, 1 },
        { "keyswitch_section", "Keyswitch Section", K::Bool, 0, 1, 0 },
        { "resettime", "3. Reset Time", K::Float, 0.1f, 1.0f, 0.2f },
        { "automodeactive", "4. Auto Mode On/Off", K::Bool, 0, 1, 1 },
        { "stretchactive", "7. Stretch On/Off", K::Bool, 0, 1, 0 },
        { "autotime", "5. Auto Speed", K::Float, 100, 200, 150 },
        { "emotionstrength", "6. Emotion Strength", K::Int, 1000, 20000, 2000 },
    };
    // Static because each Expected keeps raw pointers into these strings; the reserve of 200
    // exceeds the 96 strings pushed below, so no reallocation moves them while the pointers are
    // taken.
    static std::vector<std::string> names;   // keeps the generated texts alive
    names.clear();
    names.reserve (200);
    // Each prefix holds an ID stem, a name stem and a default, split on "|"; the second gives ID
    // "midichlowrangebox3", name "MIDI Ch Low Range3", an Int from 0 to 127 defaulting to 0.
    for (const char* prefix : { "c|MIDI Ch|1", "midichlowrangebox|MIDI Ch Low Range|0", "midichhighrangebox|MIDI Ch High Range|127" })
    {
        const auto parts = juce::StringArray::fromTokens (prefix, "|", "");
        for (int n = 1; n <= 16; ++n)
        {
            names.push_back ((parts[0] + juce::String (n)).toStdString());
            const char* id = names.back().c_str();
            names.push_back ((parts[1] + juce::String (n)).toStdString());
            const char* name = names.back().c_str();
            // Only the "c" group are switches, Bool from 0 to 1 with default 1; the range groups
            // are Int from 0 to 127.
            const bool isSwitch = parts[0] == "c";
            e.push_back ({ id, name, isSwitch ? K::Bool : K::Int, 0, isSwitch ? 1.0f : 127.0f, (float) parts[2].getIntValue() });
        }
    }
    const std::vector<Expected> tail {
        { "popbutton", "Pop/Orch Mode", K::Bool, 0, 1, 0 },
        { "autoksonoff", "Auto Mode Keyswitch On/Off", K::Bool, 0, 1, 1 },
        { "midibypassonoff", "MIDI Bypass On/Off", K::Bool, 0, 1, 1 },
        { "modeksonoff", "Mel/Harm Keyswitch On/Off", K::Bool, 0, 1, 1 },
        { "resetksonoff", "Reset Keyswitch On/Off", K::Bool, 0, 1, 1 },
        { "indicatoractive", "Do Not Map These:", K::Bool, 0, 1, 1 },
        { "melodicactive", "No Mapping", K::Bool, 0, 1, 1 },
        { "modeksnote", "No Mapping", K::Int, 0, 127, 90 },
        { "autoksnote", "No Mapping", K::Int, 0, 127, 94 },
        { "resetksnote", "No Mapping", K::Int, 0, 127, 92 },
        { "transmitternote", "No Mapping", K::Int, 0, 127, 127 },
        { "stretchvalue", "No Mapping", K::Int, 1, 5, 1 },
    };
    // 7 leading entries, 48 per-channel ones and these 12 make the 67 the test asserts.
    e.insert (e.end(), tail.begin(), tail.end());
    return e;
}
} // namespace

TEST (ParameterSet, SixtySevenInHostOrderWithTheirDefaults)
{
    ZulpAudioProcessor p;
    const auto expected = expectedParameters();
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 67);
    ASSERT_EQ (expected.size(), 67u);

    // Compares by position, so a reordered parameter fails here even with correct IDs.
    for (int i = 0; i < 67; ++i)
    {
        const auto& x = expected[(size_t) i];
        SCOPED_TRACE (juce::String (i + 1) + " " + x.id);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        EXPECT_EQ (ranged->getParameterID(), juce::String (x.id));
        EXPECT_EQ (ranged->getVersionHint(), 0);
        // Asks for up to 100 characters, so the full name is compared and not a shortened one.
        EXPECT_EQ (ranged->getName (100), juce::String (x.name));
        EXPECT_EQ (ranged->getLabel(), juce::String());
        EXPECT_TRUE (ranged->isAutomatable());

        switch (x.kind)
        {
            case ParameterKind::Bool: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr); break;
            case ParameterKind::Int: EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (ranged), nullptr); break;
            case ParameterKind::Float:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr);
                // the framework's float constructor: linear, shown with two decimals
                EXPECT_EQ (ranged->getNormalisableRange().interval, 0.01f);
                // Skew 1 means the range maps linearly between normalised and plain values.
                EXPECT_EQ (ranged->getNormalisableRange().skew, 1.0f);
                break;
        }
        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, x.minimum);
        EXPECT_FLOAT_EQ (range.end, x.maximum);
        // Defaults are compared in plain units after converting the normalised default through the
        // parameter's own range.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (ranged->getDefaultValue()), x.defaultValue);
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (ranged->getValue()), x.defaultValue);
    }
    // The parameters form one flat list with no groups.
    EXPECT_TRUE (p.getParameterTree().getSubgroups (false).isEmpty());
}

TEST (ParameterSet, WritesAreClampedSnappedAndAnnounced)
{
    struct Case
    {
        Param::Index param;
        float written;
        float readBack;
    };
    // Each case pairs a written plain value with its read-back: stretch value 0 clamps to 1,
    // 4000.4 snaps to 4000, 0.55 is kept as it lies on the 0.01 grid, and 200 clamps to 127.
    const Case cases[] { { Param::stretchvalue, 0.0f, 1.0f },       { Param::stretchvalue, 999.0f, 5.0f },
                         { Param::emotionstrength, 999.0f, 1000.0f }, { Param::emotionstrength, 4000.4f, 4000.0f },
                         { Param::autotime, 20.0f, 100.0f },          { Param::resettime, 0.55f, 0.55f },
                         { Param::transmitternote, -5.0f, 0.0f },     { Param::lowRange (15), 200.0f, 127.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (parameterTable()[(size_t) c.param].id + " <- " + juce::String (c.written));
        // A fresh processor per case, so the counter sees only this one write.
        ZulpAudioProcessor p;

        struct Counter : juce::AudioProcessorParameter::Listener
        {
            int changes = 0;
            void parameterValueChanged (int, float) override { ++changes; }
            // A write must not open or close a gesture; any gesture callback fails the test.
            void parameterGestureChanged (int, bool) override { ADD_FAILURE() << "no gestures around writes"; }
        } counter;
        p.parameters[c.param].addListener (&counter);

        p.parameters.write (c.param, c.written);

        const auto& range = p.parameters[c.param].getNormalisableRange();
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (p.parameters[c.param].getValue()), c.readBack);
        // Exactly one change notification, even when the value was clamped or snapped.
        EXPECT_EQ (counter.changes, 1);
        p.parameters[c.param].removeListener (&counter);
    }
}

TEST (ParameterSet, SwitchesReadOnFromHalfWay)
{
    ZulpAudioProcessor p;
    struct Case
    {
        float normalised;
        bool on;
    };
    // The switch turns on at exactly half the normalised range: 0.49 reads off and 0.5 reads on.
    for (const auto c : { Case { 0.0f, false }, Case { 0.49f, false }, Case { 0.5f, true }, Case { 1.0f, true } })
    {
        SCOPED_TRACE (c.normalised);
        p.parameters[Param::popbutton].setValue (c.normalised);
        EXPECT_EQ (p.parameters.isOn (Param::popbutton), c.on);
    }

    // Normalised 0.5 over 1000 to 20000 gives 1000 + 0.5 × 19000 = 10500, which rounding must
    // leave unchanged.
    p.parameters[Param::emotionstrength].setValue (0.5f);   // 10500 exactly
    EXPECT_EQ (p.parameters.rounded (Param::emotionstrength), 10500);
}
