// The window opened and closed again and again while the audio thread plays keyswitch notes
// that ask it for refreshes: nothing crashes, nothing is left behind, and the processor knows at
// every moment whether a window is open.
#include "../plugin/MidiEvents.h"
#include "OpenWindow.h"

#include <malloc.h>
#include <thread>

namespace
{
size_t heapInUse()
{
    return mallinfo2().uordblks;
}
} // namespace

TEST (EditorLifetime, OpenAndClose200TimesWhileBlocksAreProcessed)
{
    ZulpAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (0, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        for (int i = 0; ! stop.load(); ++i)
        {
            // The mode keyswitch flips the mode every block, and each flip asks an open window to refresh.
            fill (midi, { noteOn (0, 1 + i % 16, 90, 100), noteOn (100, 2, 60 + i % 12, 90), noteOff (400, 1 + i % 16, 90),
                          noteOff (500, 2, 60 + i % 12) });
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    const auto cycle = [&] {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_TRUE (processor.editorOpen.load());
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (2 * ZulpAudioProcessorEditor::refreshIntervalMs / 3);
        EXPECT_TRUE (processor.editorOpen.load());
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_FALSE (processor.editorOpen.load());
    };

    // The first windows fill the framework's caches (decoded images, fonts, the display's atoms).
    for (int i = 0; i < 10; ++i)
        cycle();
    const auto heapAfterFirst = heapInUse();
    const int blocksBefore = blocks.load();

    for (int i = 0; i < 200; ++i)
        cycle();
    const auto heapAfterAll = heapInUse();

    stop = true;
    audio.join();
    pumpMessages (50);

    EXPECT_FALSE (processor.editorOpen.load());
    EXPECT_GT (blocks.load() - blocksBefore, 200) << "the audio thread hardly ran";
    // One window left behind weighs about 900 kB (63 controls, 36 lists of 128 notes); a piece of
    // 2.5 kB of each of the 200 would already show. What the framework keeps growing for a while
    // stays near 100 kB.
    const auto grown = heapAfterAll > heapAfterFirst ? heapAfterAll - heapAfterFirst : 0;
    RecordProperty ("heapGrowthBytes", (int) grown);
    EXPECT_LT (grown, 512u * 1024u) << "the heap grew by " << grown << " bytes over 200 windows";
}
