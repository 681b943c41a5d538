// The committed images are exactly what the artwork program draws.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

// Runs the artwork program into a new temporary folder and compares each PNG it writes, byte for
// byte, with the committed image of the same name.
TEST (ArtworkProgram, DrawsExactlyTheCommittedImages)
{
    const juce::File committed = juce::File (TONIVAR_SOURCE_TREE).getChildFile ("Resources");
    const auto redrawn = juce::File::createTempFile ("artwork");
    ASSERT_TRUE (redrawn.createDirectory());

    juce::ChildProcess program;
    ASSERT_TRUE (program.start (juce::StringArray { TONIVAR_ARTWORK_PROGRAM, redrawn.getFullPathName() }));
    // Waits up to 120000 ms, which is two minutes; a program still running by then fails the test.
    ASSERT_TRUE (program.waitForProcessToFinish (120000));
    ASSERT_EQ (program.getExitCode(), 0u) << program.readAllProcessOutput();

    const auto drawnFiles = redrawn.findChildFiles (juce::File::findFiles, false, "*.png");
    // Both folders must hold 32 images, because the loop below walks only the drawn files and
    // would miss a committed image that is no longer drawn.
    EXPECT_EQ (drawnFiles.size(), 32);
    EXPECT_EQ (committed.findChildFiles (juce::File::findFiles, false, "*.png").size(), 32);

    for (auto& drawn : drawnFiles)
    {
        SCOPED_TRACE (drawn.getFileName());
        juce::MemoryBlock drawnBytes, committedBytes;
        ASSERT_TRUE (drawn.loadFileAsData (drawnBytes));
        ASSERT_TRUE (committed.getChildFile (drawn.getFileName()).loadFileAsData (committedBytes)) << "not committed";
        EXPECT_TRUE (drawnBytes == committedBytes) << "redraw the artwork: tonivar_draw_artwork Resources docs";
    }

    redrawn.deleteRecursively();
}
