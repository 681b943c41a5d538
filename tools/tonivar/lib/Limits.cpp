// The limits on the music the tool takes on.
#include "Limits.h"

#include <cstdio>

namespace tonivar
{
double lastEventSeconds (const MidiFile& file)
{
    return file.events.empty() ? 0.0 : file.tempo.secondsAt (file.events.back().tick);
}

bool checkLimits (const MidiFile& file, const Limits& limits, std::string& error)
{
    char text[160];
    if (file.events.size() > limits.maxEvents)
    {
        std::snprintf (text, sizeof text, "too large: more than %zu events (it has %zu)",
                       limits.maxEvents, file.events.size());
        error = text;
        return false;
    }
    const double seconds = lastEventSeconds (file);
    if (! (seconds <= limits.maxSeconds))
    {
        std::snprintf (text, sizeof text, "too long: its last event comes after %.0f hours, more than the %.0f the tool takes on",
                       seconds / 3600.0, limits.maxSeconds / 3600.0);
        error = text;
        return false;
    }
    // The framework's MIDI buffer steps over a message of 65,530 to 65,535 bytes by a size counted
    // in 16 bits and corrupts itself when it places another message after one.
    for (const auto& e : file.events)
    {
        if (e.isMeta || e.bytes.empty() || e.bytes[0] != 0xF0)
            continue;
        std::size_t stored = 1;   // what a block holds of it: up to the first F7
        while (stored < e.bytes.size() && e.bytes[stored++] != 0xF7) {}
        if (stored >= 65530 && stored <= 65535)
        {
            std::snprintf (text, sizeof text, "a system-exclusive message of %zu bytes, which no block can hold "
                           "(65,530 to 65,535 bytes)", stored);
            error = text;
            return false;
        }
    }
    return true;
}
} // namespace tonivar
