// Writing output files whole or not at all, and the WAV format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tonivar
{
// Writes to a temporary file beside the target and renames it into place, so that a target is
// either the complete new file or untouched. On failure returns false and sets the reason.
bool writeFileAtomically (const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);

// A 24-bit PCM WAV file of interleaved samples (clipped to -1 ... 1).
std::vector<std::uint8_t> wavFile24 (const std::vector<float>& interleaved, int channels, int sampleRate);
} // namespace tonivar
