// The shared announcing thread and the marks it reads.
#include "ParameterAnnouncer.h"

#include <mutex>

namespace
{
constexpr int announceEveryMs = 10;
}

// Wakes every 10 ms and announces what the registered instances have marked. It exists while
// any instance does.
class AnnouncingThread : public juce::Thread
{
public:
    AnnouncingThread() : juce::Thread ("Belmara Tonivar parameter announcements") { startThread(); }
    ~AnnouncingThread() override { stopThread (2000); }

    // Every instance gets the same thread: the weak pointer lets the thread be destroyed, and so
    // stopped, with the last instance holding it, and the mutex keeps two instances created at
    // once from starting two threads.
    static std::shared_ptr<AnnouncingThread> shared()
    {
        static std::mutex creation;
        static std::weak_ptr<AnnouncingThread> current;
        const std::lock_guard<std::mutex> guard (creation);
        auto thread = current.lock();
        if (thread == nullptr)
            current = thread = std::make_shared<AnnouncingThread>();
        return thread;
    }

    void add (ParameterAnnouncer* a)
    {
        const juce::ScopedLock sl (lock);
        announcers.addIfNotAlreadyThere (a);
    }

    void remove (ParameterAnnouncer* a)
    {
        const juce::ScopedLock sl (lock);
        announcers.removeFirstMatchingValue (a);
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            // The lock is held for the whole pass, so once remove() returns, this loop no longer
            // calls that announcer.
            wait (announceEveryMs);
            const juce::ScopedLock sl (lock);
            for (auto* a : announcers)
                a->announceMarked();
        }
    }

    juce::CriticalSection lock;
    juce::Array<ParameterAnnouncer*> announcers;
};

ParameterAnnouncer::ParameterAnnouncer (const ParameterSet& set)
    : parameters (set), thread (AnnouncingThread::shared())
{
}

ParameterAnnouncer::~ParameterAnnouncer()
{
    // The thread may outlive this instance while others hold it, so this instance must leave its
    // list first.
    thread->remove (this);
}

void ParameterAnnouncer::start()
{
    thread->add (this);
}

void ParameterAnnouncer::stop()
{
    thread->remove (this);
    // Marks set since the thread's last pass are announced here, so none is lost.
    announceMarked();
}

void ParameterAnnouncer::announceMarked()
{
    for (int i = 0; i < Param::count; ++i)
    {
        // The mark is cleared as it is read, so a mark set again during the announcement waits for
        // the next pass.
        if (marked[(size_t) i].exchange (false, std::memory_order_acquire))
        {
            auto& p = parameters[(Param::Index) i];
            p.sendValueChangedMessageToListeners (p.getValue());
        }
    }
}
