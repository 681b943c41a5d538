// The two recordings.
#include "Recordings.h"

#include <algorithm>
#include <thread>

namespace tonivar
{
bool stageRecordings (const std::vector<MidiEvent>& events, const TempoMap& tempo, const InstrumentSettings& settings,
                      const std::string& tunedPath, const std::string& equalPath, std::vector<StagedFile>& staged,
                      std::string& error, const std::function<void (double)>& progress)
{
    // The two settings differ only in whether the instrument follows the transmitter messages.
    auto tunedSettings = settings;
    tunedSettings.followTuning = true;
    auto equalSettings = settings;
    equalSettings.followTuning = false;

    const auto frames = instrumentFrames (events, tempo, settings);
    if (! wavFits (frames, 2))
    {
        error = "cannot write " + tunedPath + ": longer than a WAV file can hold (4 GiB of samples)";
        return false;
    }
    const int rate = (int) settings.sampleRate;
    WavStream tuned (2, rate), equal (2, rate);
    std::string tunedError, equalError;
    // If the second open fails, the first stream's staged file is destroyed on return, which
    // removes its temporary file.
    if (! tuned.open (tunedPath, error) || ! equal.open (equalPath, error))
        return false;

    bool tunedDone = false;
    // The tuned recording renders on a second thread. Each callback touches only its own stream
    // and error string, so the threads share nothing but the read-only inputs.
    std::thread other ([&] {
        tunedDone = renderInstrument (events, tempo, tunedSettings, [&] (const float* samples, std::size_t n) {
            return tuned.append (samples, n, tunedError);
        });
    });
    const bool equalDone = renderInstrument (events, tempo, equalSettings, [&] (const float* samples, std::size_t n) {
        // Progress is reported only from this thread, as a fraction of the expected frames; the
        // max with 1 avoids a division by zero.
        if (progress)
            progress ((double) equal.frames() / (double) std::max<std::uint64_t> (1, frames));
        return equal.append (samples, n, equalError);
    });
    // The join must come before tunedDone or tunedError is read.
    other.join();
    if (! tunedDone || ! equalDone)
    {
        error = ! tunedDone ? tunedError : equalError;
        return false;
    }

    // One gain for both, so that only the tuning differs between them: peaks at -1 dB full scale.
    const float peak = std::max (tuned.peak(), equal.peak());
    // 0.891 is -1 dB. For example, a peak of 0.5 gives a gain of 1.782, a peak of 0.05 would give
    // 17.8 but is capped at 8, and silence keeps 1.
    const float gain = peak > 0.0f ? std::min (8.0f, 0.891f / peak) : 1.0f;
    // Both recordings are scaled in parallel with the same gain.
    std::thread finishing ([&] { tunedDone = tuned.finish (gain, tunedError); });
    const bool equalFinished = equal.finish (gain, equalError);
    finishing.join();
    if (! tunedDone || ! equalFinished)
    {
        error = ! tunedDone ? tunedError : equalError;
        return false;
    }
    // The files are handed over only after both have finished, so every earlier return stages
    // nothing.
    staged.push_back (std::move (tuned.file()));
    staged.push_back (std::move (equal.file()));
    return true;
}
} // namespace tonivar
