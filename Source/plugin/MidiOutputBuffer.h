// The block's output events, written in sample order in O(1) each into storage reserved before
// processing starts, and handed to the host's MIDI buffer without allocating.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

class MidiOutputBuffer
{
public:
    // VST3 carries at most 2048 events per block in each direction.
    static constexpr int maxEventsPerBlock = 2048;
    // juce::MidiBuffer's layout: a 32-bit sample position and a 16-bit size before each message.
    static constexpr int headerBytes = 6;
    static constexpr int shortEventBytes = headerBytes + 3;
    // What the storage is reserved for: every incoming event passed on with a transmitter message
    // behind it, a few broadcasts, and room for system-exclusive data.
    static constexpr int broadcastEvents = 32;
    static constexpr int reservedBytes = maxEventsPerBlock * 3 * shortEventBytes
                                         + 4 * broadcastEvents * shortEventBytes
                                         + 16 * 1024;

    // Message thread, before processing: reserves the storage (at least the given number of bytes).
    // Allocates.
    void reserve (int bytes = reservedBytes);

    // Audio thread.
    void clear() noexcept { events.data.clearQuick(); }

    // Appends one message at a sample position not before the last one appended. Stays within
    // the reserved storage for everything a block within the reserved size produces; beyond that
    // the storage grows rather than lose an event.
    void append (int samplePosition, const uint8_t* message, int numBytes);

    // The note-on pair that carries one value to the instruments on one channel (1..16).
    void transmitterMessage (int samplePosition, int channel, int note, int value);
    // The same on channels 1 to 16 in order.
    void broadcast (int samplePosition, int note, int value);

    // Replaces the host buffer's contents with the events appended since clear(), by copying.
    // Once after each reservation, a host buffer not known to hold at least as much storage as
    // the spare is given the spare reserved storage (its own goes to the spare): hosts keep one
    // buffer for all blocks, so the copy fits from then on, and a buffer that grew, for a large
    // output or for the host's own events, is never traded for a smaller one.
    void moveInto (juce::MidiBuffer& host);

    // Records how much storage the host's buffer is known to hold (at least its contents, for as
    // long as it stays where it is). moveInto does so itself; a block that leaves the host's
    // buffer untouched calls it.
    void noteHostBuffer (const juce::MidiBuffer& host) noexcept;

private:
    juce::MidiBuffer events;
    juce::MidiBuffer spare;
    int spareBytes = 0;   // the spare's reserved storage, until it is handed over (then 0)
    const juce::uint8* hostStorage = nullptr;   // where the host buffer's storage was last seen
    int hostStorageBytes = 0;                   // and how much it is known to hold
};
