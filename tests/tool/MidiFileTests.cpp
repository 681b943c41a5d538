// The standard MIDI file reader and writer on small hand-made files.
#include "Limits.h"
#include "MidiFile.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tonivar;

namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes header (int format, int tracks, int division)
{
    return { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, (std::uint8_t) format, 0, (std::uint8_t) tracks,
             (std::uint8_t) (division >> 8), (std::uint8_t) division };
}

Bytes track (const Bytes& body)
{
    const Bytes chunk { 'M', 'T', 'r', 'k', (std::uint8_t) (body.size() >> 24), (std::uint8_t) (body.size() >> 16),
                        (std::uint8_t) (body.size() >> 8), (std::uint8_t) body.size() };
    Bytes t (chunk.size() + body.size());
    std::copy (chunk.begin(), chunk.end(), t.begin());
    std::copy (body.begin(), body.end(), t.begin() + (std::ptrdiff_t) chunk.size());
    return t;
}

Bytes file (Bytes h, const std::vector<Bytes>& tracks)
{
    for (const auto& t : tracks)
        for (auto b : t)
            h.push_back (b);
    return h;
}

MidiFile read (const Bytes& data)
{
    MidiFile f;
    std::string error;
    EXPECT_TRUE (readMidiFile (data, f, error)) << error;
    return f;
}
} // namespace

TEST (MidiFileReading, RunningStatusSysexAndTempoChanges)
{
    // 480 ticks per quarter. A tempo of 500000 us (120 bpm), then at tick 960 a tempo of 1000000 us
    // (60 bpm). Running status carries the note-ons across a sysex message and a meta event.
    const auto data = file (header (0, 1, 480), { track ({
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,     // tempo 500000
        0x00, 0x90, 60, 100,                           // note-on C, status given
        0x83, 0x60, 64, 90,                            // +480: running status note-on E
        0x00, 0xF0, 0x03, 0x7E, 0x01, 0xF7,            // sysex
        0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // +480 = 960: tempo 1000000
        0x00, 67, 80,                                  // running status again, after sysex and meta
        0x83, 0x60, 0x80, 60, 0,                       // +480 = 1440: note-off
        0x00, 0xFF, 0x2F, 0x00 }) });

    const auto f = read (data);
    std::vector<std::pair<std::uint64_t, Bytes>> channel;
    for (const auto& e : f.events)
        if (! e.isMeta)
            channel.push_back ({ e.tick, e.bytes });
    const std::vector<std::pair<std::uint64_t, Bytes>> expected {
        { 0, { 0x90, 60, 100 } }, { 480, { 0x90, 64, 90 } }, { 480, { 0xF0, 0x7E, 0x01, 0xF7 } },
        { 960, { 0x90, 67, 80 } }, { 1440, { 0x80, 60, 0 } } };
    EXPECT_EQ (channel, expected);

    const struct { std::uint64_t tick; double seconds; } times[] = {
        { 0, 0.0 }, { 480, 0.5 }, { 960, 1.0 }, { 1440, 2.0 }, { 1200, 1.5 } };
    for (const auto& t : times)
    {
        SCOPED_TRACE (t.tick);
        EXPECT_DOUBLE_EQ (f.tempo.secondsAt (t.tick), t.seconds);
        EXPECT_EQ (f.tempo.tickAt (t.seconds), t.tick);
    }
}

TEST (MidiFileReading, FormatOneMergesByTickThenTrack)
{
    // Track 1 and track 2 both have events at tick 0 and 240; track 2's come after track 1's at
    // equal ticks, and an earlier tick of track 2 comes first.
    const auto data = file (header (1, 2, 96), {
        track ({ 0x00, 0x90, 60, 1, 0x81, 0x70, 0x90, 61, 1 }),           // ticks 0, 240
        track ({ 0x00, 0x91, 62, 1, 0x78, 0x91, 63, 1, 0x81, 0x00, 0x91, 64, 1 }) });   // 0, 120, 248
    const auto f = read (data);
    std::vector<int> order;
    for (const auto& e : f.events)
        order.push_back (e.bytes[1]);
    EXPECT_EQ (order, (std::vector<int> { 60, 62, 63, 61, 64 }));
    EXPECT_EQ (f.trackCount, 2);
}

