// Block processing on its own thread while the message thread does what a host and a user do at the
// same time: the window opened and closed, its refresh poll running and its picture drawn, every
// parameter automated, the state saved and restored. The host's automation also arrives on the
// audio thread before blocks, as the VST3 wrapper delivers it. Built with ThreadSanitizer, any data
// race between the two threads stops the program with a report; the expectations only show that
// both threads did their work.
#include "../../JuceTestEnvironment.h"
#include "../../plugin/BlockTestSupport.h"
#include "PluginEditor.h"

#include <dlfcn.h>

#include <atomic>
#include <thread>

#if ! __has_feature(thread_sanitizer)
 #error "This program only means something when built with clang's -fsanitize=thread"
#endif

namespace
{
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Notes that make the processor write back: the mode keyswitch, a chord that switches the mode
// automatically, a note outside the channel's range, and their releases.
Events blockOfMusic (int i)
{
    return { noteOn (0, 1 + i % 16, 90, 100), noteOn (40, 2, 60 + i % 12, 90), noteOn (41, 2, 64 + i % 12, 90),
             noteOn (80, 3, 20 + i % 5, 70), controller (100, 4, 1, i % 128), noteOff (300, 1 + i % 16, 90),
             noteOff (400, 2, 60 + i % 12), noteOff (401, 2, 64 + i % 12), noteOff (450, 3, 20 + i % 5) };
}
} // namespace

TEST (ConcurrentUse, MessageThreadWorkBesideBlockProcessing)
{
    ZulpAudioProcessor processor;
    processor.prepareToPlay (testRate, testBlock);
    processor.parameters.write (Param::lowRange (2), 30);   // channel 3 starts at note 30

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        FixedPlayHead transport;
        processor.setPlayHead (&transport);
        juce::AudioBuffer<float> buffer (0, testBlock);
        juce::MidiBuffer midi;
        for (int i = 0; ! stop.load(); ++i)
        {
            // The host's automation as the wrapper hands it over: values set on this thread.
            auto& automated = processor.parameters[(Param::Index) (i % Param::count)];
            automated.setValue (automated.getValue() < 0.5f ? 0.75f : 0.25f);

            transport.playing = i % 50 < 45;
            transport.seconds += (double) testBlock / testRate;
            fill (midi, blockOfMusic (i));
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
        processor.setPlayHead (nullptr);
    });

    int automationRounds = 0;
    for (int window = 0; window < 8; ++window)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->addToDesktop (0);
        editor->setVisible (true);

        for (int step = 0; step < 4; ++step)
        {
            // Every parameter automated from the message thread, as the host's controller does.
            for (int i = 0; i < Param::count; ++i)
                processor.parameters[(Param::Index) i].setValueNotifyingHost ((float) ((i + step + window) % 5) / 4.0f);
            ++automationRounds;

            juce::MemoryBlock state;
            processor.getStateInformation (state);
            processor.setStateInformation (state.getData(), (int) state.getSize());

            // The refresh poll, and a picture of the window as a repaint draws it.
            pumpMessages (2 * ZulpAudioProcessorEditor::refreshIntervalMs);
            if (step == 0)
                EXPECT_FALSE (editor->createComponentSnapshot (editor->getLocalBounds()).isNull());
        }

        processor.editorBeingDeleted (editor.get());
        editor.reset();
        pumpMessages (5);
    }

    stop = true;
    audio.join();
    processor.releaseResources();
    pumpMessages (20);

    EXPECT_EQ (automationRounds, 32);
    EXPECT_GT (blocks.load(), 32);
}

int main (int argc, char** argv)
{
    // Windows put on a bare X server raise X errors that JUCE only forgives in applications.
    using Handler = int (*) (void*, void*);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto* set = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceTestEnvironment);
    return RUN_ALL_TESTS();
}
