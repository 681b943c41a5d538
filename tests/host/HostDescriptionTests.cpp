// What a VST3 host sees of the built bundle: identity, buses and the parameters in host order.
#include "PluginDescription.h"

#include <gtest/gtest.h>

namespace
{
// The bundle is the one named by the TONIVAR_BUNDLE environment variable, so both tests examine
// whatever build that variable points at.
juce::File bundleUnderTest()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("TONIVAR_BUNDLE", {}));
}

// Runs the tool named by TONIVAR_TOOL with the given arguments, capturing only standard output; a
// process that cannot start reports exit code -1. Output is read to its end before the wait for
// exit, which is capped at 30 seconds.
juce::String runTool (const juce::StringArray& args, int& exitCode)
{
    juce::StringArray command { juce::SystemStats::getEnvironmentVariable ("TONIVAR_TOOL", {}) };
    command.addArray (args);
    juce::ChildProcess child;
    if (! child.start (command, juce::ChildProcess::wantStdOut))
    {
        exitCode = -1;
        return {};
    }
    auto out = child.readAllProcessOutput();
    child.waitForProcessToFinish (30000);
    exitCode = (int) child.getExitCode();
    return out;
}

// Returns the text after the first colon of the first line that begins with the label and a colon;
// a missing label yields a placeholder naming it, so a failed check says which field was absent.
juce::String field (const juce::StringArray& lines, const juce::String& label)
{
    for (auto& l : lines)
        if (l.startsWith (label + ":"))
            return l.fromFirstOccurrenceOf (":", false, false).trim();
    return "<missing " + label + ">";
}

// Names and default texts of the 67 parameters as a host shows them, in host order.
const char* const expectedParameters[67][2] {
    { "1. On/Off Switch", "On" },       { "Keyswitch Section", "Off" },  { "3. Reset Time", "0.20" },
    { "4. Auto Mode On/Off", "On" },    { "7. Stretch On/Off", "Off" },  { "5. Auto Speed", "150.00" },
    { "6. Emotion Strength", "2000" },
    { "MIDI Ch1", "On" }, { "MIDI Ch2", "On" }, { "MIDI Ch3", "On" }, { "MIDI Ch4", "On" }, { "MIDI Ch5", "On" },
    { "MIDI Ch6", "On" }, { "MIDI Ch7", "On" }, { "MIDI Ch8", "On" }, { "MIDI Ch9", "On" }, { "MIDI Ch10", "On" },
    { "MIDI Ch11", "On" }, { "MIDI Ch12", "On" }, { "MIDI Ch13", "On" }, { "MIDI Ch14", "On" },
    { "MIDI Ch15", "On" }, { "MIDI Ch16", "On" },
    { "MIDI Ch Low Range1", "0" }, { "MIDI Ch Low Range2", "0" }, { "MIDI Ch Low Range3", "0" },
    { "MIDI Ch Low Range4", "0" }, { "MIDI Ch Low Range5", "0" }, { "MIDI Ch Low Range6", "0" },
    { "MIDI Ch Low Range7", "0" }, { "MIDI Ch Low Range8", "0" }, { "MIDI Ch Low Range9", "0" },
    { "MIDI Ch Low Range10", "0" }, { "MIDI Ch Low Range11", "0" }, { "MIDI Ch Low Range12", "0" },
    { "MIDI Ch Low Range13", "0" }, { "MIDI Ch Low Range14", "0" }, { "MIDI Ch Low Range15", "0" },
    { "MIDI Ch Low Range16", "0" },
    { "MIDI Ch High Range1", "127" }, { "MIDI Ch High Range2", "127" }, { "MIDI Ch High Range3", "127" },
    { "MIDI Ch High Range4", "127" }, { "MIDI Ch High Range5", "127" }, { "MIDI Ch High Range6", "127" },
    { "MIDI Ch High Range7", "127" }, { "MIDI Ch High Range8", "127" }, { "MIDI Ch High Range9", "127" },
    { "MIDI Ch High Range10", "127" }, { "MIDI Ch High Range11", "127" }, { "MIDI Ch High Range12", "127" },
    { "MIDI Ch High Range13", "127" }, { "MIDI Ch High Range14", "127" }, { "MIDI Ch High Range15", "127" },
    { "MIDI Ch High Range16", "127" },
    { "Pop/Orch Mode", "Off" },         { "Auto Mode Keyswitch On/Off", "On" }, { "MIDI Bypass On/Off", "On" },
    { "Mel/Harm Keyswitch On/Off", "On" }, { "Reset Keyswitch On/Off", "On" }, { "Do Not Map These:", "On" },
    { "No Mapping", "On" },  { "No Mapping", "90" }, { "No Mapping", "94" }, { "No Mapping", "92" },
    { "No Mapping", "127" }, { "No Mapping", "1" },
};
} // namespace

