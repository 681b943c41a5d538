// Melodic mode: a note placed by the melodic line (octaves, fifths and fourths to the recent notes,
// semitone steps, leading notes raised by the emotion strength), with sounding chords consulted late.
#include "EngineQueries.h"
#include "ZulpCode.h"

namespace
{
constexpr int32_t majorThirdUnsounded = 9141;   // +0.95 cents, before the emotion raise
constexpr int32_t tritoneContext = 6191;        // -2 cents
constexpr int32_t minorThirdContext = 12191;    // +4 cents

// A step up a fifth or down a major third, as pitch classes (7, -5, 8, -4): a line holding one is
// not read as a plain fourth.
bool isFifthStep (int iv) { return isOneOf (iv, { -5, -4, 7, 8 }); }

// A per-note flag read at a note that may lie off the keyboard or be an empty history slot.
int32_t flagAt (const int32_t (&flags)[128], int note) { return isNoteNumber (note) ? flags[note] : 0; }

// Pure thirds above a root sounding an octave or two away, when the root's fifth sounds as well.
struct SoundingChordRow
{
    int root;          // where the root sounds, from the new note
    int fifth[2];      // where its fifth may sound
    int32_t third;     // the third's offset from the root's value
};
constexpr SoundingChordRow soundingChords[] {
    { -16, { -21, -9 }, pitch::pureMajorThird },    // a major tenth above the root
    { +20, { +15, -9 }, pitch::pureMajorThird },    // a major third above the root, two octaves down
    { -15, { -20, -8 }, pitch::pureMinorThird },    // a minor tenth above the root
    { +21, { +16, +28 }, pitch::pureMinorThird },   // a minor third above the root, two octaves down
};

// Pure thirds to the previous note while it still sounds. The value always comes from the nearest
// of the four places, even when the previous note stands at one of the farther ones.
struct PreviousNoteRow
{
    int at[4];         // where the previous note may stand, from the new note
    int32_t third;     // the offset from the value at at[0]
};
constexpr PreviousNoteRow previousNoteThirds[] {
    { { -4, -16, -28, -40 }, pitch::pureMajorThird },   // a major third above the previous note
    { { -3, -15, -27, -39 }, pitch::pureMinorThird },   // a minor third above the previous note
    { { +8, +20, +28, +40 }, pitch::pureMajorThird },   // a major third above it, an octave down
    { { +9, +21, +29, +41 }, pitch::pureMinorThird },   // a minor third above it, an octave down
};
}

