// The note-on path of the engine: range and keyswitches, bookkeeping, chords on sounding notes,
// phrase starts, automatic mode, then the mode's analysis, storing and encoding.
#include "EngineQueries.h"
#include "ZulpCode.h"

#include <climits>
#include <cstddef>

namespace
{
using namespace pitch;

constexpr int32_t seventhAsTwoFourths = -4000;  // a minor seventh as two pure fourths, 4 cents flat
constexpr int32_t diminishedThird = -6000;      // a minor third inside a diminished chord, 6 cents flat
constexpr int32_t fourCentsFlat = equal - 4000;

// Unison, minor and major third, fourth, fifth, minor and major sixth, as distances 0..11 between
// pitch classes, one bit each.
constexpr uint32_t consonantDistances = (1u << 0) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 7) | (1u << 8)
                                      | (1u << 9);
bool isConsonant (int32_t distance)
{
    return distance >= 0 && distance <= 11 && ((consonantDistances >> distance) & 1u) != 0;
}

// A chord recognised on the notes that sound now: a note at `anchor` and at least one of the
// `alongside` notes sound with values above 0, and nothing sounds at the `silent` offsets. The new
// note takes the anchor's value plus `offset`.
struct SoundingChordRule
{
    int anchor;
    int alongside[8];
    int alongsideCount;
    int silent[2];
    int silentCount;
    int32_t offset;
    bool chord;  // a chord placement (raises the chord flag)
};

// The chord rules tried before the tritone case.
constexpr SoundingChordRule chordsBeforeTheTritone[] {
    // a major third above a sounding root whose fifth also sounds
    { -4, { 3, 15, -9, -21 }, 4, {}, 0, pureMajorThird, true },
    // a major tenth above a sounding root whose fifth also sounds
    { -16, { 3, 15 }, 2, {}, 0, pureMajorThird, true },
    // the major third a minor sixth below a sounding root whose fifth also sounds
    { 8, { 3, 15 }, 2, {}, 0, pureMajorThird, true },
    // a minor third above a sounding root whose fifth also sounds
    { -3, { 4, 16, -8, -20 }, 4, {}, 0, pureMinorThird, true },
    // a minor tenth above a sounding root whose fifth also sounds
    { -15, { 4, 16 }, 2, {}, 0, pureMinorThird, true },
    // the minor third a major sixth below a sounding root whose fifth also sounds
    { 9, { 4, 16 }, 2, {}, 0, pureMinorThird, true },
    // a minor seventh above a sounding root with another chord note
    { -10, { -6, -3, 9, -7, 5 }, 5, {}, 0, seventhAsTwoFourths, false },
    // a minor seventh and an octave above a sounding root with another chord note
    { -22, { -6, -3, 9, -7, 5 }, 5, {}, 0, seventhAsTwoFourths, false },
    // the minor seventh a whole tone below a sounding root with another chord note
    { 2, { -6, -3, 9, 6, 18, 5, 17, -7 }, 8, {}, 0, seventhAsTwoFourths, false },
};

// The chord rules tried after the tritone case.
constexpr SoundingChordRule chordsAfterTheTritone[] {
    // a minor third above a sounding note, a tritone from another: diminished
    { -3, { -6, 6 }, 2, {}, 0, diminishedThird, false },
    // a minor third (an octave down) over the sounding note a major sixth above, diminished,
    //     with no octave of the new note sounding
    { 9, { 18, 17 }, 2, { 24, 12 }, 2, diminishedThird, false },
    // a minor seventh (an octave down) from the sounding root a ninth above
    { 14, { 9, 18, 21, 30, 5, 17, 29 }, 7, {}, 0, seventhAsTwoFourths, false },
    // a minor seventh (two octaves down) from the sounding root two octaves and a whole tone above
    { 26, { 18, 21, 30, 17, 29 }, 5, {}, 0, seventhAsTwoFourths, false },
    // the diminished minor third over a major sixth again, with both sounding notes an octave higher
    { 21, { 30, 29 }, 2, { 24, 12 }, 2, diminishedThird, false },
};

bool applies (const SoundingChordRule& rule, const Around& at)
{
    if (! at.presentAt (rule.anchor))
        return false;

    bool alongside = false;
    for (int i = 0; i < rule.alongsideCount && ! alongside; ++i)
        alongside = at.presentAt (rule.alongside[i]);
    if (! alongside)
        return false;

    for (int i = 0; i < rule.silentCount; ++i)
        if (at.occupiedAt (rule.silent[i]))
            return false;
    return true;
}

