// The bridge's window: the framework's generic editor with a control for each setting. Drawn into
// an image (no display needed); TONIVAR_SNAPSHOT_DIR, when set, names a folder to keep it in.
#include "MpeBridgeProcessor.h"

#include <gtest/gtest.h>

TEST (BridgeWindow, TheGenericEditorShowsEverySetting)
{
    MpeBridgeProcessor bridge;
    std::unique_ptr<juce::AudioProcessorEditor> editor (bridge.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_GT (editor->getWidth(), 200);
    EXPECT_GT (editor->getHeight(), 4 * 20);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    const auto folder = juce::SystemStats::getEnvironmentVariable ("TONIVAR_SNAPSHOT_DIR", {});
    if (folder.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (folder).getChildFile ("bridge-window.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    bridge.editorBeingDeleted (editor.get());
}
