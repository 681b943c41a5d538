// Whole-or-nothing file writing and the WAV format.
#include "OutputFiles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tonivar
{
namespace
{
// "a/b.wav" gives "a", "b.wav" gives ".", and "/b.wav" gives "/".
std::string folderOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr (0, slash);
}

std::string nameOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

// The permissions a newly created file gets from the user's umask (the temporary file is created
// private and opened up to these before it takes the target's place).
mode_t newFileMode()
{
    // The umask can only be read by setting it, so it is set to 0 and put straight back. The
    // result is cached on the first call: a umask of 022 gives 0644.
    static const mode_t mode = [] {
        const mode_t mask = umask (0);
        umask (mask);
        return (mode_t) (0666 & ~mask);
    }();
    return mode;
}

// Flushes the folder entry so that a completed rename is on the disk too. A folder that cannot be
// opened is passed over.
void syncFolder (const std::string& folder)
{
    const int d = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0)
    {
        ::fsync (d);
        ::close (d);
    }
}
} // namespace

// Moving in discards nothing of its own and takes over the other's temporary file.
StagedFile::StagedFile (StagedFile&& other) noexcept
{
    *this = std::move (other);
}

StagedFile& StagedFile::operator= (StagedFile&& other) noexcept
{
    if (this != &other)
    {
        // Any temporary file this object still holds is removed before the other's is taken over.
        discard();
        targetPath = std::move (other.targetPath);
        temporaryPath = std::move (other.temporaryPath);
        fd = other.fd;
        finished = other.finished;
        // The source gives up its descriptor and path, so its destructor neither closes nor
        // unlinks what now belongs to this object.
        other.fd = -1;
        other.temporaryPath.clear();
    }
    return *this;
}

StagedFile::~StagedFile()
{
    discard();
}

bool StagedFile::failed (const char* what, std::string& error)
{
    // errno is read before discard(), whose close and unlink could change it. Callers set errno to
    // 0 beforehand, so a failure without a system error gets no ": reason" suffix.
    error = "cannot write " + targetPath + ": " + what + (errno != 0 ? std::string (": ") + std::strerror (errno) : "");
    discard();
    return false;
}

bool StagedFile::open (const std::string& target, std::string& error)
{
    discard();
    targetPath = target;
    struct stat existing;
    if (::stat (target.c_str(), &existing) == 0 && S_ISDIR (existing.st_mode))
    {
        // errno is cleared so that the message carries no unrelated system error.
        errno = 0;
        return failed ("it is a folder", error);
    }
    // The temporary file is a hidden name in the target's own folder, so the final rename stays
    // within one file system: "a/b.wav" becomes "a/.b.wav.XXXXXX".
    std::string pattern = folderOf (target) + "/." + nameOf (target) + ".XXXXXX";
    // mkostemp replaces the X's in place, so it needs a writable, NUL-terminated copy of the
    // pattern.
    std::vector<char> name (pattern.begin(), pattern.end());
    name.push_back (0);
    errno = 0;
    fd = ::mkostemp (name.data(), O_CLOEXEC);   // O_CREAT | O_EXCL: never an existing file or link
    if (fd < 0)
        return failed ("cannot create a file in its folder", error);
    temporaryPath = name.data();
    finished = false;
    // mkostemp creates the file readable only by its owner. This gives it the mode an ordinary new
    // file would have.
    if (::fchmod (fd, newFileMode()) != 0)
        return failed ("cannot set its permissions", error);
    return true;
}

