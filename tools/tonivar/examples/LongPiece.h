// A long orchestral piece for measuring the tool: 25 minutes, 16 channels, about 23,000 notes.
#pragma once

#include <cstdint>
#include <vector>

namespace tonivar
{
// Chords of a four-bar progression in four sections of four parts each (one part a channel),
// a chord every 1.04 s, each note held 0.9 s; a standard MIDI file of format 1.
std::vector<std::uint8_t> longPiece();
} // namespace tonivar
