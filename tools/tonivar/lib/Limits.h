// The largest music the tool takes on, checked right after a file is read, before any work.
#pragma once

#include "MidiFile.h"

#include <string>

namespace tonivar
{
struct Limits
{
    double maxSeconds = 24.0 * 60.0 * 60.0;   // a day of music
    std::size_t maxEvents = 10000000;          // events of all tracks, meta events included
};

// The time of the file's last event.
double lastEventSeconds (const MidiFile& file);

// False with a one-line reason if the file is longer or larger than the limits allow.
bool checkLimits (const MidiFile& file, const Limits& limits, std::string& error);
} // namespace tonivar