template <std::size_t count>
const SoundingChordRule* firstApplying (const SoundingChordRule (&rules)[count], const Around& at)
{
    // Unrolled, every row's offsets become constants of the code.
#pragma GCC unroll 16
    for (const auto& rule : rules)
        if (applies (rule, at))
            return &rule;
    return nullptr;
}
}

int ZulpCode::process (float time, int channel, int note, int velocity)
{
    // A channel or note the processor never sends: not handled.
    if (channel < 1 || channel > 16 || ! isNoteNumber (note))
    {
        outOfRange = 1;
        return engineResult::neutral;
    }

    const int n = note;
    const int c = channel - 1;
    const bool keyswitch = isEnabledKeyswitch (n);
    const bool inRange = n >= lowKey[c] && n <= highKey[c];

    // Notes outside the channel's range, and the transmitter note, are not handled.
    outOfRange = (inRange || keyswitch) ? 0 : 1;
    if ((n == transmitterNote || ! inRange) && ! keyswitch)
        return engineResult::neutral;

    // A mode change from outside: entering melodic mode forgets the remembered tunings.
    if (modeChangePending == 1)
    {
        if (melodicMode == 1)
            resetState_intonation();
        modeChangePending = 0;
    }

    if (resetKeyswitchOn == 1 && n == resetKeyswitchNote)
        resetState_intonation();

    if (velocity < 1)
        return keyswitch ? engineResult::keyswitch : engineResult::neutral;

    if (n == modeKeyswitchNote && modeKeyswitchOn == 1)
    {
        const bool wasHarmonic = harmonicMode == 1;
        harmonicMode = wasHarmonic ? 0 : 1;
        melodicMode = wasHarmonic ? 1 : 0;
        modeChangePending = 1;
    }

    if (n == autoKeyswitchNote && autoKeyswitchOn == 1)
        autoMode = autoMode == 1 ? 0 : 1;

    // Keyswitch notes are never counted, stored or remembered.
    if (keyswitch)
        return engineResult::keyswitch;

    if (channelActive[c] != 0)
        tuneNoteOn (time, n);
    // (a switched-off channel stores the previous note-on's value and flags unchanged)

    return storeAndEncode (c, n);
}

