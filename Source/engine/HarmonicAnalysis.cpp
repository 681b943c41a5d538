// Harmonic mode: a note placed by octaves and unisons, fifths to the recent notes, chord templates
// of the recent intervals and the chord that sounds at this moment. The first rule that applies
// sets currentValue; when none does, it keeps what the general note-on steps left.
#include "ChordTemplates.h"
#include "EngineQueries.h"
#include "ZulpCode.h"

namespace
{
using namespace pitch;

constexpr int32_t majorThirdFromItsFifth = -16000;   // a pure major third, placed from the chord's fifth above it
constexpr int32_t minorThirdFromItsFifth = 14000;    // a pure minor third, placed from the chord's fifth above it
constexpr int32_t majorThirdOverUntunedRoot = equal + pureMajorThird;  // -14 cents
constexpr int32_t minorThirdOverUntunedRoot = equal + pureMinorThird;  // +16 cents
constexpr int32_t twoCentsFlat = equal - 2000;
constexpr int32_t twoCentsSharp = equal + 2000;
constexpr int32_t fourCentsFlat = equal - 4000;

// A chord recognised on sounding notes: the new note is the third of a sounding root whose fifth
// also sounds. The value is the root's plus the pure third; no note may sound at the offsets
// listed as silent.
struct ThirdOverSoundingRoot
{
    int lowestNote, highestNote;
    int root, fifth;
    int silent[3];
    int silentCount;
    int32_t third;
};

constexpr ThirdOverSoundingRoot thirdsOverSoundingRoots[] {
    // a major tenth above a sounding root, its fifth between them
    { 20, 127, -16, -9, { -19 }, 1, pureMajorThird },
    // a major tenth above a sounding root, its fifth below it
    { 22, 127, -16, -21, { -7, -19 }, 2, pureMajorThird },
    // a major third above a sounding root that has its fifth below it
    { 20, 127, -4, -9, { -7, -19 }, 2, pureMajorThird },
    // the major third a minor sixth below its root, the root's fifth above the root
    { 20, 112, 8, 15, { -7, -19, 5 }, 3, pureMajorThird },
    // the major third a minor sixth below its root, the root's fifth between them
    { 20, 119, 8, 3, { -7, -19, 5 }, 3, pureMajorThird },
    // a major third above a sounding root, its fifth above
    { 8, 124, -4, 3, { -7 }, 1, pureMajorThird },
    // a minor tenth above a sounding root, its fifth between them
    { 20, 127, -15, -8, { -19 }, 1, pureMinorThird },
    // a minor tenth above a sounding root, its fifth below it
    { 21, 127, -15, -20, { -7, -19 }, 2, pureMinorThird },
    // a minor third above a sounding root that has its fifth below it
    { 20, 127, -3, -8, { -7, -19 }, 2, pureMinorThird },
    // the minor third a major sixth below its root, the root's fifth above the root
    { 20, 111, 9, 16, { -7, -19, 5 }, 3, pureMinorThird },
    // the minor third a major sixth below its root, the root's fifth between them
    { 20, 118, 9, 4, { -7, -19, 5 }, 3, pureMinorThird },
    // a minor third above a sounding root, its fifth above
    { 8, 124, -3, 4, { -7 }, 1, pureMinorThird },
};

bool applies (const ThirdOverSoundingRoot& rule, const Around& at)
{
    if (at.n < rule.lowestNote || at.n > rule.highestNote)
        return false;
    if (! at.presentAt (rule.root) || ! at.presentAt (rule.fifth))
        return false;
    for (int i = 0; i < rule.silentCount; ++i)
        if (at.occupiedAt (rule.silent[i]))
            return false;
    return true;
}

// "the recent intervals contain {a, b, c}" for one of the given triples
bool containsOneOf (IntervalSet s, const int (&triples)[4][3])
{
    for (const auto& t : triples)
        if (s.hasAll ({ t[0], t[1], t[2] }))
            return true;
    return false;
}
}

