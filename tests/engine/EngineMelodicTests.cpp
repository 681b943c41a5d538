// Melodic mode: the analysis of one note-on against a recent line and the notes that sound, set up
// directly in the engine record, as the general note-on steps leave it.
#include "ZulpCode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// What the general steps left in currentValue before the analysis (-3 cents): a case expecting it
// proves that no rule changed the value.
constexpr int32_t leftAlone = 5191;

// "C4" is 60, "C#4" 61, "Eb4" 63, "C-1" 0.
int noteNumber (const char* name)
{
    // Semitones above C for the letters A to G, indexed by the letter minus 'A': "A" gives 9, "C"
    // gives 0, "G" gives 7. Only upper-case A to G can index it.
    static const int pitchClass[] { 9, 11, 0, 2, 4, 5, 7 };   // A B C D E F G
    int pc = pitchClass[name[0] - 'A'];
    ++name;
    // One sharp or flat moves the pitch class by one, and it may leave 0 to 11: "Cb4" gives 12 * 5
    // - 1 = 59, the same key as B3.
    if (*name == '#')
        ++pc, ++name;
    else if (*name == 'b')
        --pc, ++name;
    // Octave -1 starts at key 0, because std::atoi reads the minus sign: "G#0" is 12 * 1 + 8 = 20
    // and "C-1" is 12 * 0 + 0 = 0.
    return 12 * (std::atoi (name) + 1) + pc;
}

// One slot of the line before the note. Both values default to 8191, which is zero cents:
// leftAlone (5191) is -3 cents, so 1000 is a cent. The cases treat a slot left at the defaults as
// one with nothing remembered.
struct Recent
{
    const char* note;           // nullptr: an empty slot
    int32_t melodic = 8191;
    int32_t harmonic = 8191;
};

// A key held while the note arrives. harmonic defaults to 0, which the cases treat as no chord
// value: a sounding C4 at 9000 keeps 9000, while one with harmonic 7000 gives 7000.
struct Sounding
{
    const char* note;
    int32_t value;
    int32_t harmonic = 0;
};

// Which of the engine's two flags a case expects to be set. expectCases checks both flags on every
// case, so none means both must end cleared.
enum class Flag { none, inherited, chord };

struct Case
{
    const char* name;
    const char* note;
    // Slots past the end of this list keep what resetState_all left in them.
    std::vector<Recent> recent;      // most recent first
    std::vector<Sounding> sounding;
    // The currentValue expected after melodicAnalysis.
    int32_t expected;
    Flag flag = Flag::none;
    // Copied to emotionStrength. The emotion cases compare this default of 2000 against 4000.
    int32_t emotion = 2000;
    // Runs after engineFor has set everything else, so it can override any field, for example to
    // mark a key as inherited or chord-placed.
    void (*prepare) (ZulpCode&) = nullptr;
};

// Searches all seven interval slots.
bool has (const ZulpCode& e, int iv) { for (int v : e.recentInterval) if (v == iv) return true; return false; }
// Looks only at the five most recent slots, so a fourth or fifth further back does not set
// chordContext4.
bool inFirstFive (const ZulpCode& e, int a, int b)
{
    for (int k = 0; k < 5; ++k)
        if (e.recentInterval[k] == a || e.recentInterval[k] == b)
            return true;
    return false;
}