TEST (HostDescription, TheCommandLineHostSeesTheIdentityAndTheParameters)
{
    int exitCode = 0;
    const auto out = runTool ({ "describe", "--bundle", bundleUnderTest().getFullPathName() }, exitCode);
    ASSERT_EQ (exitCode, 0) << out;
    const auto lines = juce::StringArray::fromLines (out);

    EXPECT_EQ (field (lines, "Name"), "Belmara Tonivar");
    EXPECT_EQ (field (lines, "Vendor"), "Belmara Productions");
    EXPECT_EQ (field (lines, "Version"), "1.0.0");
    EXPECT_EQ (field (lines, "Category"), "Fx");
    EXPECT_TRUE (field (lines, "MIDI effect").startsWith ("yes"));
    EXPECT_EQ (field (lines, "MIDI input"), "yes");
    EXPECT_EQ (field (lines, "MIDI output"), "yes");
    EXPECT_EQ (field (lines, "Audio inputs"), "none");
    EXPECT_EQ (field (lines, "Audio outputs"), "none");

    // Parameter lines: "<index>  <name>  range <min> .. <max>  default <text>"
    int row = 0;
    for (auto& line : lines)
    {
        const auto trimmed = line.trim();
        // Only lines starting with a digit are parameter lines, and numbered lines past the 67th
        // are skipped, so identity fields and anything listed after ours are never compared.
        if (trimmed.isEmpty() || ! juce::CharacterFunctions::isDigit (trimmed[0]) || row >= 67)
            continue;
        SCOPED_TRACE (trimmed);
        // Host indices are 1-based, so row 0 must carry index 1.
        EXPECT_EQ (trimmed.upToFirstOccurrenceOf (" ", false, false).getIntValue(), row + 1);
        // The name is what lies between the first space and the two spaces before range, which
        // lets names contain single spaces.
        EXPECT_EQ (trimmed.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("  range", false, false).trim(),
                   expectedParameters[row][0]);
        // The default text follows the last occurrence of default on the line.
        EXPECT_EQ (trimmed.fromLastOccurrenceOf ("default ", false, false).trim(), expectedParameters[row][1]);
        ++row;
    }
    // Exactly 67 parameter lines must have been found.
    EXPECT_EQ (row, 67);
}

TEST (HostDescription, FrameworkParametersFollowOursHidden)
{
    juce::String error;
    // The plug-in is loaded at 48000 Hz with 512-sample blocks.
    auto plugin = loadPlugin (bundleUnderTest(), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    const auto& params = plugin->getParameters();
    // Ours, then the wrapper's "Bypass", then 16 x 130 hidden controller parameters that carry
    // controllers, pitch bend and channel pressure into a VST3 MIDI effect.
    ASSERT_EQ (params.size(), 67 + 1 + 16 * 130);
    for (int i = 0; i < 67; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (params[i]->getName (64), expectedParameters[i][0]);
        EXPECT_TRUE (params[i]->isAutomatable());
    }
    EXPECT_EQ (params[67]->getName (64), "Bypass");
    // ASSERT stops at the first automatable hidden parameter instead of reporting up to 2080
    // failures, and prints its index.
    for (int i = 68; i < params.size(); ++i)
        ASSERT_FALSE (params[i]->isAutomatable()) << i;

    // As a MIDI effect the plug-in has no audio channels and no tail.
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}