void ZulpCode::melodicAnalysis (int n)
{
    if (! isNoteNumber (n))
        return;

    const Around at { *this, n };
    const int32_t* const iv = recentInterval;
    const int32_t* const rn = recentNote;
    const int32_t* const mv = recentMelodicValue;
    const int32_t* const hv = recentHarmonicValue;
    const IntervalSet S = IntervalSet::of (recentInterval, 7);
    const int32_t E = emotionStrength;

    // Whether one of the intervals to slots first..last is one of the values.
    auto intervalsInclude = [iv] (int first, int last, std::initializer_list<int> values) {
        for (int k = first; k <= last; ++k)
            if (isOneOf (iv[k], values))
                return true;
        return false;
    };
    auto inherit = [this, n] (int32_t value) {
        currentValue = value;
        inheritedFlag = 1;
        inheritedMark[n] = 1;
    };
    auto fromChord = [this] (int32_t value) {
        currentValue = value;
        chordFlag = 1;
    };
    // The stored value of a sounding note, preferring the one it got from a chord.
    auto soundingValue = [this] (int note) { return harmonicValue[note] > 0 ? harmonicValue[note] : noteValue[note]; };

    // A tritone in the last three steps and a fourth or minor third among the last five, with a
    // raised emotion strength; and a major third among the last five.
    chordContext3 = (E > 2000 && intervalsInclude (0, 2, { 6, -6 }) && intervalsInclude (0, 4, { 5, -7, 3, -9 })) ? 1 : 0;
    chordContext5 = intervalsInclude (0, 4, { 4, -8 }) ? 1 : 0;

    // The same key still sounding: keep its value.
    if (at.presentAt (0))
    {
        currentValue = soundingValue (n);
        return;
    }

    // An octave leap from a recent note: take that note's value.
    for (int k = 0; k <= 5; ++k)
    {
        if (rn[k] == n - 12 || rn[k] == n + 12)
        {
            if (hv[k] != pitch::equal)
                inherit (hv[k]);
            else if (mv[k] != pitch::equal)
                currentValue = mv[k];
            return;
        }
    }

    // The note sounding one or more octaves above.
    for (int k = 1; k <= 7 && n + 12 * k <= 127; ++k)
    {
        if (at.presentAt (12 * k))
        {
            currentValue = soundingValue (n + 12 * k);
            return;
        }
    }

    // A falling whole tone from a sharpened note keeps a quarter of its raise, unless the note's
    // leading note (a semitone below, or an octave above that) was placed harmonically, by a chord
    // or with an inherited tuning.
    if (rn[0] == n + 2 && hv[0] > pitch::equal && ! S.hasAny ({ 3, -9 }))
    {
        if (flagAt (harmonicPlaced, n + 11) == 0 && flagAt (harmonicPlaced, n - 1) == 0)
            currentValue = hv[0] + (24573 - 3 * hv[0]) / 4;
        return;
    }

    // A repeated note takes its previous value. When neither analysis placed the first sounding,
    // there is nothing to repeat and the later rules place the note.
    if (n == rn[0] && hv[0] != pitch::equal)
    {
        inherit (hv[0]);
        return;
    }
    if (n == rn[0] && mv[0] != pitch::equal)
    {
        currentValue = mv[0];
        return;
    }

    // A return to the note before last, other than across a fifth or fourth: its value again, or
    // half of its chord deviation when that value was itself inherited and the line falls back.
    if (n == rn[1] && ! isOneOf (iv[0], { -7, -5, 5, 7 }))
    {
        if (hv[1] == pitch::equal)
        {
            if (mv[1] != pitch::equal)
                currentValue = mv[1];
        }
        else if (inheritedMark[n] != 1)
        {
            inherit (hv[1]);
        }
        else if (n < rn[0])
        {
            currentValue = (hv[1] - pitch::equal) / 2 + pitch::equal;
        }
        return;
    }

    // A pure fifth above a sounding note.
    if (at.presentAt (-7))
    {
        currentValue = at.valueAt (-7) + pitch::pureFifthAbove;
        return;
    }
    // A pure fifth below a sounding note.
    if (at.presentAt (+7))
    {
        currentValue = at.valueAt (+7) - pitch::pureFifthAbove;
        return;
    }
    // A pure fourth above a sounding note, when the line holds no third or fifth step against it.
    if (at.presentAt (-5) && ! isOneOf (iv[0], { -3, 9 }) && ! isOneOf (iv[1], { -3, 9, -4, 8 })
        && ! isOneOf (iv[2], { -3, 9 }) && ! isFifthStep (iv[2]) && ! isFifthStep (iv[3])
        && ! isFifthStep (iv[4]) && ! isOneOf (iv[5], { -5, 7 }))
    {
        currentValue = at.valueAt (-5) + pitch::pureFourthAbove;
        return;
    }
    // A pure fourth above a sounding stack of fourths.
    if (at.presentAt (-5) && at.presentAt (-10) && at.presentAt (-15) && at.presentAt (-20))
    {
        currentValue = at.valueAt (-5) + pitch::pureFourthAbove;
        return;
    }
    // A pure fourth below a sounding note.
    if (at.presentAt (+5))
    {
        currentValue = at.valueAt (+5) - pitch::pureFourthAbove;
        return;
    }

    // A pure fifth above the previous note, unless the leap is a twelfth or more or a major third
    // sounds below.
    if (isOneOf (iv[0], { 7, -5 }) && rn[0] > n - 18 && ! at.occupiedAt (-4))
    {
        currentValue = mv[0] + pitch::pureFifthAbove;
        return;
    }
    // A pure fifth above the note before last.
    if (isOneOf (iv[1], { 7, -5 }) && rn[1] > n - 18)
    {
        currentValue = mv[1] + pitch::pureFifthAbove;
        return;
    }
    // A pure fourth above the previous note, when no third or fifth step leads to it.
    if (isOneOf (iv[0], { -7, 5 }) && ! isOneOf (iv[1], { -4, -3, 8, 9 }) && ! isFifthStep (iv[2])
        && ! isFifthStep (iv[3]) && ! isFifthStep (iv[4]) && ! isOneOf (iv[5], { -5, 7 }))
    {
        currentValue = mv[0] + pitch::pureFourthAbove;
        return;
    }
    // A pure fourth above the note before last.
    if (isOneOf (iv[1], { -7, 5 }) && rn[1] > n - 18)
    {
        currentValue = mv[1] + pitch::pureFourthAbove;
        return;
    }
    // A pure fourth above the third note back, when no whole-tone step joins them, unless the
    // previous note was inherited.
    if (isOneOf (iv[2], { -7, 5 }) && ! isOneOf (iv[0], { 2, -10 }) && ! isOneOf (iv[1], { 2, -10 })
        && ! isOneOf (iv[3], { 2, -10 }) && rn[2] > n - 18)
    {
        if (flagAt (inheritedMark, rn[0]) == 0)
            currentValue = mv[2] + pitch::pureFourthAbove;
        return;
    }

    // Chromatic steps stay equal-tempered.
    if ((iv[0] == 1 && isOneOf (iv[1], { 2, -10 })) || (iv[0] == -1 && isOneOf (iv[1], { -2, 10 }))
        || (iv[0] == -11 && iv[1] == -10) || (iv[0] == 11 && iv[1] == 10))
    {
        currentValue = pitch::equal;
        return;
    }

    // The third of a major chord in the line (no minor seventh), no minor third sounding above: a
    // quarter of the emotion strength above the sounding note a third below, else that quarter
    // above a point nearly a cent sharp.
    if (chordContext1 == 1 && ! at.occupiedAt (+3))
    {
        inherit ((at.occupiedAt (-4) ? at.valueAt (-4) : majorThirdUnsounded) + E / 4);
        return;
    }
    // A major third, a tritone and a fifth in the line, no fourth among the last five notes: raised
    // by the emotion strength, by half of it when the line falls a semitone onto the note.
    if (chordContext2 == 1 && chordContext4 == 0)
    {
        if (at.occupiedAt (-4))
            inherit (at.valueAt (-4) + E);
        else if (rn[0] == n + 1)
            inherit (E / 2 + pitch::equal);
        else
            inherit (E + pitch::equal);
        return;
    }

    // A scale rising by two whole tones, a semitone and a whole tone (G, A, B, C, D) to the fifth of
    // its first note.
    if (isOneOf (iv[0], { 2, -10 }) && isOneOf (iv[1], { 3, -9 }) && isOneOf (iv[2], { 5, -7 })
        && isOneOf (iv[3], { 7, -5 }))
    {
        currentValue = mv[3] + pitch::pureFifthAbove;
        return;
    }

    // A tritone and a fourth or minor third in the line, with a strong emotion, no major third and
    // no thirds or fifth steps behind: two cents flat.
    if (chordContext3 == 1 && chordContext5 == 0 && ! isOneOf (iv[1], { -3, 9, -4, 8 })
        && ! isOneOf (iv[2], { -3, 9 }) && ! isFifthStep (iv[2]) && ! isFifthStep (iv[3])
        && ! isFifthStep (iv[4]) && ! isOneOf (iv[5], { -5, 7 }))
    {
        currentValue = tritoneContext;
        return;
    }

    // A leading note under a dominant (a major third and a fourth or fifth in the line, with the
    // minor seventh, no minor third): the emotion strength above a sounding note a third below, else
    // a quarter of it above equal temperament.
    if ((S.hasAll ({ 5, 4 }) || S.hasAll ({ -7, 4 }) || S.hasAll ({ -7, -8 })) && S.hasAny ({ 10, -2 })
        && ! S.hasAny ({ -3, 9 }))
    {
        inherit (at.occupiedAt (-4) ? at.valueAt (-4) + E : E / 4 + pitch::equal);
        return;
    }

    // A minor third, a whole tone and a major sixth in the line: four cents sharp.
    if ((S.hasAll ({ 3, 2 }) || S.hasAll ({ -9, 2 }) || S.hasAll ({ -9, -10 })) && S.hasAny ({ 9, -3 }))
    {
        inherit (minorThirdContext);
        return;
    }

    // A tritone among sixths: equal-tempered, or raised by the emotion strength over a major third.
    if ((S.hasAll ({ 6, 8 }) && S.hasAny ({ 9, -3 })) || ((S.hasAll ({ 6, -4 }) || S.hasAll ({ -6, -4 })) && S.has (-3)))
    {
        inherit (S.hasAny ({ 4, -8 }) ? E + pitch::equal : pitch::equal);
        return;
    }

    // Chords on sounding notes: a third above a root an octave or two away.
#pragma GCC unroll 4
    for (const auto& row : soundingChords)
    {
        if (at.presentAt (row.root) && (at.presentAt (row.fifth[0]) || at.presentAt (row.fifth[1])))
        {
            fromChord (at.valueAt (row.root) + row.third);
            return;
        }
    }
    // ... or a third to the previous note while it sounds.
#pragma GCC unroll 4
    for (const auto& row : previousNoteThirds)
    {
        for (int d : row.at)
        {
            if (at.presentAt (d) && rn[0] == n + d)
            {
                fromChord (at.valueAt (row.at[0]) + row.third);
                return;
            }
        }
    }

    // Any note sounding one or more octaves above, even one placed flat of zero.
    for (int k = 1; k <= 7 && n + 12 * k <= 127; ++k)
    {
        if (at.occupiedAt (12 * k))
        {
            const int octave = n + 12 * k;
            currentValue = harmonicValue[octave] != 0 ? harmonicValue[octave] : noteValue[octave];
            return;
        }
    }

    // Otherwise the value stays as the general steps left it.
}