TEST (MidiFileReading, BrokenFilesAreRejectedWithTheirReason)
{
    const auto good = file (header (0, 1, 480), { track ({ 0x00, 0x90, 60, 100, 0x10, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00 }) });
    const struct
    {
        const char* name;
        Bytes data;
        const char* reason;
    } cases[] = {
        { "not MIDI", { 'R', 'I', 'F', 'F', 0, 0, 0, 0 }, "not a standard MIDI file" },
        { "empty", {}, "not a standard MIDI file" },
        { "cut in the header", Bytes (good.begin(), good.begin() + 10), "truncated MIDI file header" },
        { "cut in the track", Bytes (good.begin(), good.end() - 6), "truncated MIDI file (track 1 ends early)" },
        { "missing track", file (header (1, 2, 480), { track ({ 0x00, 0xFF, 0x2F, 0x00 }) }), "truncated MIDI file (1 of 2 tracks)" },
        { "cut in an event", file (header (0, 1, 480), { track ({ 0x00, 0x90, 60 }) }), "truncated channel message" },
        { "data without status", file (header (0, 1, 480), { track ({ 0x00, 60, 100 }) }), "without a status" },
        { "format 2", file (header (2, 1, 480), { track ({ 0x00, 0xFF, 0x2F, 0x00 }) }), "format 2" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiFile f;
        std::string error;
        EXPECT_FALSE (readMidiFile (c.data, f, error));
        EXPECT_NE (error.find (c.reason), std::string::npos) << error;
    }
    MidiFile f;
    std::string error;
    EXPECT_TRUE (readMidiFile (good, f, error)) << error;
}

TEST (MidiFileWriting, WhatIsWrittenReadsBackTheSame)
{
    std::vector<MidiEvent> one { tempoEvent (0, 600000), channelEvent (0, 0x90, 60, 100), channelEvent (0, 0xC0, 5, 0) };
    MidiEvent sysex;
    sysex.tick = 200;
    sysex.bytes = { 0xF0, 0x43, 0x12, 0xF7 };
    one.push_back (sysex);
    one.push_back (channelEvent (70000, 0x80, 60, 0));   // a delta of three bytes
    std::vector<MidiEvent> two { metaEvent (0, 0x03, "Alto"), channelEvent (100, 0x91, 64, 90) };

    const auto f = read (writeMidiFile (1, 960, { one, two }));
    EXPECT_EQ (f.format, 1);
    EXPECT_EQ (f.division, 960);
    std::vector<std::pair<std::uint64_t, Bytes>> got;
    for (const auto& e : f.events)
        got.push_back ({ e.tick, e.bytes });
    const std::vector<std::pair<std::uint64_t, Bytes>> expected {
        { 0, { 0x09, 0x27, 0xC0 } }, { 0, { 0x90, 60, 100 } }, { 0, { 0xC0, 5 } }, { 0, { 'A', 'l', 't', 'o' } },
        { 100, { 0x91, 64, 90 } }, { 200, { 0xF0, 0x43, 0x12, 0xF7 } }, { 70000, { 0x80, 60, 0 } } };
    EXPECT_EQ (got, expected);
    EXPECT_DOUBLE_EQ (f.tempo.secondsAt (960), 0.6);
}

// A gap longer than a four-byte delta time (0x0FFFFFFF ticks) is bridged, so the file reads back
// with every event at its tick.
TEST (MidiFileWriting, LongGapsReadBackAtTheirTicks)
{
    const std::uint64_t gaps[] = { 0x0FFFFFFF, 0x10000000, 3ull * 0x0FFFFFFF + 7, 1ull << 40 };
    for (const auto gap : gaps)
    {
        SCOPED_TRACE (gap);
        const std::vector<MidiEvent> events { channelEvent (5, 0x90, 60, 100), channelEvent (5 + gap, 0x80, 60, 0),
                                              channelEvent (5 + gap + 1, 0x90, 62, 90) };
        const auto f = read (writeMidiFile (0, 480, { events }));
        std::vector<std::pair<std::uint64_t, Bytes>> got;
        for (const auto& e : f.events)
        {
            if (! e.isMeta)
                got.push_back ({ e.tick, e.bytes });
            else
                EXPECT_TRUE (e.metaType == 0x01 && e.bytes.empty());   // only the empty bridging events
        }
        const std::vector<std::pair<std::uint64_t, Bytes>> expected {
            { 5, { 0x90, 60, 100 } }, { 5 + gap, { 0x80, 60, 0 } }, { 6 + gap, { 0x90, 62, 90 } } };
        EXPECT_EQ (got, expected);
    }
}

// Files beyond the limits are refused right after reading, with the reason; a file with too many
// events is refused before more than the limit are read.
TEST (MidiFileLimits, TooLongOrTooLargeIsRefused)
{
    // Division 1 and the slowest tempo (16.8 s a tick): one maximal delta asks for 143 years.
    const auto endless = file (header (0, 1, 1), { track ({ 0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF,
                                                           0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00 }) });
    // Four events at 120 bpm: the last at 1 hour.
    const auto hour = file (header (0, 1, 480), { track ({ 0x00, 0x90, 60, 100, 0x00, 0x80, 60, 0, 0x00, 0x90, 62, 100,
                                                          0x81, 0xd2, 0xf8, 0x0, 0x80, 62, 0 }) });

    // A system-exclusive message of the given length (F0 ... F7) at the start of an hour's note.
    const auto longSysex = [] (std::size_t length)
    {
        Bytes events { 0x00, 0xF0 };
        const std::size_t data = length - 1;   // after F0, up to and including F7
        events.insert (events.end(), { (std::uint8_t) (0x80 | (data >> 14)), (std::uint8_t) (0x80 | ((data >> 7) & 0x7F)),
                                       (std::uint8_t) (data & 0x7F) });
        events.insert (events.end(), data - 1, 0x11);
        events.push_back (0xF7);
        events.insert (events.end(), { 0x00, 0x90, 60, 100, 0x81, 0xd2, 0xf8, 0x00, 0x80, 60, 0 });
        return file (header (0, 1, 480), { track (events) });
    };

    const struct
    {
        const char* name;
        Bytes data;
        Limits limits;
        const char* reason;   // empty: taken on
    } cases[] = {
        { "143 years", endless, Limits {}, "too long: its last event comes after 1251000 hours, more than the 24 the tool takes on" },
        { "an hour, at the limits", hour, Limits { 3600.0, 4 }, "" },
        { "an hour, a second too long", hour, Limits { 3599.0, 4 }, "too long" },
        { "one event too many", hour, Limits { 3600.0, 3 }, "too large: more than 3 events" },
        { "a system-exclusive message of 65,531 bytes", longSysex (65531), Limits {}, "a system-exclusive message of 65531 bytes" },
        { "one of 65,529 bytes", longSysex (65529), Limits {}, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiFile f;
        std::string error;
        const bool taken = readMidiFile (c.data, f, error, c.limits.maxEvents) && checkLimits (f, c.limits, error);
        EXPECT_EQ (taken, *c.reason == 0) << error;
        EXPECT_NE (error.find (c.reason), std::string::npos) << error;
        if (taken)
        {
            EXPECT_DOUBLE_EQ (lastEventSeconds (f), 3600.0);
        }
    }
}

TEST (MidiFileNames, NoteSixtyIsC3)
{
    const std::pair<int, const char*> names[] = { { 60, "C3" }, { 0, "C-2" }, { 69, "A3" }, { 61, "C#3" }, { 127, "G8" } };
    for (const auto& [note, name] : names)
        EXPECT_EQ (noteName (note), name) << note;
}
