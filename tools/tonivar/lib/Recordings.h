// The two recordings of a rendering: the music in the plug-in's tuning and in equal temperament,
// rendered side by side on two threads, streamed to their files and scaled by one common gain.
#pragma once

#include "Instrument.h"
#include "OutputFiles.h"

#include <functional>
#include <string>
#include <vector>

namespace tonivar
{
// Renders `events` twice (following the transmitter messages, and not) into staged 24-bit WAV
// files at `tunedPath` and `equalPath`, both peaking at -1 dB full scale together (or raised by
// at most 8 times), and appends them to `staged` for committing. False with a one-line reason if a
// recording would not fit in a WAV file or cannot be written; nothing is staged then.
bool stageRecordings (const std::vector<MidiEvent>& events, const TempoMap& tempo, const InstrumentSettings& settings,
                      const std::string& tunedPath, const std::string& equalPath, std::vector<StagedFile>& staged,
                      std::string& error, const std::function<void (double fraction)>& progress = {});
} // namespace tonivar