// The record as the general note-on steps leave it for the note: the history with its intervals,
// the sounding notes, and the three context flags of the line.
ZulpCode engineFor (const Case& c)
{
    ZulpCode e;
    e.resetState_all();
    e.emotionStrength = c.emotion;

    const int n = noteNumber (c.note);
    for (size_t k = 0; k < c.recent.size(); ++k)
    {
        const int rn = c.recent[k].note != nullptr ? noteNumber (c.recent[k].note) : noRecentNote;
        e.recentNote[k] = rn;
        e.recentMelodicValue[k] = c.recent[k].melodic;
        e.recentHarmonicValue[k] = c.recent[k].harmonic;
        // Intervals compare pitch classes, the new note's minus the slot's, so octaves drop out
        // and the range is -11 to 11. For example, C4 (60) after E4 (64) gives 0 - 4 = -4, and
        // after G3 (55) it gives 0 - 7 = -7. A negative slot note gets noRecentInterval instead.
        e.recentInterval[k] = rn < 0 ? noRecentInterval : n % 12 - rn % 12;
    }
    for (const auto& s : c.sounding)
    {
        // If two entries name the same key, the later one overwrites the earlier.
        e.noteValue[noteNumber (s.note)] = s.value;
        e.harmonicValue[noteNumber (s.note)] = s.harmonic;
    }

    // The three flags are rebuilt from the intervals. For E4 after C4, D4, F4 and B3, the
    // intervals are 4, 2, -1 and -7. Having 4 with -7, and neither 10 nor -2, sets chordContext1,
    // and -7 within the first five sets chordContext4.
    const bool noSeventh = ! has (e, 10) && ! has (e, -2);
    e.chordContext1 = (((has (e, 5) || has (e, -7)) && has (e, 4)) || (has (e, -7) && has (e, -8))) && noSeventh;
    e.chordContext4 = inFirstFive (e, 5, -7);
    // For C5 after Ab4, F#4 and F4, the intervals -8, -6 and -5 set chordContext2.
    e.chordContext2 = (has (e, 4) && has (e, 6) && has (e, 7)) || (has (e, -8) && has (e, -6) && has (e, -5))
                   || (has (e, 4) && has (e, -6) && has (e, -5)) || (has (e, 4) && has (e, 6) && has (e, -5));

    // Both flags start cleared, so any flag seen afterwards was set by melodicAnalysis.
    e.inheritedFlag = e.chordFlag = 0;
    e.currentValue = leftAlone;
    if (c.prepare != nullptr)
        c.prepare (e);
    return e;
}

// Each case gets a fresh record from engineFor, so no case carries state into the next.
void expectCases (const std::vector<Case>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ZulpCode e = engineFor (c);
        const int n = noteNumber (c.note);
        // Only the analysis runs. engineFor stands in for the general note-on steps, so nothing is
        // stored or encoded.
        e.melodicAnalysis (n);

        EXPECT_EQ (e.currentValue, c.expected);
        EXPECT_EQ (e.inheritedFlag, c.flag == Flag::inherited ? 1 : 0);
        EXPECT_EQ (e.chordFlag, c.flag == Flag::chord ? 1 : 0);
        // inheritedMark is checked only where inheritance is expected; the other cases leave it
        // unchecked.
        if (c.flag == Flag::inherited)
        {
            EXPECT_EQ (e.inheritedMark[n], 1);
        }
    }
}
}

TEST (EngineMelodicOctaves, SameKeyOctaveLeapsAndOctavesAbove)
{
    // The flat-octave cases show the order of the rules. C5 at -1000 over C4 is taken only when
    // nothing else applies. With G3 sounding, the fourth above it gives 8191 - 2000 = 6191 first.
    expectCases ({
        { "the same key still sounding keeps its chord value", "C4", {}, { { "C4", 9000, 7000 } }, 7000 },
        { "the same key still sounding keeps its value", "C4", {}, { { "C4", 9000 } }, 9000 },
        { "a key sounding flat of zero is not kept", "C4", {}, { { "C4", -500 } }, leftAlone },
        { "an octave leap takes the melodic value", "C5", { { "C4", 9191 } }, {}, 9191 },
        { "an octave leap inherits a chord value", "C5", { { "C4", 8191, 6191 } }, {}, 6191, Flag::inherited },
        { "an octave leap down to the third note back", "C3", { { "E4" }, { "D4" }, { "C4", 9191 } }, {}, 9191 },
        { "an octave leap with nothing remembered ends the analysis", "C5", { { "C4" } }, { { "F4", 8191 } }, leftAlone },
        { "the seventh note back is too far for an octave leap", "C5",
          { { "D4" }, { "E4" }, { "F4" }, { "G4" }, { "A4" }, { "B4" }, { "C4", 9191 } }, {}, leftAlone },
        { "a note sounding two octaves above lends its value", "C3", {}, { { "C5", 9000 } }, 9000 },
        { "a note sounding an octave above lends its chord value", "C3", {}, { { "C4", 9000, 7191 } }, 7191 },
        { "a flat octave above yields to a sounding fourth", "C4", {}, { { "C5", -1000 }, { "G3", 8191 } }, 6191 },
        { "a flat octave above is taken last", "C4", {}, { { "C5", -1000 } }, -1000 },
        { "a flat octave above with a chord value", "C4", {}, { { "C5", -1000, -2000 } }, -2000 },
    });
}

