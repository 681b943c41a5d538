// One JUCE message manager for every hosting test, created on the main thread.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override
    {
        juce::ImageCache::releaseUnusedImages();
        juce.reset();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};
} // namespace

int main (int argc, char** argv)
{
    // Where the built bundle, the command-line tool and the sources are, unless the caller says.
    setenv ("TONIVAR_BUNDLE", TONIVAR_BUILT_BUNDLE, 0);
    setenv ("TONIVAR_TOOL", TONIVAR_BUILT_TOOL, 0);
    setenv ("TONIVAR_SOURCE_DIR", TONIVAR_SOURCE_TREE, 0);

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment);
    return RUN_ALL_TESTS();
}
