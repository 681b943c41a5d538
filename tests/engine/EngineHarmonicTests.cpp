// Harmonic mode: the interval list and the template windows, and the rules that place a note by
// octaves, repeats, fifths, chord templates, sounding chords and intervals to sounding notes.
// Note names: MIDI 60 = C4.
#include "ChordTemplates.h"
#include "EnginePlayer.h"

#include <gtest/gtest.h>

#include <array>

using Intervals = std::array<int32_t, 7>;

TEST (EngineHarmonicIntervalList, RepeatsArePushedBackAgainstTheRawIntervals)
{
    struct Case
    {
        Intervals recent, list;
    };
    const Case cases[] {
        { { 100, 100, 100, 100, 100, 100, 100 }, { 100, 100, 100, 100, 100, 100, 100 } },
        { { 3, 7, 100, 100, 100, 100, 100 }, { 3, 7, 100, 100, 100, 100, 100 } },
        // compared with the raw intervals, not the list: -3 and 7 appear twice
        { { 4, 4, -3, 4, 7, 100, 100 }, { 4, -3, -3, 7, 7, 100, 100 } },
        { { 2, 2, 2, 2, 2, 2, 5 }, { 2, 5, 5, 5, 5, 5, 5 } },
        // c[5]: iv[5] is old, iv[6] is new
        { { 1, 2, 3, 4, 5, 1, 6 }, { 1, 2, 3, 4, 5, 6, 6 } },
        // c[5]: both old, so iv[5]
        { { 1, 2, 3, 4, 5, 1, 2 }, { 1, 2, 3, 4, 5, 1, 2 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::PrintToString (c.recent));
        int32_t in[7], out[7];
        for (int k = 0; k < 7; ++k)
            in[k] = c.recent[k];
        computeIntervalList (in, out);
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ (out[k], c.list[k]) << "c[" << k << "]";
    }
}

TEST (EngineHarmonicTemplates, LaterWindowsOnlyAfterAThirdOrATriad)
{
    struct Case
    {
        const char* what;
        Intervals list;
        int group;
        TemplateMatch match;
        bool matches;
    };
    const auto takes = TemplateMatch::takes;
    const auto fully = TemplateMatch::fullyTakes;
    const Case cases[] {
        { "first window, third value from c[3]", { 7, 10, 5, 2, 100, 100, 100 }, 0, takes, true },
        { "second window after a major third", { 4, 7, 10, 2, 100, 100, 100 }, 0, takes, true },
        { "no second window after a fourth", { 5, 7, 10, 2, 100, 100, 100 }, 0, takes, false },
        { "third window after a major and a minor third", { 4, -3, 1, 7, 10, 2, 100 }, 0, takes, true },
        { "third window after a minor and a major third", { 9, -8, 1, 7, 10, 2, 100 }, 0, takes, true },
        { "no third window after two major thirds", { 4, -8, 1, 7, 10, 2, 100 }, 0, takes, false },
        { "no third window after a fourth", { 5, -3, 1, 7, 10, 2, 100 }, 0, takes, false },
        { "all four intervals of a G4 shape", { -2, -8, -4, 1, 100, 100, 100 }, 3, fully, true },
        { "three of four do not fully take", { -2, -8, -4, 5, 100, 100, 100 }, 3, fully, false },
        { "three of four take", { -2, -8, -4, 5, 100, 100, 100 }, 3, takes, true },
        { "empty slots never match", { 100, 100, 100, 100, 100, 100, 100 }, 0, takes, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        int32_t list[7];
        for (int k = 0; k < 7; ++k)
            list[k] = c.list[k];
        EXPECT_EQ (ChordTemplateReader (list).groupMatches (templateGroups[c.group], c.match), c.matches);
    }
}

TEST (EngineHarmonicRules, FirstApplyingRulePlacesTheNote)
{
    struct Sounding
    {
        const char* note;
        int32_t value, harmonicValue;
    };
    struct Case
    {
        const char* what;
        std::vector<Sounding> sounding;
        const char* before;   // played first
        const char* note;
        int32_t value;
        int chordFlag, inheritedFlag;
        bool orchestral = false;   // open strings tuned (D4 at -2 cents)
    };
    const Case cases[] {
        { "an octave above sounds: its harmonic value wins over the fifth below",
          { { "A3", 8191, 0 }, { "E5", 7191, 9191 } }, "", "E4", 9191, 0, 0 },
        { "an octave above sounds without a harmonic value: its stored value",
          { { "A3", 8191, 0 }, { "E5", 7191, 0 } }, "", "E4", 7191, 0, 0 },
        { "the previous note again takes its harmonic placement",
          {}, "C4 E4 ~", "E4", -5809, 0, 1 },
        { "the pitch class before last comes back: its melodic value",
          {}, "D4 ~ F4 ~", "D5", 6191, 0, 0, true },
        { "a fifth above the previous note", {}, "G3 ~", "D4", 10191, 0, 0 },
        { "a fourth above the previous note", {}, "D4 ~", "G4", 6191, 0, 0 },
        { "template G2: a pure third under the previous note", {}, "G3 ~ B3 ~ D4 ~", "C4", -3809, 1, 0 },
        { "a third over a root two octaves down with its fifth between",
          { { "C3", 9191, 0 }, { "G3", 8191, 0 } }, "", "E4", -4809, 1, 0 },
        { "the same shape at note 20 (G#0)", { { "E-1", 9191, 0 }, { "B-1", 8191, 0 } }, "", "G#0", -4809, 1, 0 },
        { "the same shape below note 20 (G0) is not a chord", { { "D#-1", 9191, 0 }, { "A#-1", 8191, 0 } }, "", "G0", 8191, 0, 0 },
        { "a major third, a tritone and a fifth over the recent notes", {}, "C4 ~ C#4 ~ Eb4 ~", "G4", 6191, 0, 0 },
        { "a scale rising to the fifth", {}, "G4 ~ A4 ~ B4 ~ C5 ~", "D5", 10191, 0, 0 },
        // A note that is the previous note's tenth takes the value of the key a third below,
        // which is silent (0): 0 - 14000, clamped to -5809, whatever the previous note's tuning.
        { "a tenth over the sounding previous note", {}, "F3 ~ C4", "E5", -5809, 1, 0 },
        // The previous note sounding two octaves and a major third above counts like a minor
        // sixth above (offset 28), with the value of the silent key at +8.
        { "the previous note 28 semitones above", {}, "E5", "C3", -5809, 1, 0 },
        { "the previous note 32 semitones above is no third", {}, "E5", "G#2", 8191, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Player p (Mode::harmonic, ! c.orchestral);
        for (const auto& s : c.sounding)
        {
            p.sounding (s.note, s.value);
            p.engine.harmonicValue[noteNumber (s.note)] = s.harmonicValue;
        }
        p.play (c.before);
        p.press (c.note);
        EXPECT_EQ (p.valueOf (c.note), c.value);
        EXPECT_EQ (p.engine.chordFlag, c.chordFlag);
        EXPECT_EQ (p.engine.inheritedFlag, c.inheritedFlag);
        EXPECT_EQ (p.engine.inheritedMark[noteNumber (c.note)], c.inheritedFlag);
    }
}

TEST (EngineHarmonicRules, ThirdUnderItsRootTakesTheRootsValueUnlessAFourthSoundsAbove)
{
    // The analysis alone (on the note-on path, chords on sounding notes catch this shape first).
    ZulpCode e;
    e.resetState_all();
    e.noteValue[60] = 9191;   // C4, the root
    e.noteValue[67] = 8191;   // G4, its fifth
    e.harmonicAnalysis (52);  // E3
    EXPECT_EQ (e.currentValue, 9191 - 14000);
    EXPECT_EQ (e.chordFlag, 1);

    e.currentValue = 8191;
    e.chordFlag = 0;
    e.noteValue[57] = 8191;   // A3 a fourth above: no longer a chord, a pure fourth below A3
    e.harmonicAnalysis (52);
    EXPECT_EQ (e.currentValue, 10191);
    EXPECT_EQ (e.chordFlag, 0);
}