// The new note falls a whole tone from a note that a chord sharpened: a quarter of the raise stays.
TEST (EngineMelodicFallingWholeTone, KeepsAQuarterOfTheRaise)
{
    // F3 sounds a fifth below C4 throughout: where the whole-tone rule does not finish, the fifth
    // takes over (10191).
    const std::vector<Sounding> fifthBelow { { "F3", 8191 } };
    // The values here fit the harmonic value divided by four (truncated) plus 6144. So 10191 gives
    // 2547 + 6144 = 8691, 8194 gives 2048 + 6144 = 8192, and 28191 gives 7047 + 6144 = 13191. At
    // 8191 the sum is 8191 again, meaning no raise, so the fifth takes over. For C-1 the semitone
    // below would be key -1, and for C9 (120) the leading note an octave up would be 131.
    expectCases ({
        { "two cents sharp keeps half a cent", "C4", { { "D4", 8191, 10191 } }, fifthBelow, 8691 },
        { "a small raise truncates towards zero", "C4", { { "D4", 8191, 8194 } }, fifthBelow, 8192 },
        { "the highest value", "C4", { { "D4", 8191, 28191 } }, fifthBelow, 13191 },
        { "a note not sharpened is left to the fifth", "C4", { { "D4", 8191, 8191 } }, fifthBelow, 10191 },
        { "a minor third in the line leaves it to the fifth", "C4", { { "D4", 8191, 10191 }, { "A3" } }, fifthBelow, 10191 },
        { "a chord-placed semitone below ends the analysis", "C4", { { "D4", 8191, 10191 } }, fifthBelow, leftAlone,
          Flag::none, 2000, [] (ZulpCode& e) { e.harmonicPlaced[59] = 1; } },
        { "a chord-placed leading note an octave up ends the analysis", "C4", { { "D4", 8191, 10191 } }, fifthBelow,
          leftAlone, Flag::none, 2000, [] (ZulpCode& e) { e.harmonicPlaced[71] = 1; } },
        // Below key 0 and above key 127 nothing counts as placed, whatever lies beside the table.
        { "the lowest key", "C-1", { { "D-1", 8191, 10191 } }, {}, 8691 },
        { "a key near the top", "C9", { { "D9", 8191, 10191 } }, {}, 8691, Flag::none, 2000,
          [] (ZulpCode& e) { e.inheritedMark[3] = 1; } },
    });
}

TEST (EngineMelodicReturns, RepeatedNoteAndNoteBeforeLast)
{
    // With F3 at 8191 the fifth rule gives 8191 + 2000 = 10191, so an expected 10191 marks a case
    // that fell through the return rules.
    const std::vector<Sounding> fifthBelow { { "F3", 8191 } };
    // Worked halving: 5000 lies 3191 below 8191, and half of that, truncated, is 1595, giving 8191
    // - 1595 = 6596. In the same way, 10192 lies 2001 above, half is 1000, giving 9191. Only the
    // fall from D4 halves; the rise from Bb3 leaves the value alone.
    expectCases ({
        { "a repeated note inherits its chord value", "C4", { { "C4", 8191, 6191 } }, fifthBelow, 6191, Flag::inherited },
        { "a repeated note keeps its melodic value", "C4", { { "C4", 9191 } }, fifthBelow, 9191 },
        { "a repeated note with nothing remembered goes on to the fifth", "C4", { { "C4" } }, fifthBelow, 10191 },
        { "a repeated note with nothing remembered and nothing else applying", "C4", { { "C4" } }, {}, leftAlone },

        { "back to the note before last: its melodic value", "C4", { { "D4" }, { "C4", 9191 } }, fifthBelow, 9191 },
        { "back to the note before last with nothing remembered", "C4", { { "D4" }, { "C4" } }, fifthBelow, leftAlone },
        { "back to the note before last: its chord value", "C4", { { "D4" }, { "C4", 8191, 6191 } }, fifthBelow, 6191,
          Flag::inherited },
        { "falling back to an inherited note halves its deviation", "C4", { { "D4" }, { "C4", 8191, 5000 } }, fifthBelow,
          6596, Flag::none, 2000, [] (ZulpCode& e) { e.inheritedMark[60] = 1; } },
        { "halving a raise truncates towards zero", "C4", { { "D4" }, { "C4", 8191, 10192 } }, fifthBelow, 9191,
          Flag::none, 2000, [] (ZulpCode& e) { e.inheritedMark[60] = 1; } },
        { "rising back to an inherited note keeps the value", "C4", { { "Bb3" }, { "C4", 8191, 5000 } }, fifthBelow,
          leftAlone, Flag::none, 2000, [] (ZulpCode& e) { e.inheritedMark[60] = 1; } },
        { "back across a fourth is left to the fifth", "C4", { { "F4" }, { "C4", 8191, 6191 } }, fifthBelow, 10191 },
    });
}

