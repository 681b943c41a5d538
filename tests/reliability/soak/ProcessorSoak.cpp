// A long run of the processor: millions of MIDI events, musical and random, in blocks as a host
// sends them, with host automation, transport stops, jumps and new preparations in between. After
// every block the engine's invariants are checked (one mode at a time, no count below 0, every
// stored value and result inside its range) and the block must not have allocated; the resident
// memory is compared at the end with what it was after the first blocks.
// Usage: tonivar_processor_soak [EVENTS] [SEED]   (10,000,000 events and seed 1 by default)
#include "PluginProcessor.h"
#include "../../support/TransportPlayHead.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Every allocation of the process goes through these; those on the processing thread while a
// block is processed are counted.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);

namespace
{
thread_local bool countingHere = false;
std::atomic<long> allocations { 0 };

void counted()
{
    if (countingHere)
        allocations.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

extern "C" void* malloc (size_t size)
{
    counted();
    return __libc_malloc (size);
}
extern "C" void* calloc (size_t n, size_t size)
{
    counted();
    return __libc_calloc (n, size);
}
extern "C" void* realloc (void* p, size_t size)
{
    counted();
    return __libc_realloc (p, size);
}
extern "C" void* memalign (size_t alignment, size_t size)
{
    counted();
    return __libc_memalign (alignment, size);
}
extern "C" void* aligned_alloc (size_t alignment, size_t size)
{
    counted();
    return __libc_memalign (alignment, size);
}
extern "C" int posix_memalign (void** out, size_t alignment, size_t size)
{
    counted();
    *out = __libc_memalign (alignment, size);
    return *out != nullptr ? 0 : 12;   // ENOMEM
}

namespace
{
void require (bool condition, const char* what, long block)
{
    if (condition)
        return;
    std::fprintf (stderr, "block %ld: %s\n", block, what);
    std::exit (1);
}

long residentKilobytes()
{
    long kb = 0;
    if (auto* status = std::fopen ("/proc/self/status", "r"))
    {
        char line[256];
        while (std::fgets (line, sizeof line, status) != nullptr)
            if (std::strncmp (line, "VmRSS:", 6) == 0)
                kb = std::atol (line + 6);
        std::fclose (status);
    }
    return kb;
}

// The clock the processor reads while the transport is stopped: the run's own, advanced with the
// blocks, so that a seed always gives the same run.
double clockMilliseconds = 0.0;
juce::uint32 readClock() { return (juce::uint32) (juce::int64) clockMilliseconds; }

bool inRange (int32_t value) { return value >= pitch::lowest && value <= pitch::highest; }

void requireInvariants (const ZulpAudioProcessor& p, long block)
{
    const auto& e = p.engine;
    require (e.melodicMode == 1 - e.harmonicMode, "melodicMode is 1 - harmonicMode", block);
    require (e.heldNoteCount >= 0, "the engine's count of held notes is never below 0", block);
    require (p.heldNotesTotal >= 0, "the processor's count of held notes is never below 0", block);
    require (inRange (e.currentValue) && inRange (e.pendingHarmonicValue), "the current values inside their range", block);
    for (int n = 0; n < 128; ++n)
    {
        require (e.noteOnCount[n] >= 0, "note-on counts never below 0", block);
        require (inRange (e.noteValue[n]) && inRange (e.harmonicValue[n]), "stored values inside their range", block);
    }
    for (int k = 0; k < 7; ++k)
        require (inRange (e.recentMelodicValue[k]) && inRange (e.recentHarmonicValue[k]),
                 "remembered values inside their range", block);
    for (const auto& channel : p.heldNotes)
        for (const auto held : channel)
            require (held >= 0, "held notes per key never below 0", block);
}

// The blocks: musical passages (chords, runs, releases, controllers, keyswitches, now and then
// system exclusive) alternating with random ones (any bytes at any positions, cut messages,
// long system exclusive), with settings, the transport and the preparation changed between them.
class Player
{
public:
    explicit Player (unsigned seed) : random (seed) {}

    int blockSize = 512;
    double rate = 48000.0;

    // Fills the buffer with the next block's events; returns how many.
    int next (juce::MidiBuffer& midi, long block)
    {
        midi.clear();
        const bool musical = (block / 2000) % 2 == 0;
        return musical ? musicalBlock (midi) : randomBlock (midi);
    }

    int below (int n) { return (int) (random() % (unsigned) n); }

private:
    std::mt19937 random;
    int held[16][128] {};
    int step = 0;

    void add (juce::MidiBuffer& midi, std::initializer_list<int> bytes, int position, int& count)
    {
        juce::uint8 data[3];
        int n = 0;
        for (const int b : bytes)
            data[n++] = (juce::uint8) b;
        midi.addEvent (data, n, position);
        ++count;
    }

    int musicalBlock (juce::MidiBuffer& midi)
    {
        static const int shapes[][4] { { 0, 4, 7, 12 }, { 0, 3, 7, 10 }, { 0, 4, 7, 11 }, { 0, 3, 6, 9 }, { 0, 5, 7, 14 } };
        int count = 0;
        const int last = blockSize - 1;
        ++step;
        // Releases of what sounds, now and then all of a channel.
        for (int ch = 0; ch < 4; ++ch)
            for (int note = 0; note < 128; ++note)
                while (held[ch][note] > 0 && below (6) == 0)
                {
                    add (midi, { 0x80 | ch, note, 64 }, below (blockSize), count);
                    --held[ch][note];
                }
        if (below (50) == 0)
        {
            const int ch = below (4);
            add (midi, { 0xb0 | ch, 123, 0 }, last, count);
            std::fill (std::begin (held[ch]), std::end (held[ch]), 0);
        }
        // A chord on one of four channels, a run note on another.
        if (step % 3 == 0)
        {
            const int ch = below (4), root = 36 + below (36);
            const auto& shape = shapes[below (5)];
            for (int k = 0; k < 2 + below (3); ++k)
                if (held[ch][root + shape[k]] < 8)
                {
                    add (midi, { 0x90 | ch, root + shape[k], 40 + below (80) }, below (8), count);
                    ++held[ch][root + shape[k]];
                }
        }
        if (below (2) == 0)
        {
            const int ch = 4 + below (2), note = 60 + below (30);
            add (midi, { 0x90 | ch, note, 90 }, below (blockSize), count);
            add (midi, { 0x80 | ch, note, 0 }, last, count);
        }
        if (below (8) == 0)
            add (midi, { 0xb0 | below (16), below (120), below (128) }, below (blockSize), count);
        if (below (8) == 0)
            add (midi, { 0xe0 | below (16), below (128), below (128) }, below (blockSize), count);
        if (below (40) == 0)   // a keyswitch: mode, reset or automatic switching
        {
            const int key = 90 + 2 * below (3);
            add (midi, { 0x90, key, 100 }, 0, count);
            add (midi, { 0x80, key, 0 }, last, count);
        }
        if (below (200) == 0)
        {
            std::vector<juce::uint8> sysex ((size_t) (2 + below (600)), 0x11);
            sysex.front() = 0xf0;
            sysex.back() = 0xf7;
            midi.addEvent (sysex.data(), (int) sysex.size(), below (blockSize));
            ++count;
        }
        return count;
    }

    int randomBlock (juce::MidiBuffer& midi)
    {
        int count = 0;
        for (int n = below (40); n > 0; --n)
        {
            const int position = below (10) == 0 ? below (3 * blockSize) - blockSize : below (blockSize);
            juce::uint8 bytes[8];
            for (auto& b : bytes)
                b = (juce::uint8) below (256);
            if (below (3) != 0)   // mostly notes, with any data bytes
                bytes[0] = (juce::uint8) ((below (2) ? 0x90 : 0x80) | below (16));
            midi.addEvent (bytes, 1 + below (3), position);
            ++count;
        }
        if (below (100) == 0)
        {
            std::vector<juce::uint8> sysex ((size_t) (2 + below (20000)), (juce::uint8) below (128));
            sysex.front() = 0xf0;
            sysex.back() = 0xf7;
            midi.addEvent (sysex.data(), (int) sysex.size(), below (blockSize));
            ++count;
        }
        return count;
    }
};
} // namespace

int main (int argc, char** argv)
{
    const long events = argc > 1 ? std::atol (argv[1]) : 10000000L;
    const unsigned seed = argc > 2 ? (unsigned) std::atol (argv[2]) : 1u;

    // The settings file goes to a folder of this run.
    char home[] = "/tmp/tonivar-soak-XXXXXX";
    if (mkdtemp (home) != nullptr)
        setenv ("HOME", home, 1);

    const juce::ScopedJuceInitialiser_GUI framework;
    auto processor = std::make_unique<ZulpAudioProcessor>();
    juce::MemoryBlock defaults;
    processor->getStateInformation (defaults);

    // The counter sees the allocations of this thread.
    countingHere = true;
    std::vector<int> probe (100);
    countingHere = false;
    require (allocations > 0 && probe.size() == 100, "allocations are counted", -1);
    Player player (seed);
    TransportPlayHead transport (true, 0.0);
    processor->useMillisecondClock (readClock);
    processor->setPlayHead (&transport);
    processor->prepareToPlay (player.rate, player.blockSize);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> audio (0, player.blockSize);
    std::vector<std::array<juce::uint8, 3>> input;
    long processed = 0, block = 0, blocksAllocating = 0, transmitterMessages = 0;
    long residentAfterWarmUp = 0, residentHighest = 0;
    constexpr long warmUpBlocks = 20000;   // both kinds of passage, all settings met once

    const auto started = juce::Time::getMillisecondCounterHiRes();
    for (; processed < events; ++block)
    {
        // Between blocks: host automation, the transport, now and then a new preparation.
        if (player.below (50) == 0)
        {
            auto& parameter = processor->parameters[(Param::Index) player.below (Param::count)];
            parameter.setValueNotifyingHost ((float) player.below (1001) / 1000.0f);
        }
        if (block % 3000 == 0)   // a project's settings restored: back to playing, tuning
            processor->setStateInformation (defaults.getData(), (int) defaults.getSize());
        else if (player.below (20000) == 0)   // an empty state: everything at the bottom of its range
            processor->setStateInformation (nullptr, 0);
        if (player.below (300) == 0)
            transport.playing = ! transport.playing;
        if (player.below (1000) == 0)
            transport.seconds = (double) player.below (600);   // a jump, mostly backwards
        if (player.below (5000) == 0)
        {
            static const int sizes[] { 64, 128, 256, 512, 1024 };
            static const double rates[] { 44100.0, 48000.0, 96000.0 };
            player.blockSize = sizes[player.below (5)];
            player.rate = rates[player.below (3)];
            processor->prepareToPlay (player.rate, player.blockSize);
        }
        const int size = player.below (10) == 0 ? player.below (player.blockSize + 1) : player.blockSize;
        processed += player.next (midi, block);
        audio.setSize (0, size, false, false, true);
        input.clear();
        for (const auto m : midi)
            if (m.numBytes == 3)
                input.push_back ({ m.data[0], m.data[1], m.data[2] });

        allocations = 0;
        countingHere = true;
        processor->processBlock (audio, midi);
        countingHere = false;
        transport.seconds += size / player.rate;
        clockMilliseconds += 1000.0 * size / player.rate;

        requireInvariants (*processor, block);
        // The transmitter messages the plug-in added (a random block may pass on look-alikes).
        const int transmitter = processor->parameters.rounded (Param::transmitternote);
        for (const auto m : midi)
            if (m.numBytes == 3 && (m.data[0] & 0xf0) == 0x90 && m.data[1] == transmitter
                && std::find (input.begin(), input.end(), std::array<juce::uint8, 3> { m.data[0], m.data[1], m.data[2] }) == input.end())
            {
                require (m.data[2] <= 127, "transmitter velocities inside 0 ... 127", block);
                ++transmitterMessages;
            }
        if (allocations > 0)
        {
            ++blocksAllocating;
            require (block < warmUpBlocks, "no allocation once the storage has grown to the largest block", block);
        }

        if (block == warmUpBlocks)
            residentAfterWarmUp = residentKilobytes();
        if (block % 100000 == 0)
            residentHighest = std::max (residentHighest, residentKilobytes());
    }
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    const long residentAtEnd = residentKilobytes();
    residentHighest = std::max (residentHighest, residentAtEnd);

    std::printf ("%ld events in %ld blocks, %.1f s (%.0f events/s), %ld transmitter note-ons\n",
                 processed, block, seconds, (double) processed / seconds, transmitterMessages);
    std::printf ("blocks that allocated: %ld, all within the first %ld\n", blocksAllocating, warmUpBlocks);
    std::printf ("resident memory: %ld kB after the first %ld blocks, %ld kB at most, %ld kB at the end\n",
                 residentAfterWarmUp, warmUpBlocks, residentHighest, residentAtEnd);

    processor.reset();
    juce::File (home).deleteRecursively();
    if (residentAfterWarmUp > 0 && residentHighest > residentAfterWarmUp + 1024)
    {
        std::fprintf (stderr, "resident memory grew by more than 1 MB after the first blocks\n");
        return 1;
    }
    return 0;
}