bool StagedFile::write (const void* data, std::size_t size, std::string& error)
{
    auto* p = static_cast<const char*> (data);
    // Partial writes carry on from where they stopped, and EINTR is retried. A return of 0 counts
    // as a failure, so the loop cannot spin forever.
    while (size > 0)
    {
        errno = 0;
        const auto n = ::write (fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failed ("write failed", error);
        p += n;
        size -= (std::size_t) n;
    }
    return true;
}

bool StagedFile::writeAt (std::uint64_t offset, const void* data, std::size_t size, std::string& error)
{
    auto* p = static_cast<const char*> (data);
    while (size > 0)
    {
        errno = 0;
        // pwrite leaves the file position alone, so writes at an offset do not disturb the
        // sequential write().
        const auto n = ::pwrite (fd, p, size, (off_t) offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failed ("write failed", error);
        p += n;
        offset += (std::uint64_t) n;
        size -= (std::size_t) n;
    }
    return true;
}

bool StagedFile::readAt (std::uint64_t offset, void* data, std::size_t size, std::string& error)
{
    auto* p = static_cast<char*> (data);
    while (size > 0)
    {
        errno = 0;
        // A return of 0 means the file ended before `size` bytes were read, which counts as a
        // failure.
        const auto n = ::pread (fd, p, size, (off_t) offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failed ("reading back failed", error);
        p += n;
        offset += (std::uint64_t) n;
        size -= (std::size_t) n;
    }
    return true;
}

bool StagedFile::truncate (std::uint64_t size, std::string& error)
{
    errno = 0;
    // failed() returns false, so the expression is true only when ftruncate succeeds.
    return ::ftruncate (fd, (off_t) size) == 0 || failed ("cannot set its size", error);
}

bool StagedFile::finish (std::string& error)
{
    errno = 0;
    // The data is flushed before the rename, so the target never names a file whose contents are
    // still on their way to the disk.
    if (::fsync (fd) != 0)
        return failed ("cannot flush it to the disk", error);
    errno = 0;
    const int result = ::close (fd);
    // The descriptor is dropped even when close fails, so discard() will not close it again.
    fd = -1;
    if (result != 0)
        return failed ("closing failed", error);
    finished = true;
    return true;
}

bool StagedFile::commit (std::string& error)
{
    // Only a file that has been through finish() may replace the target.
    if (! finished)
    {
        errno = 0;
        return failed ("not written completely", error);
    }
    errno = 0;
    if (std::rename (temporaryPath.c_str(), targetPath.c_str()) != 0)
        return failed ("cannot move it into place", error);
    // After the rename the temporary name no longer exists. Clearing it keeps discard() and the
    // destructor from unlinking anything.
    temporaryPath.clear();
    finished = false;
    syncFolder (folderOf (targetPath));
    return true;
}

void StagedFile::discard()
{
    // Safe to call repeatedly: every field is reset, so a second call does nothing.
    if (fd >= 0)
        ::close (fd);
    fd = -1;
    if (! temporaryPath.empty())
        ::unlink (temporaryPath.c_str());
    temporaryPath.clear();
    finished = false;
}

bool stageFile (const std::string& path, const std::vector<std::uint8_t>& bytes, StagedFile& staged, std::string& error)
{
    // Each step runs only if the one before succeeded. A failing step has already discarded the
    // staged file.
    return staged.open (path, error) && staged.write (bytes.data(), bytes.size(), error) && staged.finish (error);
}

bool commitAll (std::vector<StagedFile>& files, std::string& error)
{
    // Stops at the first failure. Files committed before it stay in place.
    for (auto& f : files)
        if (! f.commit (error))
            return false;
    return true;
}

bool writeFileAtomically (const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    StagedFile f;
    return stageFile (path, bytes, f, error) && f.commit (error);
}

bool wavFits (std::uint64_t frames, int channels)
{
    // The data size of frames × 3 bytes × channels must not exceed maxWavDataBytes. Dividing the
    // limit, rather than multiplying the frames, avoids overflow. A channel count below 1 is
    // treated as 1, so stereo allows up to maxWavDataBytes / 6 frames.
    return frames <= maxWavDataBytes / (3u * (std::uint64_t) std::max (1, channels));
}

namespace
{
// Writes the lowest `bytes` bytes of v, least significant first, as WAV's little-endian fields
// require.
void put (std::vector<std::uint8_t>& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back ((std::uint8_t) (v >> (8 * i)));
}

std::vector<std::uint8_t> wavHeader24 (std::uint32_t dataBytes, int channels, int sampleRate)
{
    std::vector<std::uint8_t> out;
    out.insert (out.end(), { 'R', 'I', 'F', 'F' });
    // The RIFF size covers everything after its own 8 bytes: the 44-byte header less 8, plus the
    // data.
    put (out, 36 + dataBytes, 4);
    out.insert (out.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    put (out, 16, 4);
    put (out, 1, 2);   // PCM
    put (out, (std::uint32_t) channels, 2);
    put (out, (std::uint32_t) sampleRate, 4);
    // Bytes per second, then bytes per frame (block align), for 3-byte samples.
    put (out, (std::uint32_t) (sampleRate * channels * 3), 4);
    put (out, (std::uint32_t) (channels * 3), 2);
    put (out, 24, 2);
    out.insert (out.end(), { 'd', 'a', 't', 'a' });
    put (out, dataBytes, 4);
    return out;
}

// 12 bytes of RIFF header, 24 of the fmt chunk and 8 of the data chunk header.
constexpr std::size_t wavHeaderBytes = 44;

void put24 (std::uint8_t* out, float s)
{
    // Rounded to the nearest step, halves away from zero.
    const double scaled = std::clamp ((double) s, -1.0, 1.0) * 8388607.0;
    // The cast to int32 truncates toward zero, so adding ±0.5 first rounds halves away from zero:
    // 0.5 scales to 4194303.5 and becomes 4194304. The low three bytes of the two's-complement
    // value are then stored, least significant first.
    const auto v = (std::uint32_t) (std::int32_t) (scaled + std::copysign (0.5, scaled));
    out[0] = (std::uint8_t) v;
    out[1] = (std::uint8_t) (v >> 8);
    out[2] = (std::uint8_t) (v >> 16);
}
} // namespace

std::vector<std::uint8_t> wavFile24 (const std::vector<float>& interleaved, int channels, int sampleRate)
{
    // Builds a whole 24-bit WAV file in memory, with the header first and then the samples in
    // their given order.
    auto out = wavHeader24 ((std::uint32_t) (interleaved.size() * 3), channels, sampleRate);
    const auto start = out.size();
    out.resize (start + interleaved.size() * 3);
    for (std::size_t i = 0; i < interleaved.size(); ++i)
        put24 (out.data() + start + 3 * i, interleaved[i]);
    return out;
}

WavStream::WavStream (int channelCount, int rate) : channels (channelCount), sampleRate (rate) {}

bool WavStream::open (const std::string& target, std::string& error)
{
    frameCount = 0;
    peakMagnitude = 0.0f;
    // 44 zero bytes reserve room for the header, which finish() writes once the length is known.
    const std::uint8_t placeholder[wavHeaderBytes] = {};
    return staged.open (target, error) && staged.write (placeholder, sizeof placeholder, error);
}

bool WavStream::append (const float* interleaved, std::size_t frames, std::string& error)
{
    // The length is checked before anything is written, so a stream that grows too long is
    // discarded rather than left half-written.
    if (! wavFits (frameCount + frames, channels))
    {
        error = "cannot write " + staged.target() + ": longer than a WAV file can hold (4 GiB of samples)";
        staged.discard();
        return false;
    }
    const std::size_t count = frames * (std::size_t) channels;
    for (std::size_t i = 0; i < count; ++i)
        peakMagnitude = std::max (peakMagnitude, std::abs (interleaved[i]));
    frameCount += frames;
    // Samples are stored as raw 4-byte floats in native byte order for now; finish() converts
    // them.
    return staged.write (interleaved, count * sizeof (float), error);
}

bool WavStream::finish (float gain, std::string& error)
{
    // Floats become 24-bit samples front to back: each 3-byte sample is written at or before the
    // place its 4-byte float was read from, so the file is converted in place.
    constexpr std::size_t chunk = 1 << 16;   // samples per pass
    std::vector<float> floats (chunk);
    std::vector<std::uint8_t> packed (chunk * 3);
    const std::uint64_t samples = frameCount * (std::uint64_t) channels;
    for (std::uint64_t done = 0; done < samples;)
    {
        // At most one chunk of 65536 samples is handled per pass.
        const auto n = (std::size_t) std::min<std::uint64_t> (chunk, samples - done);
        // Float i sits at 44 + 4i, and its 24-bit form goes to 44 + 3i. Writes end before the next
        // unread float: after a first chunk of 65536, writing stops at 44 + 196608, and reading
        // resumes at 44 + 262144.
        if (! staged.readAt (wavHeaderBytes + done * sizeof (float), floats.data(), n * sizeof (float), error))
            return false;
        for (std::size_t i = 0; i < n; ++i)
            put24 (packed.data() + 3 * i, floats[i] * gain);
        if (! staged.writeAt (wavHeaderBytes + done * 3, packed.data(), n * 3, error))
            return false;
        done += n;
    }
    const auto header = wavHeader24 ((std::uint32_t) (samples * 3), channels, sampleRate);
    // Truncating drops the leftover float tail, shrinking the file from 44 + 4 × samples to 44 + 3
    // × samples bytes. The real header then replaces the placeholder. finish() flushes and closes
    // the file, but putting it at the target still takes a commit.
    return staged.truncate (wavHeaderBytes + samples * 3, error) && staged.writeAt (0, header.data(), header.size(), error)
        && staged.finish (error);
}
} // namespace tonivar
