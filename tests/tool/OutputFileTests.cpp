// The WAV and SVG outputs and whole-or-nothing writing.
#include "OutputFiles.h"
#include "PianoRoll.h"

#include <gtest/gtest.h>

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