void ZulpCode::tuneNoteOn (float time, int n)
{
    const Around at { *this, n };

    // Bookkeeping of the new note.
    heldNoteCount += 1;
    inheritedFlag = 0;
    chordFlag = 0;
    if (isNoteNumber (recentNote[3]))
        inheritedMark[recentNote[3]] = 0;
    noteOnCount[n] += 1;
    currentValue = equal;
    open_strings_tuning (n);

    // The first note of a phrase: after a long silence, forget the history; a pending reset of
    // the tunings happens now.
    if (heldNoteCount == 1)
    {
        if (time - lastAllReleasedTime > 1.0f)
        {
            resetState_all();
            open_strings_tuning (n);
        }
        if (intonationResetPending == 1)
        {
            resetState_intonation();
            intonationResetPending = 0;
            open_strings_tuning (n);
        }
    }

    // Chords on the notes that sound now, in both modes.
    if (const auto* rule = firstApplying (chordsBeforeTheTritone, at))
    {
        currentValue = at.valueAt (rule->anchor) + rule->offset;
        if (rule->chord)
            chordFlag = 1;
        return;
    }
    // a tritone below a sounding note, with no minor third below: a note a whole tone under the
    //     previous one takes that note's melodic tuning (if it had one), any other is 4 cents flat
    if (! at.presentAt (-3) && at.presentAt (6))
    {
        if (recentNote[0] == n + 2)
        {
            if (recentMelodicValue[0] != equal)
                currentValue = recentMelodicValue[0];
        }
        else
        {
            currentValue = fourCentsFlat;
        }
        return;
    }
    if (const auto* rule = firstApplying (chordsAfterTheTritone, at))
    {
        currentValue = at.valueAt (rule->anchor) + rule->offset;
        if (rule->chord)
            chordFlag = 1;
        return;
    }

    // Late resets: a pending reset after a note that sounded against nothing consonant, and the
    // first note after a silence longer than the reset time.
    if (intonationResetPending == 1 && consonantRecent == 0)
    {
        resetState_intonation();
        intonationResetPending = 0;
        open_strings_tuning (n);
    }
    if (heldNoteCount == 1 && time - lastAllReleasedTime > resetTime)
    {
        resetState_all();
        open_strings_tuning (n);
    }

    // Intervals from the new note to the recent notes, in pitch classes.
    for (int k = 0; k < 7; ++k)
        recentInterval[k] = recentNote[k] < 0 ? noRecentInterval : pitchClass (n) - pitchClass (recentNote[k]);

    // Whether one of the five most recent notes still sounds at a consonant interval; an A4 that
    // does so asks for a reset of the tunings at the next occasion.
    bool consonant = false;
    for (int k = 0; k < 5 && ! consonant; ++k)
    {
        const int32_t v = recentInterval[k] < 0 ? -recentInterval[k] : recentInterval[k];
        consonant = isConsonant (v) && isNoteNumber (recentNote[k]) && noteValue[recentNote[k]] > 0;
    }
    consonantRecent = consonant ? 1 : 0;
    if (consonantRecent == 1 && n == 69)
        intonationResetPending = 1;
    chordContext4 = chordContext5 = 0;

    noteOnTime[n] = time;

    // What the recent intervals say about the chord.
    const IntervalSet recent = IntervalSet::of (recentInterval, 7);
    chordContext1 = (((recent.hasAny ({ 5, -7 }) && recent.has (4)) || recent.hasAll ({ -7, -8 }))
                     && ! recent.hasAny ({ 10, -2 })) ? 1 : 0;
    for (int k = 0; k < 5; ++k)
        if (isOneOf (recentInterval[k], { 5, -7 }))
            chordContext4 = 1;
    chordContext2 = (recent.hasAll ({ 4, 6, 7 }) || recent.hasAll ({ -8, -6, -5 }) || recent.hasAll ({ 4, -6, -5 })
                     || recent.hasAll ({ 4, 6, -5 })) ? 1 : 0;

    // The first note of a phrase, with no chord in the recent intervals: A4 stays at 0 cents, and
    // (orchestral tuning) D4, G3, C3 and E5 take their open-string tuning.
    if (heldNoteCount == 1 && chordContext1 == 0 && chordContext2 == 0)
    {
        if (n == 69)
        {
            currentValue = equal;
            return;
        }
        if (popMode == 0)
        {
            switch (n)
            {
                case 62: currentValue = openD; return;
                case 55: currentValue = openG; return;
                case 48: currentValue = openC; return;
                case 76: currentValue = openE; return;
                default: break;
            }
        }
    }

    // Automatic mode: a recent note a third or sixth away played within the auto time (or, in
    // harmonic mode, the previous note within it when it is another key) means chords, so
    // harmonic mode; enough notes without that return to melodic mode. The key a semitone below
    // the mode keyswitch note holding a value blocks the switching.
    const int keyBelowModeSwitch = modeKeyswitchNote - 1;
    if (autoMode == 1 && (! isNoteNumber (keyBelowModeSwitch) || noteValue[keyBelowModeSwitch] == 0))
    {
        bool chordal = false;
        for (int k = 0; k < 7 && ! chordal; ++k)
        {
            const int other = recentNote[k];
            if (! isNoteNumber (other) || ! (time - noteOnTime[other] < autoTime))
                continue;
            const int distance = n > other ? n - other : other - n;
            chordal = isOneOf (distance, { 3, 4, 8, 9 }) || (k == 0 && other != n && harmonicMode == 1);
        }

        if (chordal)
        {
            autoCountdown = 2;
            if (melodicMode == 1)
            {
                resetState_intonation();
                open_strings_tuning (n);
            }
            harmonicMode = 1;
            melodicMode = 0;
        }
        else
        {
            if (recentNote[0] != n && autoCountdown > INT_MIN)
                autoCountdown -= 1;
            if (autoCountdown <= 0 && harmonicMode == 1)
            {
                harmonicMode = 0;
                melodicMode = 1;
            }
        }
    }

    if (harmonicMode == 1)
        harmonicAnalysis (n);
    else
        melodicAnalysis (n);
}

int ZulpCode::storeAndEncode (int c, int n)
{
    currentValue = currentValue < lowest ? lowest : (currentValue > highest ? highest : currentValue);
    noteValue[n] = currentValue;

    int result = (currentValue + 6000) / 10;
    // The first result of a block on a switched-off channel is neutral.
    if (channelMute[c] == 1)
    {
        channelMute[c] = 0;
        result = engineResult::neutral;
    }

    const bool placed = inheritedFlag == 1 || chordFlag == 1;
    pendingHarmonicValue = placed ? currentValue : equal;
    harmonicPlaced[n] = placed ? 1 : 0;
    lastNote = n;

    // A new note (not a repeat of the previous one) enters the history, replacing its old entry.
    if (n != recentNote[0])
    {
        int position = 6;
        for (int k = 1; k <= 5; ++k)
        {
            if (recentNote[k] == n)
            {
                position = k;
                break;
            }
        }
        reAssigneValue (position, n);
    }
    return result;
}
