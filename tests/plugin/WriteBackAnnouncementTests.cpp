// A mode that a block writes back while the message thread is announcing a change of the same
// parameter (the editor's write, which a VST3 host handles on that thread): the block must not
// wait for it, and the host must still learn the value the block wrote.
#include "BlockTestSupport.h"

#include <thread>
#include <utility>

namespace
{
// The host's side of the plug-in, told of every parameter change. On the message thread it
// takes as long as a host's handler may take: here, until a given task is done.
struct SlowHost : juce::AudioProcessorListener
{
    std::function<void()> duringAnnouncement;   // run once, on the message thread
    std::atomic<float> learnt { -1.0f };
    std::atomic<bool> learntOnTheAudioThread { false };
    std::atomic<std::thread::id> audioThread {};

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (index != Param::melodicactive)
            return;
        if (juce::MessageManager::getInstance()->isThisTheMessageThread() && duringAnnouncement)
            std::exchange (duringAnnouncement, nullptr)();
        else
        {
            learntOnTheAudioThread = std::this_thread::get_id() == audioThread.load();
            learnt = value;
        }
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};
} // namespace

TEST (BlockWriteBackAnnouncement, ABlockDoesNotWaitForTheMessageThreadAndTheHostLearnsTheValue)
{
    PreparedProcessor p;
    SlowHost host;
    p.processor.addListener (&host);
    p.set (Param::automodeactive, 0);
    p.run ({});

    // The editor switches to harmonic mode; while the host handles that on the message thread, a
    // block on the audio thread receives the mode keyswitch, which switches back to melodic.
    std::atomic<bool> blockFinishedMeanwhile { false };
    juce::WaitableEvent blockDone;
    std::thread audio;
    host.duringAnnouncement = [&]
    {
        audio = std::thread ([&]
        {
            host.audioThread = std::this_thread::get_id();
            p.run ({ noteOn (0, 1, 90, 100) });
            blockDone.signal();
        });
        blockFinishedMeanwhile = blockDone.wait (5000);
    };
    p.set (Param::melodicactive, 0);
    audio.join();

    EXPECT_TRUE (blockFinishedMeanwhile);
    EXPECT_TRUE (p.processor.parameters.isOn (Param::melodicactive));
    EXPECT_EQ (p.processor.engine.melodicMode, 1);

    // The host learns the block's value, but not on the audio thread.
    for (int i = 0; i < 500 && host.learnt.load() != 1.0f; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (host.learnt.load(), 1.0f);
    EXPECT_FALSE (host.learntOnTheAudioThread.load());

    p.processor.removeListener (&host);
}
