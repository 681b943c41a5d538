// Whole-or-nothing file writing and the WAV format.
#include "OutputFiles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tonivar
{
bool writeFileAtomically (const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    const std::string temporary = path + ".part" + std::to_string ((long) getpid());
    std::FILE* f = std::fopen (temporary.c_str(), "wb");
    if (f == nullptr)
    {
        error = "cannot write " + path + ": " + std::strerror (errno);
        return false;
    }
    const bool written = std::fwrite (bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose (f) == 0;
    if (! written || ! closed || std::rename (temporary.c_str(), path.c_str()) != 0)
    {
        error = "cannot write " + path + ": " + std::strerror (errno);
        std::remove (temporary.c_str());
        return false;
    }
    return true;
}

namespace
{
void put (std::vector<std::uint8_t>& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back ((std::uint8_t) (v >> (8 * i)));
}
} // namespace

std::vector<std::uint8_t> wavFile24 (const std::vector<float>& interleaved, int channels, int sampleRate)
{
    const auto dataBytes = (std::uint32_t) (interleaved.size() * 3);
    std::vector<std::uint8_t> out;
    out.reserve (44 + dataBytes);
    out.insert (out.end(), { 'R', 'I', 'F', 'F' });
    put (out, 36 + dataBytes, 4);
    out.insert (out.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    put (out, 16, 4);
    put (out, 1, 2);   // PCM
    put (out, (std::uint32_t) channels, 2);
    put (out, (std::uint32_t) sampleRate, 4);
    put (out, (std::uint32_t) (sampleRate * channels * 3), 4);
    put (out, (std::uint32_t) (channels * 3), 2);
    put (out, 24, 2);
    out.insert (out.end(), { 'd', 'a', 't', 'a' });
    put (out, dataBytes, 4);
    for (float s : interleaved)
    {
        const double clipped = std::clamp ((double) s, -1.0, 1.0);
        const auto v = (std::int32_t) std::lround (clipped * 8388607.0);
        put (out, (std::uint32_t) v, 3);
    }
    return out;
}
} // namespace tonivar
