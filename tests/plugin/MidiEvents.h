// MIDI events written the way they read in a MIDI monitor, to and from juce::MidiBuffer.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <ostream>
#include <vector>

// Compares equal only when both the sample offset and every byte match, so tests can compare whole
// Events vectors with EXPECT_EQ.
struct Event
{
    int position = 0;
    std::vector<juce::uint8> bytes;

    bool operator== (const Event& other) const { return position == other.position && bytes == other.bytes; }
};

// Prints an event in a failure message as its position and at most its first 8 bytes in two-digit
// hex; a longer message also shows its length, so a 200-byte-payload sysex prints 8 bytes and "...
// (202 bytes)".
inline std::ostream& operator<< (std::ostream& os, const Event& e)
{
    os << "@" << e.position << " [";
    for (size_t i = 0; i < e.bytes.size() && i < 8; ++i)
        os << (i ? " " : "") << juce::String::toHexString ((int) e.bytes[i]).paddedLeft ('0', 2);
    if (e.bytes.size() > 8)
        os << " ... (" << e.bytes.size() << " bytes)";
    return os << "]";
}

using Events = std::vector<Event>;

// Channel is 1-based and added to the status nibble, so channel 16 gives status 0x9f; nothing
// checks ranges, and the uint8 casts simply truncate out-of-range values.
inline Event noteOn (int position, int channel, int note, int velocity)
{
    return { position, { (juce::uint8) (0x90 + channel - 1), (juce::uint8) note, (juce::uint8) velocity } };
}
inline Event noteOff (int position, int channel, int note, int velocity = 64)
{
    return { position, { (juce::uint8) (0x80 + channel - 1), (juce::uint8) note, (juce::uint8) velocity } };
}
inline Event controller (int position, int channel, int number, int value)
{
    return { position, { (juce::uint8) (0xb0 + channel - 1), (juce::uint8) number, (juce::uint8) value } };
}
inline Event pitchBend (int position, int channel, int value14)
{
    // Splits a 14-bit value into its low 7 bits, then its high 7 bits; 8192 gives data bytes 0 and
    // 64.
    return { position, { (juce::uint8) (0xe0 + channel - 1), (juce::uint8) (value14 & 127), (juce::uint8) (value14 >> 7) } };
}
inline Event channelPressure (int position, int channel, int value)
{
    return { position, { (juce::uint8) (0xd0 + channel - 1), (juce::uint8) value } };
}
inline Event programChange (int position, int channel, int program)
{
    return { position, { (juce::uint8) (0xc0 + channel - 1), (juce::uint8) program } };
}
inline Event sysex (int position, int payloadBytes)
{
    Event e { position, { 0xf0 } };
    // The payload counts 0..127 and repeats, so no data byte has its top bit set; the whole
    // message is the payload plus 2 bytes.
    for (int i = 0; i < payloadBytes; ++i)
        e.bytes.push_back ((juce::uint8) (i % 128));
    e.bytes.push_back (0xf7);
    return e;
}

// The transmitter message: the value, then the same note-on with velocity 0.
inline void appendTransmitter (Events& out, int position, int channel, int note, int value)
{
    out.push_back (noteOn (position, channel, note, value));
    out.push_back (noteOn (position, channel, note, 0));
}
inline void appendBroadcast (Events& out, int position, int note, int value)
{
    for (int channel = 1; channel <= 16; ++channel)
        appendTransmitter (out, position, channel, note, value);
}

// Clears first so a reused buffer keeps nothing from the previous block, then adds events in list
// order at their own sample positions.
inline void fill (juce::MidiBuffer& buffer, const Events& events)
{
    buffer.clear();
    for (const auto& e : events)
        buffer.addEvent (e.bytes.data(), (int) e.bytes.size(), e.position);
}

inline Events read (const juce::MidiBuffer& buffer)
{
    Events out;
    // Copies each message's bytes out, so the result stays valid after the buffer is cleared or
    // refilled.
    for (const auto m : buffer)
        out.push_back ({ m.samplePosition, std::vector<juce::uint8> (m.data, m.data + m.numBytes) });
    return out;
}
