// The per-note table and its summary.
#include "NoteTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tonivar
{
// A linear search over the enabled keyswitch notes.
bool TuningContext::isKeyswitch (int note) const
{
    return std::find (keyswitchNotes.begin(), keyswitchNotes.end(), note) != keyswitchNotes.end();
}

bool TuningContext::inRange (int channel, int note) const
{
    // Channels outside 1 to 16 use the nearest end: channel 0 uses channel 1's range, and channel
    // 20 uses channel 16's.
    const int c = std::clamp (channel, 1, 16) - 1;
    return note >= lowKey[c] && note <= highKey[c];
}

std::string NoteVerdict::text() const
{
    switch (kind)
    {
        case cents:
        {
            char buffer[16];
            // Zero prints as "0" rather than "+0". Otherwise the sign is shown: 5 becomes "+5",
            // and -12 stays "-12".
            std::snprintf (buffer, sizeof buffer, value == 0 ? "0" : "%+d", value);
            return buffer;
        }
        case keyswitch: return "keyswitch";
        case off: return "none: off";
        case outOfRange: return "none: out of range";
        case notSent: break;
    }
    // Reached for notSent, and for any kind the switch does not name.
    return "none: not sent";
}

NoteVerdict verdictFor (const NoteResult& note, const TuningContext& context)
{
    // The order of the checks matters. A keyswitch wins even when a message was sent. Off and out
    // of range are only chosen when no message went out. Anything else stays notSent.
    NoteVerdict v;
    // An enabled keyswitch note is a command: its message (velocity 47) tunes nothing.
    if (context.isKeyswitch (note.note))
        v.kind = NoteVerdict::keyswitch;
    else if (note.wireVelocity >= 0)
    {
        v.kind = NoteVerdict::cents;
        // Velocity 63 is 0 cents: 47 gives -16, and 70 gives +7.
        v.value = note.wireVelocity - 63;
    }
    else if (! context.pluginOn)
        v.kind = NoteVerdict::off;
    else if (! context.inRange (note.channel, note.note))
        v.kind = NoteVerdict::outOfRange;
    return v;
}

Summary summarise (const std::vector<NoteResult>& notes, const TuningContext& context)
{
    Summary s;
    s.notes = (int) notes.size();
    double sum = 0.0, squares = 0.0;
    int previousMode = -1;
    for (const auto& n : notes)
    {
        // A mode below 0 is unknown and is skipped. Switches are counted between notes of known
        // mode, so the modes 0, -1, 1 give one switch.
        if (n.mode >= 0 && previousMode >= 0 && n.mode != previousMode)
            ++s.modeSwitches;
        if (n.mode >= 0)
            previousMode = n.mode;

        const auto v = verdictFor (n, context);
        if (v.kind != NoteVerdict::cents)
            continue;
        // The first tuned note sets both ends, because the default 0 would otherwise win the
        // comparison.
        s.lowest = s.tuned == 0 ? v.value : std::min (s.lowest, v.value);
        s.highest = s.tuned == 0 ? v.value : std::max (s.highest, v.value);
        ++s.tuned;
        sum += v.value;
        squares += (double) v.value * v.value;
    }
    if (s.tuned > 0)
    {
        s.mean = sum / s.tuned;
        // The population standard deviation, computed as the mean of the squares less the square
        // of the mean. The max with 0 keeps rounding from giving a tiny negative number. For -16
        // and +16 cents: the mean is 0, the mean square is 256, and the deviation is 16.
        s.deviation = std::sqrt (std::max (0.0, squares / s.tuned - s.mean * s.mean));
    }
    return s;
}

namespace
{
const char* modeText (int mode)
{
    return mode == 1 ? "melodic" : mode == 0 ? "harmonic" : "-";
}
} // namespace

std::string formatTable (const std::vector<NoteResult>& notes, const TuningContext& context)
{
    std::string out = "    time (s)  ch  note  vel  mode      sent  cents\n";
    char line[128];
    for (const auto& n : notes)
    {
        // "-" when no tuning message was sent for the note.
        const std::string sent = n.wireVelocity >= 0 ? std::to_string (n.wireVelocity) : "-";
        std::snprintf (line, sizeof line, "%12.3f  %2d  %-4s  %3d  %-8s  %4s  %s\n", n.seconds, n.channel,
                       noteName (n.note).c_str(), n.velocity, modeText (n.mode), sent.c_str(),
                       verdictFor (n, context).text().c_str());
        out += line;
    }
    return out;
}

std::string formatSummary (const Summary& s)
{
    char line[256];
    std::string out;
    std::snprintf (line, sizeof line, "notes: %d, tuned: %d, mode switches: %d\n", s.notes, s.tuned, s.modeSwitches);
    out += line;
    // When no note is tuned, the lowest, highest and mean values are left out, since they would
    // only be zeros.
    if (s.tuned > 0)
        std::snprintf (line, sizeof line, "deviation: %+d to %+d cents, mean %+.1f, standard deviation %.1f\n",
                       s.lowest, s.highest, s.mean, s.deviation);
    else
        std::snprintf (line, sizeof line, "deviation: no tuning messages\n");
    out += line;
    return out;
}
} // namespace tonivar
