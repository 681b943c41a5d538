// Standard MIDI file reading and writing.
#include "MidiFile.h"

#include <algorithm>
#include <cmath>

namespace tonivar
{
namespace
{
// A bounds-checked cursor over a byte range. byte, bigEndian and take either succeed or move
// nothing; variableLength may consume bytes before it fails; skip stops at the end.
class Reader
{
public:
    Reader (const std::uint8_t* begin, std::size_t size) : p (begin), end (begin + size) {}

    std::size_t left() const { return (std::size_t) (end - p); }
    bool atEnd() const { return p >= end; }
    const std::uint8_t* position() const { return p; }

    bool byte (std::uint8_t& v)
    {
        if (p >= end)
            return false;
        v = *p++;
        return true;
    }
    bool peek (std::uint8_t& v) const
    {
        if (p >= end)
            return false;
        v = *p;
        return true;
    }
    // Example: bytes 00 00 01 E0 read as 4 give 480.
    bool bigEndian (int bytes, std::uint32_t& v)
    {
        if (left() < (std::size_t) bytes)
            return false;
        v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | *p++;
        return true;
    }
    // A variable-length quantity: at most four bytes, seven bits each.
    bool variableLength (std::uint32_t& v)
    {
        v = 0;
        for (int i = 0; i < 4; ++i)
        {
            std::uint8_t b;
            if (! byte (b))
                return false;
            // Example: bytes 83 60 give (3 << 7) | 0x60 = 480. A fifth byte would be needed past
            // 0x0FFFFFFF, so a continuation bit on the fourth byte fails.
            v = (v << 7) | (b & 0x7F);
            if ((b & 0x80) == 0)
                return true;
        }
        return false;
    }
    bool take (std::size_t n, std::vector<std::uint8_t>& into)
    {
        if (left() < n)
            return false;
        into.insert (into.end(), p, p + n);
        p += n;
        return true;
    }
    void skip (std::size_t n) { p += std::min (n, left()); }

private:
    const std::uint8_t* p;
    const std::uint8_t* end;
};

// Program change (Cx) and channel pressure (Dx) carry one data byte; every other channel status
// carries two.
int dataBytesFor (std::uint8_t status)
{
    switch (status & 0xF0)
    {
        case 0xC0:
        case 0xD0: return 1;
        default: return 2;
    }
}

// Parses one track chunk and appends its events to the vector shared by all tracks, turning delta
// times into absolute ticks and keeping running status.
bool readTrack (Reader& r, int track, std::vector<MidiEvent>& events, std::size_t maxEvents, std::string& error)
{
    std::uint64_t tick = 0;
    // 0 means no status seen yet. Only channel status bytes set it; meta and system-exclusive
    // events leave it as it was.
    std::uint8_t running = 0;
    const auto fail = [&] (const char* what) {
        error = std::string (what) + " in track " + std::to_string (track + 1);
        return false;
    };

    while (! r.atEnd())
    {
        std::uint32_t delta;
        if (! r.variableLength (delta))
            return fail ("truncated event time");
        tick += delta;

        std::uint8_t first;
        if (! r.peek (first))
            return fail ("truncated event");

        // The count covers every track read so far. The check fires once the vector already holds
        // more than maxEvents, and readMidiFile tells this failure apart by the same comparison.
        if (events.size() > maxEvents)
        {
            error = "more than " + std::to_string (maxEvents) + " events";
            return false;
        }
        MidiEvent e;
        e.tick = tick;
        e.track = track;

        // Meta event: FF, type, length, data; only the data goes into bytes.
        if (first == 0xFF)
        {
            r.skip (1);
            std::uint32_t length;
            if (! r.byte (e.metaType) || ! r.variableLength (length) || ! r.take (length, e.bytes))
                return fail ("truncated meta event");
            e.isMeta = true;
            // Stops this track; the caller moves past the whole chunk anyway, so trailing bytes do
            // no harm.
            if (e.metaType == 0x2F)
                return true;   // end of track: whatever follows in the chunk is ignored
            events.push_back (std::move (e));
            continue;
        }

        if (first == 0xF0 || first == 0xF7)
        {
            // System exclusive: F0 length data (the data ends with F7), or an F7 escape whose data
            // is sent as it is.
            r.skip (1);
            std::uint32_t length;
            if (! r.variableLength (length))
                return fail ("truncated system exclusive message");
            // F0 is kept as the first byte, so writeMidiFile can tell a system-exclusive message
            // by it. F7 escape data is stored without a prefix.
            if (first == 0xF0)
                e.bytes.push_back (0xF0);
            if (! r.take (length, e.bytes))
                return fail ("truncated system exclusive message");
            // Only a zero-length F7 escape can be empty; it is dropped.
            if (! e.bytes.empty())
                events.push_back (std::move (e));
            continue;
        }

        std::uint8_t status = running;
        if (first & 0x80)
        {
            // FF, F0 and F7 were handled above, so any other byte above EF is a system status that
            // has no place in a file.
            if (first > 0xEF)
                return fail ("unexpected system message");
            r.skip (1);
            status = first;
            running = first;
        }
        else if (running == 0)
        {
            return fail ("data byte without a status (broken running status)");
        }

        e.bytes.push_back (status);
        for (int i = 0; i < dataBytesFor (status); ++i)
        {
            std::uint8_t d;
            if (! r.byte (d))
                return fail ("truncated channel message");
            if (d & 0x80)
                return fail ("status byte inside a channel message");
            e.bytes.push_back (d);
        }
        events.push_back (std::move (e));
    }
    return true;   // a track without an end-of-track event is accepted
}
} // namespace

TempoMap::TempoMap (int division, const std::vector<MidiEvent>& events)
{
    // SMPTE timing. Example: division 0xE728 has upper byte -25, so 25 frames a second, and 40
    // ticks a frame, so 1/1000 s a tick.
    if (division & 0x8000)
    {
        // SMPTE: frames per second (29 means 29.97) times ticks per frame, no tempo changes.
        const int fps = -(int) (std::int8_t) (division >> 8);
        const double frames = fps == 29 ? 29.97 : (double) fps;
        const int perFrame = division & 0xFF;
        // The max calls keep a zero frame rate or zero ticks per frame from producing an infinite
        // tick length.
        segments = { { 0, 0.0, 1.0 / (std::max (1.0, frames) * std::max (1, perFrame)) } };
        return;
    }

    const double ticksPerQuarter = std::max (1, division);
    // 0.5 s a quarter: at 480 ticks a quarter, 1/960 s a tick.
    segments = { { 0, 0.0, 0.5 / ticksPerQuarter } };   // 120 beats per minute until told otherwise
    for (const auto& e : events)
    {
        if (! e.isTempo())
            continue;
        // The 24-bit microseconds per quarter. Example: 500000 at 480 ticks a quarter is about
        // 1.04 ms a tick.
        const double microseconds = (e.bytes[0] << 16) | (e.bytes[1] << 8) | e.bytes[2];
        // At least 1 µs, so a tick never lasts zero seconds; tickAt divides by this.
        const double perTick = std::max (1.0, microseconds) * 1.0e-6 / ticksPerQuarter;
        auto& last = segments.back();
        // Events must come in tick order. A tempo at the tick where the last segment starts
        // replaces its rate, so a tempo at tick 0 overrides the default.
        if (e.tick == last.tick)
            last.secondsPerTick = perTick;
        else
            segments.push_back ({ e.tick, last.seconds + (double) (e.tick - last.tick) * last.secondsPerTick, perTick });
    }
}

// The first segment starts at tick 0, so the segment before the upper bound always exists.
// Example: with the default tempo at 480 ticks a quarter, tick 960 is 1.0 s.
double TempoMap::secondsAt (std::uint64_t tick) const
{
    auto it = std::upper_bound (segments.begin(), segments.end(), tick,
                                [] (std::uint64_t t, const Segment& s) { return t < s.tick; });
    const auto& s = *(it - 1);
    return s.seconds + (double) (tick - s.tick) * s.secondsPerTick;
}

// The inverse of secondsAt, rounded to the nearest tick.
std::uint64_t TempoMap::tickAt (double seconds) const
{
    if (seconds <= 0.0)
        return 0;
    auto it = std::upper_bound (segments.begin(), segments.end(), seconds,
                                [] (double t, const Segment& s) { return t < s.seconds; });
    const auto& s = *(it - 1);
    return s.tick + (std::uint64_t) std::llround ((seconds - s.seconds) / s.secondsPerTick);
}

// `out` is assigned only at the end, so on any failure it keeps its old contents.
bool readMidiFile (const std::vector<std::uint8_t>& data, MidiFile& out, std::string& error, std::size_t maxEvents)
{
    Reader r (data.data(), data.size());
    std::uint32_t magic = 0, length = 0, format = 0, tracks = 0, division = 0;
    if (! r.bigEndian (4, magic) || magic != 0x4D546864)   // "MThd"
    {
        error = "not a standard MIDI file (no MThd header)";
        return false;
    }
    // The order of the checks matters: length is known to be at least 6 before length - 6 is
    // taken. Header bytes beyond 6 are skipped.
    if (! r.bigEndian (4, length) || length < 6 || ! r.bigEndian (2, format) || ! r.bigEndian (2, tracks)
        || ! r.bigEndian (2, division) || r.left() < length - 6)
    {
        error = "truncated MIDI file header";
        return false;
    }
    r.skip (length - 6);

    if (format == 2)
    {
        error = "MIDI file format 2 (independent sequences) is not supported";
        return false;
    }
    if (format > 2)
    {
        error = "unknown MIDI file format " + std::to_string (format);
        return false;
    }
    if (division == 0)
    {
        error = "MIDI file with a time division of 0";
        return false;
    }

    MidiFile file;
    file.format = (int) format;
    file.division = (int) division;

    int found = 0;
    // Counts only MTrk chunks; if the data ends early the loop stops and the check after it
    // reports how many tracks were found.
    while (found < (int) tracks)
    {
        std::uint32_t chunk = 0, size = 0;
        if (r.atEnd())
            break;
        if (! r.bigEndian (4, chunk) || ! r.bigEndian (4, size))
        {
            error = "truncated MIDI file (chunk header)";
            return false;
        }
        if (r.left() < size)
        {
            error = "truncated MIDI file (track " + std::to_string (found + 1) + " ends early)";
            return false;
        }
        if (chunk != 0x4D54726B)   // not "MTrk": skip unknown chunks
        {
            r.skip (size);
            continue;
        }
        // A separate reader limited to the chunk, so a track cannot read past it; r then skips the
        // whole chunk, wherever the track stopped.
        Reader track (r.position(), size);
        if (! readTrack (track, found, file.events, maxEvents, error))
        {
            error = (file.events.size() > maxEvents ? "too large: " : "corrupt MIDI file: ") + error;
            return false;
        }
        r.skip (size);
        ++found;
    }
    if (found < (int) tracks)
    {
        error = "truncated MIDI file (" + std::to_string (found) + " of " + std::to_string (tracks) + " tracks)";
        return false;
    }

    // Tracks were read one after another, so a stable sort by tick keeps track order and the order
    // within each track at equal ticks.
    std::stable_sort (file.events.begin(), file.events.end(),
                      [] (const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
    file.trackCount = found;
    // Built from the merged events, so tempo events of any track count.
    file.tempo = TempoMap (file.division, file.events);
    out = std::move (file);
    return true;
}

namespace
{
// Groups of 7 bits are stored low first, with the continuation bit on all but the lowest, then
// written in reverse. Example: 480 is stored as 60 83 and written as 83 60.
void putVariableLength (std::vector<std::uint8_t>& out, std::uint32_t v)
{
    std::uint8_t buffer[5];
    int n = 0;
    buffer[n++] = v & 0x7F;
    while ((v >>= 7) != 0)
        buffer[n++] = (std::uint8_t) ((v & 0x7F) | 0x80);
    while (n > 0)
        out.push_back (buffer[--n]);
}

// The largest value four 7-bit bytes can hold.
constexpr std::uint32_t maxDelta = 0x0FFFFFFF;

void putBigEndian (std::vector<std::uint8_t>& out, std::uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back ((std::uint8_t) (v >> (8 * i)));
}
} // namespace

// Each track's events are written in the order given, their ticks taken as absolute. Every channel
// message is written with its status byte, without running status.
std::vector<std::uint8_t> writeMidiFile (int format, int division, const std::vector<std::vector<MidiEvent>>& tracks)
{
    std::vector<std::uint8_t> out { 'M', 'T', 'h', 'd' };
    putBigEndian (out, 6, 4);
    putBigEndian (out, (std::uint32_t) format, 2);
    putBigEndian (out, (std::uint32_t) tracks.size(), 2);
    putBigEndian (out, (std::uint32_t) division, 2);

    for (const auto& track : tracks)
    {
        std::vector<std::uint8_t> body;
        std::uint64_t last = 0;
        for (const auto& e : track)
        {
            // A delta time has at most four bytes of seven bits: a longer gap is bridged by empty
            // text events, which every reader skips.
            auto delta = e.tick - std::min (last, e.tick);
            // Example: a gap of 2 * maxDelta + 5 ticks is written as two filler events, each
            // maxDelta ticks apart, then the event 5 ticks after the second one.
            for (; delta > maxDelta; delta -= maxDelta)
            {
                putVariableLength (body, maxDelta);
                body.insert (body.end(), { 0xFF, 0x01, 0x00 });
            }
            putVariableLength (body, (std::uint32_t) delta);
            last = std::max (last, e.tick);
            if (e.isMeta)
            {
                body.push_back (0xFF);
                body.push_back (e.metaType);
                putVariableLength (body, (std::uint32_t) e.bytes.size());
                body.insert (body.end(), e.bytes.begin(), e.bytes.end());
            }
            else if (! e.bytes.empty() && e.bytes[0] == 0xF0)
            {
                body.push_back (0xF0);
                // The length counts everything after F0, the closing F7 included.
                putVariableLength (body, (std::uint32_t) e.bytes.size() - 1);
                body.insert (body.end(), e.bytes.begin() + 1, e.bytes.end());
            }
            else
            {
                body.insert (body.end(), e.bytes.begin(), e.bytes.end());
            }
        }
        // Every track ends with an end-of-track event at delta 0.
        body.insert (body.end(), { 0x00, 0xFF, 0x2F, 0x00 });

        out.insert (out.end(), { 'M', 'T', 'r', 'k' });
        // The chunk length is written only once the body has been built.
        putBigEndian (out, (std::uint32_t) body.size(), 4);
        out.insert (out.end(), body.begin(), body.end());
    }
    return out;
}

MidiEvent channelEvent (std::uint64_t tick, std::uint8_t status, std::uint8_t a, std::uint8_t b)
{
    MidiEvent e;
    e.tick = tick;
    e.bytes = { status, a };
    // For one-data-byte statuses b is dropped: a program change yields two bytes.
    if (dataBytesFor (status) == 2)
        e.bytes.push_back (b);
    return e;
}

MidiEvent tempoEvent (std::uint64_t tick, int microsecondsPerQuarter)
{
    MidiEvent e;
    e.tick = tick;
    e.isMeta = true;
    e.metaType = 0x51;
    // 24 bits, big-endian: 500000 is 0x07A120, written as 07 A1 20.
    e.bytes = { (std::uint8_t) (microsecondsPerQuarter >> 16), (std::uint8_t) (microsecondsPerQuarter >> 8),
                (std::uint8_t) microsecondsPerQuarter };
    return e;
}

MidiEvent metaEvent (std::uint64_t tick, std::uint8_t type, const std::string& text)
{
    MidiEvent e;
    e.tick = tick;
    e.isMeta = true;
    e.metaType = type;
    e.bytes.assign (text.begin(), text.end());
    return e;
}

std::string noteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    if (note < 0 || note > 127)
        return "?";
    // Octaves are counted so that note 60 is "C3" and note 69 is "A3"; notes outside 0 to 127 give
    // "?".
    return names[note % 12] + std::to_string (note / 12 - 2);
}
} // namespace tonivar
