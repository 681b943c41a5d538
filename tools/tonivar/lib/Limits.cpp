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
    return true;
}
} // namespace tonivar
