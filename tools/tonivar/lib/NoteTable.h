// The per-note table: what the plug-in told the instruments about every note-on, and a summary.
#pragma once

#include "Render.h"

#include <string>

namespace tonivar
{
// The settings that explain a note without a tuning message.
struct TuningContext
{
    bool pluginOn = true;
    int lowKey[16] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    int highKey[16] = { 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127 };
    std::vector<int> keyswitchNotes;   // the enabled ones

    bool isKeyswitch (int note) const;
    bool inRange (int channel, int note) const;
};

// What the table says about one note: a deviation in cents, or why there is none.
struct NoteVerdict
{
    enum Kind { cents, keyswitch, off, outOfRange, notSent } kind = notSent;
    int value = 0;   // the cents, for kind cents
    std::string text() const;
};
NoteVerdict verdictFor (const NoteResult& note, const TuningContext& context);

struct Summary
{
    int notes = 0;
    int tuned = 0;          // with a deviation from a transmitter message
    int modeSwitches = 0;   // changes of mode from one note to the next
    int lowest = 0, highest = 0;   // deviations in cents, over the tuned notes
    double mean = 0.0, deviation = 0.0;
};
Summary summarise (const std::vector<NoteResult>& notes, const TuningContext& context);

std::string formatTable (const std::vector<NoteResult>& notes, const TuningContext& context);
std::string formatSummary (const Summary& s);
} // namespace tonivar
