// The MPE file: the plug-in's output with its notes, as an MPE lower zone that any MPE synth, or
// any multitimbral synth, plays in tune.
#pragma once

#include "MidiFile.h"
#include "MpeConverter.h"

#include <string>
#include <vector>

namespace tonivar
{
struct MpeSharedNote
{
    std::uint64_t tick = 0;
    MpeSharing sharing;
    bool cut = false;   // the older note was ended to make room
};

struct MpeExport
{
    std::vector<MidiEvent> events;   // one track, by tick: the set-up at tick 0, then the music
    int memberChannels = 1;
    int mostNotesAtOnce = 0;
    std::vector<MpeSharedNote> shared;
};

// As many member channels as twice the most notes that sound at once (at most 15), so that a
// note ringing out after its note-off is rarely retuned by the next note on its channel.
int memberChannelsFor (int mostNotesAtOnce);

// Converts a stream (the plug-in's output with every note passed on, by tick) and adds the
// tempo map, time and key signatures and markers of `meta`. The enabled keyswitch notes keep
// 0 cents; a message of velocity 47 before any other note is a tuning of -16 cents.
MpeExport exportMpe (const std::vector<MidiEvent>& stream, const std::vector<MidiEvent>& meta, int transmitterNote,
                     const std::vector<int>& keyswitchNotes);

// Two lines on the zone, and one per note that had to share a member channel.
std::string formatMpeSummary (const MpeExport& mpe, const TempoMap& tempo);
} // namespace tonivar
