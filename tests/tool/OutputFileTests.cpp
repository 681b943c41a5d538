// The WAV and SVG outputs and whole-or-nothing writing.
#include "OutputFiles.h"
#include "PianoRoll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace tonivar;

TEST (WavOutput, HeaderAndTwentyFourBitSamples)
{
    const auto wav = wavFile24 ({ 0.0f, 1.0f, -1.0f, 2.0f }, 2, 48000);
    ASSERT_EQ (wav.size(), 44u + 12u);
    const auto u32 = [&] (std::size_t at) { return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | (std::uint32_t) wav[at + 3] << 24; };
    EXPECT_EQ (std::string (wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ (u32 (4), 36u + 12u);
    EXPECT_EQ (u32 (24), 48000u);
    EXPECT_EQ (u32 (28), 48000u * 2 * 3);
    EXPECT_EQ (wav[34], 24);
    EXPECT_EQ (u32 (40), 12u);
    const std::vector<std::uint8_t> samples (wav.begin() + 44, wav.end());
    // 0, full scale, negative full scale, and 2.0 clipped to full scale.
    EXPECT_EQ (samples, (std::vector<std::uint8_t> { 0, 0, 0, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x80, 0xFF, 0xFF, 0x7F }));
}

TEST (WholeOrNothingWriting, ReplacesTheTargetOrLeavesNothing)
{
    const auto folder = std::filesystem::temp_directory_path() / ("tonivar-write-" + std::to_string (::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories (folder);
    const auto target = (folder / "out.mid").string();
    std::string error;
    EXPECT_TRUE (writeFileAtomically (target, { 1, 2, 3 }, error));
    EXPECT_TRUE (writeFileAtomically (target, { 4, 5 }, error));
    EXPECT_EQ (std::filesystem::file_size (target), 2u);
    EXPECT_EQ (std::distance (std::filesystem::directory_iterator (folder), {}), 1);   // no temporary left

    EXPECT_FALSE (writeFileAtomically ((folder / "missing" / "x.mid").string(), { 1 }, error));
    EXPECT_NE (error.find ("missing/x.mid"), std::string::npos) << error;
    std::filesystem::remove_all (folder);
}

TEST (PianoRoll, NotesColouredByTheirDeviation)
{
    const struct { int cents; const char* colour; } colours[] = {
        { 0, "#ebebeb" }, { 20, "#b2182b" }, { 40, "#b2182b" }, { -20, "#2166ac" }, { 10, "#cf828b" } };
    for (const auto& c : colours)
        EXPECT_EQ (colourForCents (c.cents), c.colour) << c.cents;

    std::vector<NoteResult> notes (3);
    notes[0] = { 0, 0.0, 1.0, 1, 60, 100, 83, false, false, 1 };   // +20 cents, long enough for a label
    notes[1] = { 0, 1.0, 1.01, 1, 64, 100, 49, false, false, 1 };  // -14 cents, too short for a label
    notes[2] = { 0, 1.0, 2.0, 1, 67, 100, -1, false, false, 1 };   // none sent
    const auto svg = pianoRollSvg (notes, TuningContext {}, "a <b> & c");
    EXPECT_NE (svg.find ("a &lt;b&gt; &amp; c"), std::string::npos);
    EXPECT_NE (svg.find ("fill=\"#b2182b\" stroke=\"#555\"><title>C3 ch 1: +20</title>"), std::string::npos);
    EXPECT_NE (svg.find (">+20</text>"), std::string::npos);
    EXPECT_NE (svg.find ("<title>E3 ch 1: -14</title>"), std::string::npos);
    EXPECT_EQ (svg.find (">-14</text>"), std::string::npos);
    EXPECT_NE (svg.find ("stroke-dasharray=\"3 2\"><title>G3 ch 1: none: not sent</title>"), std::string::npos);
}

namespace
{
std::filesystem::path scratchFolder (const char* name)
{
    const auto folder = std::filesystem::temp_directory_path()
                      / (std::string ("tonivar-") + name + "-" + std::to_string (::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all (folder);
    std::filesystem::create_directories (folder);
    return folder;
}

std::string contentOf (const std::filesystem::path& p)
{
    std::ifstream in (p, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), {} };
}
} // namespace

// The target is replaced, never written through: a symbolic link at the target is replaced by the
// new file and what it pointed to stays as it was.
TEST (WholeOrNothingWriting, ASymbolicLinkAtTheTargetIsReplacedNotFollowed)
{
    const auto folder = scratchFolder ("link");
    std::ofstream (folder / "victim") << "precious";
    std::filesystem::create_symlink (folder / "victim", folder / "out.mid");
    std::string error;
    ASSERT_TRUE (writeFileAtomically ((folder / "out.mid").string(), { 'n', 'e', 'w' }, error)) << error;
    EXPECT_FALSE (std::filesystem::is_symlink (folder / "out.mid"));
    EXPECT_EQ (contentOf (folder / "out.mid"), "new");
    EXPECT_EQ (contentOf (folder / "victim"), "precious");
    std::filesystem::remove_all (folder);
}

// Outputs staged together: when one of them cannot be written, none of the targets changes and
// no temporary file stays behind.
TEST (WholeOrNothingWriting, AFailurePartWayLeavesEveryTargetAsItWas)
{
    const auto folder = scratchFolder ("batch");
    std::ofstream (folder / "a.mid") << "old a";
    std::filesystem::create_directory (folder / "b.svg");   // a folder where a file should go
    std::string error;
    {
        std::vector<StagedFile> staged (3);
        EXPECT_TRUE (stageFile ((folder / "a.mid").string(), { 'n', 'e', 'w' }, staged[0], error)) << error;
        EXPECT_TRUE (stageFile ((folder / "c.wav").string(), { 'n', 'e', 'w' }, staged[1], error)) << error;
        EXPECT_FALSE (stageFile ((folder / "b.svg").string(), { 'n', 'e', 'w' }, staged[2], error));
        EXPECT_NE (error.find ("b.svg: it is a folder"), std::string::npos) << error;
    }
    EXPECT_EQ (contentOf (folder / "a.mid"), "old a");
    EXPECT_FALSE (std::filesystem::exists (folder / "c.wav"));
    EXPECT_EQ (std::distance (std::filesystem::directory_iterator (folder), {}), 2);

    // And when all are written, all are committed.
    std::vector<StagedFile> staged (2);
    ASSERT_TRUE (stageFile ((folder / "a.mid").string(), { 'A' }, staged[0], error)) << error;
    ASSERT_TRUE (stageFile ((folder / "c.wav").string(), { 'C' }, staged[1], error)) << error;
    ASSERT_TRUE (commitAll (staged, error)) << error;
    EXPECT_EQ (contentOf (folder / "a.mid"), "A");
    EXPECT_EQ (contentOf (folder / "c.wav"), "C");
    EXPECT_EQ (std::distance (std::filesystem::directory_iterator (folder), {}), 3);
    std::filesystem::remove_all (folder);
}

// A WAV file streamed in pieces, then scaled and packed in place, is byte for byte the file made
// from all samples at once; and the format's 4 GiB are never exceeded.
TEST (WavOutput, StreamedFileEqualsTheFileMadeAtOnce)
{
    std::vector<float> samples;
    for (int i = 0; i < 70001 * 2; ++i)   // more than one packing pass, an odd number of frames
        samples.push_back ((float) std::sin (i * 0.01) * 0.6f);
    const float gain = 1.4f;

    const auto folder = scratchFolder ("wav");
    const auto path = (folder / "x.wav").string();
    WavStream stream (2, 44100);
    std::string error;
    ASSERT_TRUE (stream.open (path, error)) << error;
    for (std::size_t at = 0; at < samples.size(); at += 2 * 9999)
        ASSERT_TRUE (stream.append (samples.data() + at, std::min<std::size_t> (9999, (samples.size() - at) / 2), error)) << error;
    EXPECT_FLOAT_EQ (stream.peak(), 0.6f);
    ASSERT_TRUE (stream.finish (gain, error)) << error;
    ASSERT_TRUE (stream.file().commit (error)) << error;

    auto scaled = samples;
    for (auto& s : scaled)
        s *= gain;
    const auto expected = wavFile24 (scaled, 2, 44100);
    const auto written = contentOf (path);
    EXPECT_TRUE (written == std::string (expected.begin(), expected.end()));
    std::filesystem::remove_all (folder);

    const std::uint64_t mostFrames = (0xFFFFFFFFull - 36) / 6;   // 24-bit stereo
    EXPECT_TRUE (wavFits (mostFrames, 2));
    EXPECT_FALSE (wavFits (mostFrames + 1, 2));
}
