// Once prepared, processBlock (and the host's bypassed path) allocates no memory and takes no
// lock, for blocks as full as a VST3 host can make them, also when a keyswitch or automatic
// switching changes a mode that is written back to its parameter. Every allocation and mutex lock
// of this test program is counted, only on the thread and during the calls measured.
#include "../support/CountedAllocations.h"
#include "BlockTestSupport.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>

namespace
{
std::atomic<int> locks { 0 };

struct Measured
{
    Measured() { allocations = 0; locks = 0; measuring = true; }
    ~Measured() { measuring = false; }
};
} // namespace

extern "C"
{
int pthread_mutex_lock (pthread_mutex_t* m)
{
    using Lock = int (*) (pthread_mutex_t*);
    static const auto next = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    if (measuring)
        ++locks;
    return next (m);
}
}

TEST (BlockRealTime, NoAllocationOrLockForTheFullestBlocks)
{
    using Settings = std::vector<std::pair<Param::Index, float>>;
    struct Block
    {
        const char* name;
        Settings set;
        Events in;
        int outputEvents = -1;   // where the count is plain
        bool bypassed = false;   // by the host
    };
    const auto full = denseBlock (MidiOutputBuffer::maxEventsPerBlock, false);
    const auto mixed = denseBlock (MidiOutputBuffer::maxEventsPerBlock, true);
    Events allNotesOff;
    for (int channel = 1; channel <= 16; ++channel)
        allNotesOff.push_back (controller (channel, channel, 123, 0));
    const Events keyswitches { noteOn (0, 1, 90, 100), noteOn (1, 1, 94, 100), noteOn (2, 1, 90, 100),
                               noteOn (3, 1, 60, 90), noteOn (3, 1, 64, 90), noteOn (3, 1, 67, 90) };

    const Block blocks[] {
        { "2048 note-ons, the first events after construction", { { Param::automodeactive, 0 } }, full, 64 + 2 * 2048 },
        { "their 2048 note-offs", {}, releasesOf (full), 0 },
        { "2048 note-ons again", {}, full, 2 * 2048 },
        { "their note-offs while the host bypasses the plug-in", {}, releasesOf (full), 2048, true },
        { "2048 note-ons once more", {}, full, 2 * 2048 },
        { "All Notes Off on every channel instead of their note-offs", {}, allNotesOff, 16 },
        { "2048 note-ons with pass-through", { { Param::midibypassonoff, 0 } }, full, 3 * 2048 },
        { "2048 notes, controllers, pitch bends and system exclusive", {}, mixed },
        { "stretch changes and the neutral broadcast", { { Param::stretchvalue, 4 }, { Param::stretchactive, 1 },
                                                         { Param::onoff_switch, 0 } }, mixed },
        { "an empty block", {}, {} },
        { "keyswitches written back", { { Param::onoff_switch, 1 } }, keyswitches },
        { "automatic mode switching on chords", { { Param::automodeactive, 1 } }, mixed },
    };

    // The host's buffer is first handed over just big enough for its own events, then reused.
    PreparedProcessor p;
    for (const auto& block : blocks)
    {
        SCOPED_TRACE (block.name);
        for (const auto& [parameter, value] : block.set)
            p.set (parameter, value);
        fill (p.midi, block.in);

        {
            const Measured measured;
            if (block.bypassed)
                p.processor.processBlockBypassed (p.audio, p.midi);
            else
                p.processor.processBlock (p.audio, p.midi);
        }
        EXPECT_EQ (allocations.load(), 0);
        EXPECT_EQ (locks.load(), 0);
        if (block.outputEvents >= 0)
            EXPECT_EQ (p.midi.getNumEvents(), block.outputEvents);
    }
}

namespace
{
// Blocks larger than the reserved storage: 2048 notes, each passed on with its transmitter pair, and
// a long system-exclusive message.
Events largeBlock()
{
    auto events = denseBlock (MidiOutputBuffer::maxEventsPerBlock - 1, false);
    events.push_back (sysex (testBlock - 1, 60000));
    return events;
}

// The allocations of one processed block of the given events.
int allocationsIn (PreparedProcessor& p, const Events& in)
{
    fill (p.midi, in);
    const Measured measured;
    p.processor.processBlock (p.audio, p.midi);
    return allocations.load();
}
} // namespace

// Such an output grows the host's buffer in the block; blocks as large after it allocate nothing,
// also when the plug-in was prepared again in between and its spare storage, smaller than the
// grown buffer, waits to be handed over.
TEST (BlockRealTime, HostBufferGrownForALargeOutputKeepsItsSize)
{
    const auto large = largeBlock();
    auto releases = releasesOf (large);
    releases.push_back (sysex (testBlock - 1, 60000));

    PreparedProcessor p;
    p.set (Param::midibypassonoff, 0);   // the notes are passed on too
    p.run ({ noteOn (0, 1, 60, 100) });   // the host's buffer now holds the reserved storage
    p.processor.prepareToPlay (testRate, testBlock);

    EXPECT_GT (allocationsIn (p, large), 0);   // beyond the reserved storage
    EXPECT_EQ (allocationsIn (p, releases), 0);
    EXPECT_EQ (allocationsIn (p, large), 0);
}

// A host buffer the host itself grew, for its own events in a bypassed block after the plug-in was
// prepared again, is not traded for the smaller spare storage in the blocks after it.
TEST (BlockRealTime, HostBufferGrownByTheHostKeepsItsSize)
{
    PreparedProcessor p;
    p.set (Param::midibypassonoff, 0);
    p.run (largeBlock());   // the plug-in's own storage grows to what such a block needs
    p.processor.prepareToPlay (testRate, testBlock);
    fill (p.midi, { sysex (0, 60000), sysex (1, 60000), sysex (2, 60000) });
    p.processor.processBlockBypassed (p.audio, p.midi);

    EXPECT_EQ (allocationsIn (p, { noteOn (0, 1, 60, 100) }), 0);
    EXPECT_EQ (allocationsIn (p, largeBlock()), 0);
}