TEST (EngineMelodicSoundingFifths, FifthsAndFourthsToSoundingNotes)
{
    // C4 a fifth above F3 at 9000 gets 9000 + 2000 = 11000, and a fourth above G3 gets 9000 - 2000
    // = 7000. A fifth below G4 and a fourth below F4 mirror these. With Eb3 in the line, the
    // fourth applies only when a stack of fourths sounds under it.
    expectCases ({
        { "a fifth above a sounding note", "C4", {}, { { "F3", 9000 } }, 11000 },
        { "a fifth below a sounding note", "C4", {}, { { "G4", 9000 } }, 7000 },
        { "a fourth above a sounding note", "C4", {}, { { "G3", 9000 } }, 7000 },
        { "a fourth above after a sixth in the line is left alone", "C4", { { "Eb3" } }, { { "G3", 9000 } }, leftAlone },
        { "a fourth above a stack of fourths", "C4", { { "Eb3" } },
          { { "G3", 9000 }, { "D3", 8191 }, { "A2", 8191 }, { "E2", 8191 } }, 7000 },
        { "a fourth below a sounding note", "C4", {}, { { "F4", 9000 } }, 11000 },
        { "a fifth below sounding flat of zero is not a fifth", "C4", {}, { { "F3", -500 } }, leftAlone },
    });
}

TEST (EngineMelodicLineFifths, FifthsAndFourthsToRecentNotes)
{
    // F5 sounds flat of zero: the last rule would take it (-1000) if the analysis went on.
    const std::vector<Sounding> flatOctave { { "F5", -1000 } };
    // G4 a fifth over C4 at 9191 gets 11191, and F4 a fourth over it gets 7191. G2, 17 semitones
    // below C4, counts like the fifth, while G5, 19 semitones above, is out of the rule's reach.
    expectCases ({
        { "a fifth above the previous note", "G4", { { "C4", 9191 } }, {}, 11191 },
        { "a twelfth above the previous note is too far", "G5", { { "C4", 9191 } }, {}, leftAlone },
        { "an octave and a fourth below the previous note", "G2", { { "C4", 9191 } }, {}, 11191 },
        { "a sounding major third below rules out the fifth", "G4", { { "C4", 9191 } }, { { "Eb4", 8191 } }, leftAlone },
        { "a fifth above the note before last", "G4", { { "E4" }, { "C4", 9191 } }, {}, 11191 },
        { "a fourth above the previous note", "F4", { { "C4", 9191 } }, {}, 7191 },
        { "a fourth above the previous note after a sixth", "F4", { { "C4", 9191 }, { "G#3" } }, {}, leftAlone },
        { "a fourth above the note before last", "F4", { { "D4" }, { "C4", 9191 } }, {}, 7191 },
        { "a fourth above the third note back", "F4", { { "E4" }, { "A4" }, { "C4", 9191 } }, flatOctave, 7191 },
        { "after an inherited note the fourth ends the analysis", "F4", { { "E4" }, { "A4" }, { "C4", 9191 } }, flatOctave,
          leftAlone, Flag::none, 2000, [] (ZulpCode& e) { e.inheritedMark[64] = 1; } },
        // An empty previous slot has no mark, whatever lies beside the table.
        { "an empty previous slot is not inherited", "F4", { { nullptr }, { nullptr }, { "C4", 9191 } }, {}, 7191,
          Flag::none, 2000, [] (ZulpCode& e) { e.harmonicPlaced[28] = e.harmonicPlaced[127] = 1; } },
        { "a scale rising G A B C to D: a fifth above the G", "D5",
          { { "C5", 7191 }, { "B4", 7191 }, { "A4", 7191 }, { "G4", 9191 } }, {}, 11191 },
    });
}

