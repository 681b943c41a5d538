// Tells the host, away from the audio thread, of the parameter values that the block processing
// writes back (the modes, the bypass switch, the out-of-range indicator).
#pragma once

#include "ParameterTable.h"

#include <array>
#include <atomic>
#include <memory>

class AnnouncingThread;

// The audio thread sets a parameter's value and marks it here; one thread shared by every
// instance in the process sends each marked parameter's value to its listeners (the host among
// them) within about 10 ms. Announcing on the audio thread itself would take the parameter's
// listener lock, which the message thread holds for as long as the host takes to handle a change
// made in the editor.
class ParameterAnnouncer
{
public:
    explicit ParameterAnnouncer (const ParameterSet& parameters);
    ~ParameterAnnouncer();

    // Audio thread: the parameter's value has changed. Lock-free.
    void mark (Param::Index i) noexcept { marked[(size_t) i].store (true, std::memory_order_release); }

    // Announcing starts when the host prepares the plug-in and stops when it releases it; stopping
    // waits for an announcement in progress and then announces what is still marked on the
    // calling thread, so the host's listeners are never called after processing has ended.
    void start();
    void stop();

    // Sends the current value of every marked parameter to its listeners and clears the marks.
    void announceMarked();

private:
    const ParameterSet& parameters;
    std::array<std::atomic<bool>, Param::count> marked {};
    std::shared_ptr<AnnouncingThread> thread;
};
