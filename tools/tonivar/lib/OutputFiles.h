// Writing output files whole or not at all, and the WAV format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tonivar
{
// An output file being written: a new temporary file with an unpredictable name in the target's
// folder (created exclusively, so no existing file or symbolic link is ever opened), renamed over
// the target by commit() after its contents have reached the disk. Destroyed without a commit,
// the temporary file is removed and the target stays as it was.
class StagedFile
{
public:
    StagedFile() = default;
    StagedFile (StagedFile&& other) noexcept;
    StagedFile& operator= (StagedFile&& other) noexcept;
    StagedFile (const StagedFile&) = delete;
    StagedFile& operator= (const StagedFile&) = delete;
    ~StagedFile();

    // Creates the temporary file beside `target`; false with a reason if that is impossible.
    bool open (const std::string& target, std::string& error);

    bool write (const void* data, std::size_t size, std::string& error);
    bool writeAt (std::uint64_t offset, const void* data, std::size_t size, std::string& error);
    bool readAt (std::uint64_t offset, void* data, std::size_t size, std::string& error);
    bool truncate (std::uint64_t size, std::string& error);

    // Flushes the contents to the disk and closes the file; then commit() only renames.
    bool finish (std::string& error);
    bool commit (std::string& error);
    void discard();

    const std::string& target() const { return targetPath; }

private:
    bool failed (const char* what, std::string& error);

    std::string targetPath, temporaryPath;
    int fd = -1;
    bool finished = false;
};

// A whole file written to its staged copy and flushed, ready for commitAll().
bool stageFile (const std::string& path, const std::vector<std::uint8_t>& bytes, StagedFile& staged, std::string& error);

// Renames staged files into place in order, once every one of them has been written and flushed,
// so that a failure while writing any of them leaves every target as it was.
bool commitAll (std::vector<StagedFile>& files, std::string& error);

// One file, whole or not at all.
bool writeFileAtomically (const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);

// The WAV format's sizes are 32-bit: at most this many bytes of samples fit in one file.
constexpr std::uint64_t maxWavDataBytes = 0xFFFFFFFFull - 36;
bool wavFits (std::uint64_t frames, int channels);

// A 24-bit PCM WAV file of interleaved samples (clipped to -1 ... 1).
std::vector<std::uint8_t> wavFile24 (const std::vector<float>& interleaved, int channels, int sampleRate);

// A 24-bit WAV file written as the rendering goes, with memory that does not grow with its length:
// the samples go to the staged file as floats first, their peak is noted, and finish() scales them
// by one gain and turns them into 24-bit samples in place.
class WavStream
{
public:
    WavStream (int channels, int sampleRate);

    bool open (const std::string& target, std::string& error);
    bool append (const float* interleaved, std::size_t frames, std::string& error);
    float peak() const { return peakMagnitude; }
    bool finish (float gain, std::string& error);

    StagedFile& file() { return staged; }
    std::uint64_t frames() const { return frameCount; }

private:
    int channels, sampleRate;
    StagedFile staged;
    std::uint64_t frameCount = 0;
    float peakMagnitude = 0.0f;
};
} // namespace tonivar