TEST (EngineMelodicSemitones, ChromaticStepsStayEqualTempered)
{
    // Each line's notes are remembered at 9191, so a result of 8191 shows the step ignored them
    // and stayed at zero cents.
    expectCases ({
        { "rising C C# D", "D4", { { "C#4", 9191 }, { "C4", 9191 } }, {}, 8191 },
        { "falling E Eb D", "D4", { { "Eb4", 9191 }, { "E4", 9191 } }, {}, 8191 },
        { "rising A# B C", "C4", { { "B3", 9191 }, { "A#3", 9191 } }, {}, 8191 },
        { "falling C B A#", "A#3", { { "B3", 9191 }, { "C4", 9191 } }, {}, 8191 },
        { "falling C# C B", "B3", { { "C4", 9191 }, { "C#4", 9191 } }, {}, 8191 },
    });
}

TEST (EngineMelodicEmotion, LeadingNotesAndThirdsRaisedByTheEmotionStrength)
{
    const std::vector<Recent> dominant { { "G4" }, { "C#4" }, { "D#4" }, { "F#4" } };
    const std::vector<Recent> majorThird { { "C4" }, { "D4" }, { "F4" }, { "B3" } };
    const std::vector<Recent> tritone { { "Ab4" }, { "F#4" }, { "F4" } };
    // Raising the emotion from 2000 to 4000 adds 500 in each pair here: the leading note goes from
    // 8691 to 9191, and the major third from 9641 to 10141. With only the tritone before it, C5
    // drops to 6191 at 4000 but is left alone at 2000.
    expectCases ({
        { "a leading note under a dominant", "B4", dominant, {}, 8691, Flag::inherited, 2000 },
        { "a leading note under a dominant, strong emotion", "B4", dominant, {}, 9191, Flag::inherited, 4000 },
        { "a leading note over its sounding third", "B4", dominant, { { "G4", 7000 } }, 9000, Flag::inherited },

        { "a major third over a fifth in the line", "E4", majorThird, {}, 9641, Flag::inherited },
        { "a major third over a fifth, strong emotion", "E4", majorThird, {}, 10141, Flag::inherited, 4000 },
        { "a major third over its sounding root", "E4", majorThird, { { "C4", 7000 } }, 7500, Flag::inherited },
        { "a sounding minor third above leaves it alone", "E4", majorThird, { { "G4", 8191 } }, leftAlone },

        { "a major third with a tritone in the line", "C5", tritone, {}, 10191, Flag::inherited },
        { "a major third with a tritone, reached a semitone down", "C5", { { "C#5" }, { "Ab4" }, { "F#4" }, { "F4" } },
          {}, 9191, Flag::inherited },
        { "a major third with a tritone over its sounding root", "C5", tritone, { { "Ab4", 7000 } }, 9000,
          Flag::inherited },

        { "a tritone in the line, strong emotion", "C5", { { "F#4" }, { "A4" } }, {}, 6191, Flag::none, 4000 },
        { "a tritone in the line, default emotion", "C5", { { "F#4" }, { "A4" } }, {}, leftAlone, Flag::none, 2000 },

        { "a minor third with the whole tone and the sixth", "C5", { { "A4" }, { "A#4" }, { "D#4" } }, {}, 12191,
          Flag::inherited },
        { "a tritone and both sixths above the line", "B4", { { "F4" }, { "D#4" }, { "D4" } }, {}, 8191, Flag::inherited },
        { "a tritone above, a major and a minor third below the line", "G4", { { "C#4" }, { "B4" }, { "A#4" } }, {}, 8191,
          Flag::inherited },
        { "a tritone, a major and a minor third below the line", "C5", { { "F#4" }, { "E4" }, { "Eb4" } }, {}, 8191,
          Flag::inherited },
        { "the same with a minor sixth below: raised", "C5", { { "F#4" }, { "E4" }, { "Eb4" }, { "Ab4" } }, {}, 10191,
          Flag::inherited },
    });
}

