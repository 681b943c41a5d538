// The engine record's construction, its resets and the bookkeeping of released notes and of the
// recent-note history.
#include "ZulpCode.h"

const int32_t chordTemplates[26][4] {
    { 7, 10, 2, 2 }, { 7, -2, 2, 2 }, { -5, -2, 2, 2 }, { -5, -2, -10, -10 },
    { -2, 1, 5, 5 }, { 10, 1, 5, 5 }, { -2, -11, -7, -7 }, { -2, 1, -7, -7 },
    { 8, 1, 4, 4 }, { -4, 1, 4, 4 }, { -4, 1, -8, -8 }, { -4, -11, -8, -8 },
    { -2, -8, -4, 1 }, { -2, -11, -8, -4 }, { 10, 8, 4, 1 }, { -2, 4, 1, 8 }, { -2, -4, 1, 4 },
    { 2, -7, -3, -3 }, { -10, -7, -3, -3 }, { 2, 9, 5, 5 }, { -3, 5, 2, 2 },
    { -1, 2, 5, 9 }, { -7, -3, -1, 2 }, { 11, 5, 9, 2 }, { -1, -3, 5, 2 }, { -1, -7, -10, -3 },
};

ZulpCode::ZulpCode()
{
    for (int k = 0; k < 16; ++k)
        highKey[k] = 127;

    for (int t = 0; t < 26; ++t)
        for (int i = 0; i < 4; ++i)
            chordTemplate[t][i] = chordTemplates[t][i];

    // Slot 0 of each list holds its empty marker, the rest zeros, until the first reset.
    recentNote[0] = noRecentNote;
    recentMelodicValue[0] = pitch::equal;
    recentHarmonicValue[0] = pitch::equal;
    recentInterval[0] = noRecentInterval;
    intervalList[0] = noRecentInterval;

    for (auto& t : noteOnTime)
        t = -100.0f;
}

void ZulpCode::resetState_intonation()
{
    for (int k = 0; k < 7; ++k)
    {
        recentMelodicValue[k] = pitch::equal;
        recentHarmonicValue[k] = pitch::equal;
    }
    pendingHarmonicValue = pitch::equal;
    currentValue = pitch::equal;
}

void ZulpCode::resetState_all()
{
    resetState_intonation();
    for (int k = 0; k < 7; ++k)
    {
        recentNote[k] = noRecentNote;
        recentInterval[k] = noRecentInterval;
    }
    chordContext1 = chordContext2 = chordContext3 = chordContext4 = chordContext5 = 0;
}

void ZulpCode::reAssigneValue (int position, int note)
{
    if (position < 1 || position > 6)
        return;

    // Unrolled: at most six slots of three lists, cheaper moved in place than by memmove.
#pragma GCC unroll 6
    for (int k = position; k >= 1; --k)
    {
        recentNote[k] = recentNote[k - 1];
        recentMelodicValue[k] = recentMelodicValue[k - 1];
        recentHarmonicValue[k] = recentHarmonicValue[k - 1];
    }

    recentNote[0] = note;
    recentHarmonicValue[0] = pendingHarmonicValue;

    if (inheritedFlag == 1 || chordFlag == 1)
    {
        if (lastNote >= 0 && lastNote <= 127)
            harmonicValue[lastNote] = currentValue;
        recentMelodicValue[0] = pitch::equal;
    }
    else
    {
        recentMelodicValue[0] = currentValue;
    }
}

void ZulpCode::releaseNote (float time, int channel, int note)
{
    if (channel < 0 || channel > 15 || note < 0 || note > 127)
        return;
    if (note == transmitterNote || note < lowKey[channel] || note > highKey[channel])
        return;
    if (isEnabledKeyswitch (note))
        return;

    // Only a release that answers a counted note-on lowers the count of held notes: a note played
    // on a switched-off channel was never counted, and its release must not make the notes still
    // held on the other channels seem released.
    if (noteOnCount[note] > 0)
        heldNoteCount -= 1;

    noteOnCount[note] = noteOnCount[note] > 0 ? noteOnCount[note] - 1 : 0;
    if (noteOnCount[note] == 0)
    {
        noteValue[note] = 0;
        harmonicValue[note] = 0;
    }

    if (heldNoteCount <= 0)
    {
        lastAllReleasedTime = time;
        heldNoteCount = 0;
    }
}

void ZulpCode::shiftTimes (float seconds)
{
    for (auto& t : noteOnTime)
        t -= seconds;
    lastAllReleasedTime -= seconds;
}

void ZulpCode::open_strings_tuning (int note)
{
    switch (note)
    {
        case 21: case 33: case 45: case 57: case 69: case 81: case 93: case 105: case 117:
            currentValue = pitch::openA;
            return;
        default:
            break;
    }

    if (popMode != 0)
        return;

    switch (note)
    {
        case 24: case 36: case 48:           currentValue = pitch::openC; break;
        case 26: case 38: case 50: case 62:  currentValue = pitch::openD; break;
        case 31: case 43: case 55:           currentValue = pitch::openG; break;
        case 76: case 88: case 100:          currentValue = pitch::openE; break;
        default: break;
    }
}
