// The tool's recordings of a long piece (25 minutes, 16 channels, about 23,000 notes), each note
// retuned by a transmitter message as the plug-in sends them: both WAV files written as the tool
// writes them (two threads, streamed to disk, scaled and flushed), and one rendering alone.
#include "Instrument.h"
#include "LongPiece.h"
#include "MidiFile.h"
#include "Recordings.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace
{
// The long piece parsed once, plus the event list the instrument renders from it.
struct Piece
{
    tonivar::MidiFile file;
    std::vector<tonivar::MidiEvent> instrumentInput;   // a transmitter message before every note-on

    Piece()
    {
        std::string error;
        // The embedded long piece is parsed into file; the ticks and tempo used below come from
        // it.
        tonivar::readMidiFile (tonivar::longPiece(), file, error);
        for (const auto& e : file.events)
        {
            if (e.isNoteOn())
            {
                // The velocity is 63 + (pitch·7 % 29) − 14, giving 49..77. Pitch 60 gives 420 % 29
                // = 14, so 63; pitch 61 gives 21, so 70.
                const auto velocity = (std::uint8_t) (63 + (e.bytes[1] * 7) % 29 - 14);   // -14 ... +14 cents
                const auto channel = (std::uint8_t) (e.bytes[0] & 0x0F);
                // A pair of note 127 messages on the note's channel and tick, one with the
                // velocity and one with 0, goes in ahead of the note-on itself.
                instrumentInput.push_back (tonivar::channelEvent (e.tick, (std::uint8_t) (0x90 | channel), 127, velocity));
                instrumentInput.push_back (tonivar::channelEvent (e.tick, (std::uint8_t) (0x90 | channel), 127, 0));
            }
            // Meta events are left out. Every other event, note-ons included, follows any pair
            // added for it.
            if (! e.isMeta)
                instrumentInput.push_back (e);
        }
    }
};

// Built on first call and shared by both benchmarks, so parsing is not timed.
const Piece& piece()
{
    static const Piece p;
    return p;
}

void setCounters (benchmark::State& state, double seconds)
{
    state.counters["music_s"] = seconds;
    state.counters["notes"] = 0;
    // Note-ons on note 127 are skipped, so the transmitter messages are not counted as notes.
    for (const auto& e : piece().instrumentInput)
        if (e.isNoteOn() && e.bytes[1] != 127)
            state.counters["notes"] += 1;
}

void BM_LongPieceBothRecordingsToDisk (benchmark::State& state)
{
    const auto& p = piece();
    // create_directories does nothing if the folder is already there.
    const auto folder = std::filesystem::temp_directory_path() / "tonivar-recordings-bench";
    std::filesystem::create_directories (folder);
    tonivar::InstrumentSettings settings;
    for (auto _ : state)
    {
        std::vector<tonivar::StagedFile> staged;
        std::string error;
        // With ||, commitAll runs only when staging succeeded, and a failure from either reports
        // its error.
        if (! tonivar::stageRecordings (p.instrumentInput, p.file.tempo, settings, (folder / "tuned.wav").string(),
                                        (folder / "equal.wav").string(), staged, error)
            || ! tonivar::commitAll (staged, error))
            state.SkipWithError (error.c_str());
    }
    std::filesystem::remove_all (folder);
    // music_s is the rendered length in seconds: frames divided by the sample rate.
    setCounters (state, (double) tonivar::instrumentFrames (p.instrumentInput, p.file.tempo, settings) / settings.sampleRate);
}
// Real time is measured because the work runs on two threads and waits on the disk.
BENCHMARK (BM_LongPieceBothRecordingsToDisk)->Unit (benchmark::kSecond)->UseRealTime()->Iterations (3);

void BM_LongPieceOneRendering (benchmark::State& state)
{
    const auto& p = piece();
    tonivar::InstrumentSettings settings;
    for (auto _ : state)
    {
        float sum = 0.0f;
        // sum exists only so that DoNotOptimize depends on the rendered samples.
        tonivar::renderInstrument (p.instrumentInput, p.file.tempo, settings, [&] (const float* samples, std::size_t frames) {
            sum += samples[frames];
            return true;
        });
        benchmark::DoNotOptimize (sum);
    }
    setCounters (state, (double) tonivar::instrumentFrames (p.instrumentInput, p.file.tempo, settings) / settings.sampleRate);
}
BENCHMARK (BM_LongPieceOneRendering)->Unit (benchmark::kSecond)->Iterations (3);
} // namespace

BENCHMARK_MAIN();