void ZulpCode::harmonicAnalysis (int n)
{
    if (! isNoteNumber (n))
        return;

    const Around at { *this, n };
    const auto& iv = recentInterval;
    const auto& rn = recentNote;
    const auto& mv = recentMelodicValue;
    const auto& hv = recentHarmonicValue;
    const IntervalSet recent = IntervalSet::of (recentInterval, 7);

    auto placeInChord = [this] (int32_t v) { currentValue = v; chordFlag = 1; };
    auto inherit = [this, n] (int32_t v) { currentValue = v; inheritedFlag = 1; inheritedMark[n] = 1; };
    // a sounding key's tuning: its harmonic placement when it has one, else its stored value
    auto tuningOfKey = [this] (int key) { return harmonicValue[key] > 0 ? harmonicValue[key] : noteValue[key]; };
    // no recent note is a whole tone above the new note (it would be the note's upper neighbour)
    auto noWholeToneAboveRecently = [&] { return rn[0] != n + 2 && rn[1] != n + 2 && rn[2] != n + 2; };

    // Recent notes a fourth, a minor third and a tritone below the new note (in pitch classes).
    constexpr int fourthMinorThirdTritone[4][3] { { 5, 3, -6 }, { 5, 3, 6 }, { -7, -9, -6 }, { -7, 3, -6 } };
    chordContext3 = containsOneOf (recent, fourthMinorThirdTritone) ? 1 : 0;

    // The same key already sounds: take over its tuning.
    if (at.presentAt (0))
    {
        currentValue = tuningOfKey (n);
        return;
    }
    // An octave above sounds: take over the tuning of the nearest one.
    for (int k = 1; k <= 7 && n + 12 * k <= 127; ++k)
    {
        if (at.occupiedAt (12 * k))
        {
            currentValue = tuningOfKey (n + 12 * k);
            return;
        }
    }

    // The previous note again: keep its harmonic placement, else its melodic one.
    if (n == rn[0])
    {
        if (hv[0] != equal)
            inherit (hv[0]);
        else if (harmonicValue[n] > 0)
            currentValue = harmonicValue[n];
        else if (mv[0] != equal)
            currentValue = mv[0];
        return;
    }

    // The pitch class of the note before last (or the one before that) comes back, after a step
    // that was no fifth or fourth and not from A4: the key's own harmonic placement while it
    // sounds, else what that earlier note was given melodically.
    const bool lastStepWasFifth = isOneOf (iv[0], { -7, -5, 5, 7 });
    for (int k = 1; k <= 2; ++k)
    {
        if ((n == rn[k] || iv[k] == 0) && rn[0] != 69 && ! lastStepWasFifth)
        {
            if (harmonicValue[n] > 0)
                currentValue = harmonicValue[n];
            else if (mv[k] != equal)
                currentValue = mv[k];
            return;
        }
    }

    // A fifth above the previous note, with no third of a chord around: a pure fifth above it.
    if (isOneOf (iv[0], { 7, -5 }) && mv[0] > 0 && iv[1] != -2 && ! at.occupiedAt (3) && ! at.occupiedAt (-4))
    {
        currentValue = mv[0] + pureFifthAbove;
        return;
    }
    // A fifth above the note before last, with nothing sounding around that could be its chord.
    if (isOneOf (iv[1], { 7, -5 }) && mv[1] > 0 && iv[0] != -4 && ! at.occupiedAtAny ({ -6, -10, -7, 5, -4 }))
    {
        currentValue = mv[1] + pureFifthAbove;
        return;
    }
    // A fourth above the previous note: a pure fourth.
    if (isOneOf (iv[0], { -7, 5 }) && mv[0] > 0)
    {
        currentValue = mv[0] + pureFourthAbove;
        return;
    }
    // A fourth above the note before last: a pure fourth.
    if (isOneOf (iv[1], { -7, 5 }) && mv[1] > 0)
    {
        currentValue = mv[1] + pureFourthAbove;
        return;
    }

    // Recent notes a major third and a fourth below the new note (in pitch classes), none a whole
    // tone above, and no fifth or fourth sounding: a pure major third over the sounding note a
    // major third below, or 14 cents flat when none sounds there.
    if (chordContext1 == 1 && ! at.occupiedAtAny ({ -7, 5, 7, -5 }))
    {
        placeInChord (at.occupiedAt (-4) ? at.valueAt (-4) + pureMajorThird : majorThirdOverUntunedRoot);
        return;
    }

    computeIntervalList (recentInterval, intervalList);
    const ChordTemplateReader templates (intervalList);
    auto groupTakes = [&] (int g) { return templates.groupMatches (templateGroups[g], TemplateMatch::takes); };
    auto groupFullyTakes = [&] (int g) { return templates.groupMatches (templateGroups[g], TemplateMatch::fullyTakes); };

    // Template group G1: the previous note's melodic tuning less 14 cents (a pure major third),
    // unless a recent note lies a whole tone above the new one (then the note keeps its value).
    if (groupTakes (0))
    {
        if (noWholeToneAboveRecently())
            placeInChord (mv[0] + pureMajorThird);
        return;
    }
    // Template groups G2 and G3: the previous note's melodic tuning less 14 cents (a pure major third).
    if (groupTakes (1) || groupTakes (2))
    {
        placeInChord (mv[0] + pureMajorThird);
        return;
    }
    // Template group G4, all four intervals: a pure minor third over the sounding note a minor
    // third below, or 16 cents sharp when none sounds there.
    if (groupFullyTakes (3))
    {
        placeInChord (at.occupiedAt (-3) ? at.valueAt (-3) + pureMinorThird : minorThirdOverUntunedRoot);
        return;
    }
    // Template group G5: the previous note's melodic tuning less 14 cents (a pure major third).
    if (groupTakes (4))
    {
        placeInChord (mv[0] + pureMajorThird);
        return;
    }

    // A third over a sounding root whose fifth sounds too: the root's tuning plus the pure third.
    // (unrolled, so that every row's offsets and note range are constants of the code)
#pragma GCC unroll 12
    for (const auto& rule : thirdsOverSoundingRoots)
    {
        if (applies (rule, at))
        {
            placeInChord (at.valueAt (rule.root) + rule.third);
            return;
        }
    }

    // Recent notes a major third, a tritone and a fifth below the new note: 2 cents flat.
    if (chordContext2 == 1)
    {
        currentValue = twoCentsFlat;
        return;
    }

    // A scale rising to its fifth (G A B C, then D): the new note a whole tone, a minor third, a
    // fourth and a fifth above the four recent notes: a pure fifth over the first, 2 cents sharp.
    if (isOneOf (iv[0], { 2, -10 }) && isOneOf (iv[1], { 3, -9 }) && isOneOf (iv[2], { 5, -7 }) && isOneOf (iv[3], { 7, -5 }))
    {
        currentValue = twoCentsSharp;
        return;
    }

    // Recent notes a fourth, a minor third and a tritone below, and no fifth sounding below nor
    // fourth above: 4 cents flat.
    if (chordContext3 == 1 && ! at.occupiedAt (-7) && ! at.occupiedAt (5))
    {
        currentValue = fourCentsFlat;
        return;
    }

    // Template group G6, all four intervals: the previous note's melodic tuning less 14 cents.
    if (groupFullyTakes (5))
    {
        placeInChord (mv[0] + pureMajorThird);
        return;
    }

    // A recent note a semitone above (the new note leads to it), a minor third to one of the last
    // two notes and no fifth or fourth sounding: the previous note's melodic tuning less 14 cents,
    // unless a recent note lies a whole tone above (then the note keeps its value).
    bool leadsToARecentNote = false;
    for (int k = 0; k < 5; ++k)
        leadsToARecentNote = leadsToARecentNote || isOneOf (iv[k], { -1, 11 });
    if (leadsToARecentNote)
    {
        if ((isOneOf (iv[0], { -3, 9 }) || isOneOf (iv[1], { -3, 9 })) && ! at.occupiedAtAny ({ -7, 5, 7, -5 }))
        {
            if (noWholeToneAboveRecently())
                placeInChord (mv[0] + pureMajorThird);
            return;
        }
    }

    // Intervals to the notes that sound now.
    const int32_t fifthBelow = at.valueAt (-7);
    const int32_t fourthAbove = at.valueAt (5);
    const int32_t fifthAbove = at.valueAt (7);
    const int32_t fourthBelow = at.valueAt (-5);
    const bool free = fifthBelow == 0 && fourthAbove == 0 && fifthAbove == 0 && fourthBelow == 0;

    // a pure fifth over a sounding note, unless a note a major third or a minor seventh below sounds too
    if (fifthBelow > 0 && ! at.occupiedAt (-10) && ! at.occupiedAt (-4))
    {
        currentValue = fifthBelow + pureFifthAbove;
        return;
    }
    // a pure fifth under a sounding note
    if (fifthAbove > 0)
    {
        currentValue = fifthAbove - pureFifthAbove;
        return;
    }
    // a pure fourth over a sounding note
    if (fourthBelow > 0)
    {
        currentValue = fourthBelow + pureFourthAbove;
        return;
    }
    // a pure fourth under a sounding note
    if (fourthAbove > 0)
    {
        currentValue = fourthAbove - pureFourthAbove;
        return;
    }
    // a minor third below the previous note, with a sounding root a major third below: the
    //     major third of that chord, placed from the previous note as its fifth
    if (isOneOf (iv[0], { -3, 9 }) && ! isOneOf (iv[1], { 3, -9 }) && free && at.presentAtAny ({ -4, 8 }))
    {
        placeInChord (mv[0] + majorThirdFromItsFifth);
        return;
    }
    // a major third below the previous note, with a sounding root a minor third below: the
    //     minor third of that chord, placed from the previous note as its fifth
    if (isOneOf (iv[0], { -4, 8 }) && free && at.presentAtAny ({ -3, 9 }))
    {
        placeInChord (mv[0] + minorThirdFromItsFifth);
        return;
    }
    // the major third of a sounding root and fifth: pure against the root a major third below
    if (at.presentAtAny ({ -4, 8 }) && at.presentAtAny ({ -9, 3 }) && free)
    {
        placeInChord (at.valueAt (-4) + pureMajorThird);
        return;
    }
    // the minor third of a sounding root and fifth: pure against the fifth a major third above
    if (at.presentAtAny ({ 4, -8 }) && at.presentAtAny ({ 9, -3 }) && free)
    {
        placeInChord (at.valueAt (4) + minorThirdFromItsFifth);
        return;
    }
    // a major third (or tenth, ...) above the previous note while it sounds: pure against
    //     the root a major third below
    if ((at.presentAt (-4) && n == rn[0] + 4) || (at.presentAt (-16) && n == rn[0] + 16)
        || (at.presentAt (-28) && n == rn[0] + 28) || (at.presentAt (-40) && n == rn[0] + 40))
    {
        placeInChord (at.valueAt (-4) + pureMajorThird);
        return;
    }
    // a minor third (or tenth, ...) above the previous note while it sounds: pure against
    //     the root a minor third below
    if ((at.presentAt (-3) && n == rn[0] + 3) || (at.presentAt (-15) && n == rn[0] + 15)
        || (at.presentAt (-27) && n == rn[0] + 27) || (at.presentAt (-39) && n == rn[0] + 39))
    {
        placeInChord (at.valueAt (-3) + pureMinorThird);
        return;
    }
    // the previous note sounds a minor sixth or thirteenth above, or a major third two or three
    //     octaves above (offsets 8, 20, 28, 40): the major third of the root at +8, always taken
    //     from that key
    if ((at.presentAt (8) && rn[0] == n + 8) || (at.presentAt (20) && rn[0] == n + 20)
        || (at.presentAt (28) && rn[0] == n + 28) || (at.presentAt (40) && rn[0] == n + 40))
    {
        placeInChord (at.valueAt (8) + pureMajorThird);
        return;
    }
    // the previous note sounds a major sixth or thirteenth above, or a fourth two or three
    //     octaves above (offsets 9, 21, 29, 41): the minor third of the root at +9, always taken
    //     from that key
    if ((at.presentAt (9) && rn[0] == n + 9) || (at.presentAt (21) && rn[0] == n + 21)
        || (at.presentAt (29) && rn[0] == n + 29) || (at.presentAt (41) && rn[0] == n + 41))
    {
        placeInChord (at.valueAt (9) + pureMinorThird);
        return;
    }
}