TEST (EngineMelodicSoundingChords, ThirdsToSoundingRootsAndToThePreviousNote)
{
    // Across these cases a major third takes the root's value minus 14000, and a minor third takes
    // it plus 16000, so 9000 gives -5000 and 25000. The tenth case reads C5, the key a third below
    // E5, which does not sound: 0 - 14000.
    expectCases ({
        { "a major tenth above a root with its fifth", "E4", {}, { { "C3", 9000 }, { "G3", 8191 } }, -5000, Flag::chord },
        { "a major third two octaves below a root with its fifth", "E4", {}, { { "C6", 9000 }, { "G5", 8191 } }, -5000,
          Flag::chord },
        { "a minor tenth above a root with its fifth", "Eb4", {}, { { "C3", 9000 }, { "G3", 8191 } }, 25000, Flag::chord },
        { "a minor third two octaves below a root with its fifth", "Eb4", {}, { { "C6", 9000 }, { "G6", 8191 } }, 25000,
          Flag::chord },
        { "a major third above the sounding previous note", "E4", { { "C4" } }, { { "C4", 9000 } }, -5000, Flag::chord },
        { "a minor third above the sounding previous note", "Eb4", { { "C4" } }, { { "C4", 9000 } }, 25000, Flag::chord },
        { "a major third above the previous note an octave up", "E4", { { "C5" } }, { { "C5", 9000 } }, -5000, Flag::chord },
        { "a minor third above the previous note an octave up", "Eb4", { { "C5" } }, { { "C5", 9000 } }, 25000, Flag::chord },
        // The value comes from the nearest place even when the previous note stands farther away.
        { "a major tenth above the previous note reads the third below", "E5", { { "C4" } }, { { "C4", 9000 } }, -14000,
          Flag::chord },
        { "the previous note two octaves and a third up reads a sixth up", "E4", { { "G#6" } }, { { "G#6", 9000 } }, -14000,
          Flag::chord },
        { "the previous note not sounding", "E4", { { "C4" } }, {}, leftAlone },
    });
}

