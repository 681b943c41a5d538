// Reads arbitrary bytes as a standard MIDI file with the command-line tool's reader and checks what
// it gives back: events ordered by time, tracks counted, times that grow with the ticks, and a file
// that the tool writes from what it read reads back as the same events (with the empty text events
// that bridge a gap longer than a delta time can say).
#include "Limits.h"
#include "MidiFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
void require (bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf (stderr, "check failed: %s\n", what);
    std::abort();
}

// A message the writer writes back byte for byte: a complete channel message or a system-exclusive
// message (an F7 escape holds raw bytes that need not form one).
bool writesBack (const tonivar::MidiEvent& e)
{
    if (e.isMeta)
        return true;
    if (e.bytes[0] == 0xF0)
        return true;
    if (! e.isChannelMessage())
        return false;
    const int kind = e.bytes[0] & 0xF0;
    const size_t expected = kind == 0xC0 || kind == 0xD0 ? 2 : 3;
    if (e.bytes.size() != expected)
        return false;
    for (size_t i = 1; i < e.bytes.size(); ++i)
        if (e.bytes[i] & 0x80)
            return false;
    return true;
}

bool sameEvent (const tonivar::MidiEvent& a, const tonivar::MidiEvent& b)
{
    return a.tick == b.tick && a.track == b.track && a.bytes == b.bytes && a.isMeta == b.isMeta
        && (! a.isMeta || a.metaType == b.metaType);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::vector<std::uint8_t> bytes (data, data + size);
    tonivar::MidiFile file;
    std::string error;
    constexpr std::size_t maxEvents = 1000;   // reachable within the fuzzer's input sizes
    if (! tonivar::readMidiFile (bytes, file, error, maxEvents))
    {
        require (! error.empty(), "a refused file has a reason");
        return 0;
    }

    require (file.events.size() <= maxEvents, "a file with more events than the limit is refused");
    bool allWriteBack = true;
    double lastSeconds = 0.0;
    for (size_t i = 0; i < file.events.size(); ++i)
    {
        const auto& e = file.events[i];
        require (! e.bytes.empty() || e.isMeta, "every message has its bytes");
        require (e.track >= 0 && e.track < file.trackCount, "every event belongs to a track");
        if (i > 0)
            require (file.events[i - 1].tick <= e.tick, "events ordered by tick");
        const double seconds = file.tempo.secondsAt (e.tick);
        require (std::isfinite (seconds) && seconds >= lastSeconds, "times grow with the ticks");
        lastSeconds = seconds;
        allWriteBack = allWriteBack && writesBack (e);
    }
    std::string limitError;
    tonivar::checkLimits (file, tonivar::Limits {}, limitError);

    if (! allWriteBack)
        return 0;

    std::vector<std::vector<tonivar::MidiEvent>> tracks ((size_t) file.trackCount);
    for (const auto& e : file.events)
        tracks[(size_t) e.track].push_back (e);
    tonivar::MidiFile again;
    require (tonivar::readMidiFile (tonivar::writeMidiFile (file.format, file.division, tracks), again, error),
             "a file written from what was read reads back");
    // Gaps longer than a delta time can say come back bridged by empty text events.
    size_t matched = 0;
    for (const auto& e : again.events)
    {
        if (matched < file.events.size() && sameEvent (e, file.events[matched]))
            ++matched;
        else
            require (e.isMeta && e.metaType == 0x01 && e.bytes.empty(), "every event reads back as it was");
    }
    require (matched == file.events.size(), "every event reads back");
    return 0;
}
