// Standard MIDI files: reading formats 0 and 1 into one time-ordered event list with its tempo
// map, and writing events back. Plain C++, no framework.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tonivar
{
struct MidiEvent
{
    std::uint64_t tick = 0;
    int track = 0;                    // the track it came from (merge order within a tick)
    std::vector<std::uint8_t> bytes;  // a complete message: status and data; sysex as F0 ... F7
    bool isMeta = false;              // then metaType and bytes hold the meta event's data only
    std::uint8_t metaType = 0;

    bool isChannelMessage() const { return ! isMeta && ! bytes.empty() && bytes[0] >= 0x80 && bytes[0] < 0xF0; }
    int status() const { return bytes.empty() ? 0 : bytes[0] & 0xF0; }
    int channel() const { return (bytes[0] & 0x0F) + 1; }   // 1 ... 16
    bool isNoteOn() const { return isChannelMessage() && status() == 0x90 && bytes.size() >= 3 && bytes[2] > 0; }
    bool isNoteOff() const
    {
        return isChannelMessage() && bytes.size() >= 3
            && (status() == 0x80 || (status() == 0x90 && bytes[2] == 0));
    }
    bool isTempo() const { return isMeta && metaType == 0x51 && bytes.size() == 3; }
};

// Ticks to seconds: the tempo changes of all tracks, and the time division.
class TempoMap
{
public:
    TempoMap() = default;
    TempoMap (int division, const std::vector<MidiEvent>& events);

    double secondsAt (std::uint64_t tick) const;
    std::uint64_t tickAt (double seconds) const;   // the nearest tick

private:
    struct Segment
    {
        std::uint64_t tick;
        double seconds;
        double secondsPerTick;
    };
    std::vector<Segment> segments { { 0, 0.0, 0.5 / 480.0 } };
};

struct MidiFile
{
    int format = 0;
    int division = 480;   // ticks per quarter note, or the raw SMPTE word (bit 15 set)
    int trackCount = 0;
    std::vector<MidiEvent> events;   // all tracks merged: by tick, then track, then order in track
    TempoMap tempo;
};

// Reads a file's bytes. On failure returns false and sets a one-line reason; a file with more than
// `maxEvents` events counts as a failure, found before more are read.
bool readMidiFile (const std::vector<std::uint8_t>& data, MidiFile& out, std::string& error,
                   std::size_t maxEvents = (std::size_t) -1);

// Writes a format 0 file (one track, in the given order, which must be by tick) or a format 1 file
// (one vector per track). Meta events are written as FF type length data; the end-of-track event
// is added. Gaps longer than a delta time can say are bridged by empty text events.
std::vector<std::uint8_t> writeMidiFile (int format, int division,
                                         const std::vector<std::vector<MidiEvent>>& tracks);

// Convenience constructors.
MidiEvent channelEvent (std::uint64_t tick, std::uint8_t status, std::uint8_t a, std::uint8_t b);
MidiEvent tempoEvent (std::uint64_t tick, int microsecondsPerQuarter);
MidiEvent metaEvent (std::uint64_t tick, std::uint8_t type, const std::string& text);

// Note 60 is C3: the octave numbering of the plug-in's note boxes.
std::string noteName (int note);
} // namespace tonivar