TEST (EngineMelodicContexts, TritoneAndMajorThirdFlagsOfTheLine)
{
    struct Row
    {
        const char* name;
        int iv[7];
        int32_t emotion;
        int tritone;       // chordContext3
        int majorThird;    // chordContext5
    };
    // The rows probe how far back each flag looks. A major third (-8 or 4) in slot 4 sets
    // chordContext5, but one in slot 5 does not. The same tritone and fourth set chordContext3 at
    // 4000 but not at the default 2000, and a fourth only in slot 5 does not set it.
    const Row rows[] {
        { "tritone and fourth, strong emotion", { 6, 5, 100, 100, 100, 100, 100 }, 4000, 1, 0 },
        { "tritone and fourth, default emotion", { 6, 5, 100, 100, 100, 100, 100 }, 2000, 0, 0 },
        { "tritone and minor sixth", { -6, 100, 100, 100, -9, 100, 100 }, 2001, 1, 0 },
        { "tritone fourth back", { 100, 100, 100, 6, 3, 100, 100 }, 4000, 0, 0 },
        { "fourth sixth back", { 6, 100, 100, 100, 100, -7, 100 }, 4000, 0, 0 },
        { "major third fifth back", { 100, 100, 100, 100, -8, 100, 100 }, 2000, 0, 1 },
        { "major third sixth back", { 100, 100, 100, 100, 100, 4, 100 }, 2000, 0, 0 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        ZulpCode e;
        e.resetState_all();
        // Each flag starts opposite to its expected value, so a pass shows that melodicAnalysis
        // wrote it rather than left it.
        e.chordContext3 = 1 - r.tritone;   // stale flags from an earlier note
        e.chordContext5 = 1 - r.majorThird;
        e.emotionStrength = r.emotion;
        for (int k = 0; k < 7; ++k)
            e.recentInterval[k] = r.iv[k];
        e.noteValue[60] = 8191;   // the same key sounds: the flags are set all the same
        e.melodicAnalysis (60);
        EXPECT_EQ (e.chordContext3, r.tritone);
        EXPECT_EQ (e.chordContext5, r.majorThird);
    }
}

namespace
{
// A melody through the whole note-on path on channel 1: melodic mode, automatic mode off, open
// strings other than A off. "C4" is played and released before the next note, "C4+" is held.
struct Melody
{
    ZulpCode engine;
    // Each token moves the clock 0.05 to its release and 0.05 more after it, so note-ons come 0.1
    // apart, starting at 10.0.
    float now = 10.0f;

    explicit Melody (int32_t emotion = 2000)
    {
        engine.resetState_all();
        // Every channel is switched on, so the notes on channel 1 are handled.
        for (auto& on : engine.channelActive)
            on = 1;
        engine.autoMode = 0;
        engine.popMode = 1;
        engine.emotionStrength = emotion;
    }

    std::vector<int> play (std::initializer_list<std::string> notes)
    {
        std::vector<int> results;
        for (const std::string& token : notes)
        {
            // A trailing '+' keeps the note held for the rest of the melody. It is stripped before
            // the name is parsed.
            const bool held = token.back() == '+';
            const int n = noteNumber (held ? token.substr (0, token.size() - 1).c_str() : token.c_str());
            // Channel 1 at velocity 100. The value this returns is what the tests compare.
            results.push_back (engine.process (now, 1, n, 100));
            now += 0.05f;
            if (! held)
                engine.releaseNote (now, 0, n);
            now += 0.05f;
        }
        return results;
    }
};

using Results = std::vector<int>;
}

// Results rise by 100 for every 1000 of value, with zero cents (8191) at 1419. So 1469 is 8691,
// 1219 is 6191 and 1619 is 10191.
TEST (EngineMelodicMelodies, ResultsThroughTheNoteOnPath)
{
    // A leading note under a dominant, repeated, then resolving a fourth above the G.
    EXPECT_EQ (Melody().play ({ "F#4", "D#4", "C#4", "G4", "B4", "B4", "C5" }),
               (Results { 1419, 1419, 1619, 1419, 1469, 1469, 1219 }));
    // At emotion 4000 the leading note B4 rises to 1519 (9191), 50 above the run at the default
    // strength.
    EXPECT_EQ (Melody (4000).play ({ "F#4", "D#4", "C#4", "G4", "B4", "B4" }),
               (Results { 1419, 1419, 1619, 1419, 1519, 1519 }));

    // A fourth left equal-tempered (a minor third before it), then repeated: the repeat has nothing to
    // take over and becomes a pure fourth above the C.
    EXPECT_EQ (Melody().play ({ "Ab4", "C4", "F4", "F4" }), (Results { 1419, 1419, 1419, 1219 }));

    // A scale rising from G: C a pure fourth above the G, D a pure fifth above it.
    EXPECT_EQ (Melody().play ({ "G4", "A4", "B4", "C5", "D5" }), (Results { 1419, 1419, 1419, 1219, 1619 }));

    // An octave leap takes the tuning of the note below.
    EXPECT_EQ (Melody().play ({ "G3", "C4", "C5" }), (Results { 1419, 1219, 1219 }));

    // A triad built note by note: a pure third above the sounding previous note, then a pure fifth.
    Melody triad;
    // Every note is held, so E4 finds C4 sounding and takes 8191 - 14000 = -5809, encoded as 19.
    // G4, a fifth above C4, gives 1619.
    EXPECT_EQ (triad.play ({ "C4+", "E4+", "G4+" }), (Results { 1419, 19, 1619 }));
    // chordFlag reflects only the last analysis, the one for G4.
    EXPECT_EQ (triad.engine.chordFlag, 0);
    EXPECT_EQ (triad.engine.harmonicValue[64], -5809);   // the third was placed as a chord note
}
