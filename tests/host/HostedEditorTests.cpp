// The built bundle's window opened through VST3 hosting on the desktop, as a DAW opens it, and
// read back from the screen.
#include "PluginDescription.h"
#include "Snapshot.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadBuiltBundle()
{
    juce::String error;
    auto plugin = loadPlugin (juce::File (juce::SystemStats::getEnvironmentVariable ("TONIVAR_BUNDLE", {})), 48000.0, 512, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

} // namespace

TEST (HostedEditor, OpensAt744By240AndShowsEachValueAtItsControl)
{
    tolerateXErrors();
    auto plugin = loadBuiltBundle();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    juce::String error;
    const auto defaults = captureEditorWindow (*plugin, error);
    ASSERT_TRUE (defaults.isValid()) << error;
    EXPECT_EQ (defaults.getWidth(), 744);
    EXPECT_EQ (defaults.getHeight(), 240);

    // The artwork is there, not an empty window.
    std::set<juce::uint32> colours;
    for (int y = 0; y < 240; y += 3)
        for (int x = 0; x < 744; x += 3)
            colours.insert (defaults.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 100u);

    // Values set by the host before the window opens, and where they must show.
    // (Indices in the host's parameter order.)
    struct Change { const char* name; int index; float normalised; juce::Rectangle<int> control; };
    const Change changes[] = {
        { "low key of channel 1: C1", 23, 36.0f / 127.0f, { 185, 72, 36, 17 } },
        { "channel 5 off", 11, 0.0f, { 184, 92, 64, 16 } },
        { "harmonic mode", 61, 0.0f, { 547, 118, 76, 36 } },
        { "emotion strength 1500: slider low, green lamp", 6, 500.0f / 19000.0f, { 681, 83, 63, 78 } },
    };
    ASSERT_EQ (plugin->getParameters()[61]->getName (100), "No Mapping");
    for (const auto& c : changes)
        plugin->getParameters()[c.index]->setValueNotifyingHost (c.normalised);

    const auto changed = captureEditorWindow (*plugin, error);
    ASSERT_TRUE (changed.isValid()) << error;

    std::vector<int> differingIn (std::size (changes), 0);
    int differingElsewhere = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 744; ++x)
        {
            if (changed.getPixelAt (x, y) == defaults.getPixelAt (x, y))
                continue;
            bool inside = false;
            for (size_t i = 0; i < std::size (changes); ++i)
                if (changes[i].control.contains (x, y))
                {
                    ++differingIn[i];
                    inside = true;
                }
            differingElsewhere += inside ? 0 : 1;
        }
    for (size_t i = 0; i < std::size (changes); ++i)
        EXPECT_GT (differingIn[i], 10) << changes[i].name;
    EXPECT_EQ (differingElsewhere, 0);
}
