// In-order output events in reserved storage.
#include "MidiOutputBuffer.h"

#include <cstring>

void MidiOutputBuffer::reserve (int bytes)
{
    events.ensureSize ((size_t) bytes);
    spare.ensureSize ((size_t) bytes);
    spareBytes = bytes;
}

void MidiOutputBuffer::append (int samplePosition, const uint8_t* message, int numBytes)
{
    // A message the buffer format cannot hold is one juce::MidiBuffer would refuse as well.
    if (numBytes <= 0 || numBytes > 0xffff)
        return;

    auto& data = events.data;
    const int start = data.size();
    data.resize (start + headerBytes + numBytes);

    auto* d = data.getRawDataPointer() + start;
    juce::writeUnaligned<juce::int32> (d, samplePosition);
    juce::writeUnaligned<juce::uint16> (d + 4, (juce::uint16) numBytes);
    std::memcpy (d + headerBytes, message, (size_t) numBytes);
}

void MidiOutputBuffer::transmitterMessage (int samplePosition, int channel, int note, int value)
{
    const auto status = (uint8_t) (0x90 + (channel - 1));
    const uint8_t withValue[] { status, (uint8_t) note, (uint8_t) value };
    const uint8_t closing[] { status, (uint8_t) note, 0 };
    append (samplePosition, withValue, 3);
    append (samplePosition, closing, 3);
}

void MidiOutputBuffer::broadcast (int samplePosition, int note, int value)
{
    for (int channel = 1; channel <= 16; ++channel)
        transmitterMessage (samplePosition, channel, note, value);
}

void MidiOutputBuffer::noteHostBuffer (const juce::MidiBuffer& host) noexcept
{
    // Storage only grows while it stays where it is, and holds at least what was in it.
    const auto* storage = host.data.getRawDataPointer();
    const int bytes = host.data.size();
    if (storage == hostStorage)
    {
        hostStorageBytes = juce::jmax (hostStorageBytes, bytes);
    }
    else
    {
        hostStorage = storage;
        hostStorageBytes = bytes;
    }
}

void MidiOutputBuffer::moveInto (juce::MidiBuffer& host)
{
    const int size = events.data.size();

    // Once after each reservation, a host buffer not known to hold as much as the spare reserved
    // storage is given that storage; its own goes to the spare.
    noteHostBuffer (host);
    if (hostStorageBytes < spareBytes)
    {
        host.swapWith (spare);
        spareBytes = 0;
    }

    host.data.clearQuick();
    host.data.addArray (events.data.getRawDataPointer(), size);
    noteHostBuffer (host);
}
