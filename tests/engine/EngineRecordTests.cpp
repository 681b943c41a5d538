// The engine record: construction defaults, the two resets, the history shift and the
// bookkeeping of released notes.
#include "ZulpCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

// IgnoredNotesChangeNothing snapshots the record by plain copy and compares it with memcmp, which
// holds only for a trivially copyable type; a change that breaks this stops the build first.
static_assert (std::is_trivially_copyable_v<ZulpCode>, "the engine record can be snapshotted");

TEST (EngineRecord, ConstructionDefaults)
{
    const ZulpCode e;
    EXPECT_EQ (e.autoMode, 1);
    EXPECT_EQ (e.melodicMode, 1);
    EXPECT_EQ (e.harmonicMode, 0);
    EXPECT_EQ (e.currentValue, 8191);
    EXPECT_EQ (e.pendingHarmonicValue, 8191);
    EXPECT_EQ (e.transmitterNote, 127);
    EXPECT_EQ (e.resetKeyswitchNote, 92);
    EXPECT_EQ (e.modeKeyswitchNote, 90);
    EXPECT_EQ (e.autoKeyswitchNote, 94);
    EXPECT_EQ (e.emotionStrength, 2000);
    EXPECT_FLOAT_EQ (e.resetTime, 0.2f);
    // The construction default is 150, while Player and the host test's twin set 0.15, to match
    // the seconds they pass to process as time.
    EXPECT_FLOAT_EQ (e.autoTime, 150.0f);
    EXPECT_FLOAT_EQ (e.lastAllReleasedTime, 100000.0f);
    EXPECT_EQ (e.modeKeyswitchOn, 1);
    EXPECT_EQ (e.autoKeyswitchOn, 1);
    EXPECT_EQ (e.resetKeyswitchOn, 1);

    // Slot 0 holds the empty marker, the other slots zeros, until the first reset.
    EXPECT_EQ (e.recentNote[0], -100);
    EXPECT_EQ (e.recentInterval[0], 100);
    EXPECT_EQ (e.intervalList[0], 100);
    EXPECT_EQ (e.recentMelodicValue[0], 8191);
    EXPECT_EQ (e.recentHarmonicValue[0], 8191);
    for (int k = 1; k < 7; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (e.recentNote[k], 0);
        EXPECT_EQ (e.recentInterval[k], 0);
        EXPECT_EQ (e.intervalList[k], 0);
        EXPECT_EQ (e.recentMelodicValue[k], 0);
        EXPECT_EQ (e.recentHarmonicValue[k], 0);
    }

    // Every channel starts inactive with the full key range 0 to 127, so Player and the host twin
    // switch all sixteen on.
    for (int c = 0; c < 16; ++c)
    {
        EXPECT_EQ (e.lowKey[c], 0);
        EXPECT_EQ (e.highKey[c], 127);
        EXPECT_EQ (e.channelActive[c], 0);
        EXPECT_EQ (e.channelMute[c], 0);
    }
    for (int n = 0; n < 128; ++n)
    {
        EXPECT_EQ (e.noteValue[n], 0);
        EXPECT_FLOAT_EQ (e.noteOnTime[n], -100.0f);
    }
}

// Each of the six groups in templateGroups has a first row and a count; each first row is compared
// as four int32 values, and the last group must end right after row 25.
TEST (EngineRecord, ChordTemplatesInGroupOrder)
{
    const ZulpCode e;
    const int32_t firstOfEachGroup[6][4] { { 7, 10, 2, 2 }, { -2, 1, 5, 5 }, { 8, 1, 4, 4 },
                                           { -2, -8, -4, 1 }, { 2, -7, -3, -3 }, { -1, 2, 5, 9 } };
    for (int g = 0; g < 6; ++g)
        EXPECT_EQ (0, std::memcmp (e.chordTemplate[templateGroups[g].first], firstOfEachGroup[g], sizeof firstOfEachGroup[g]));

    const int32_t last[4] { -1, -7, -10, -3 };
    EXPECT_EQ (0, std::memcmp (e.chordTemplate[25], last, sizeof last));
    EXPECT_EQ (templateGroups[5].first + templateGroups[5].count, 26);
}

// resetState_all gives all seven history slots the markers that only slot 0 has after construction
// and clears values and chord contexts, but leaves noteValue, heldNoteCount and harmonicMode
// alone.
TEST (EngineResets, AllForgetsHistoryButKeepsSoundingNotesAndConfiguration)
{
    ZulpCode e;
    e.recentNote[0] = 60;
    e.recentInterval[2] = 4;
    e.recentMelodicValue[3] = 1234;
    e.recentHarmonicValue[6] = 99;
    e.currentValue = 5;
    e.pendingHarmonicValue = 6;
    e.chordContext1 = e.chordContext2 = e.chordContext3 = e.chordContext4 = e.chordContext5 = 1;
    e.noteValue[60] = 7000;
    e.heldNoteCount = 2;
    e.melodicMode = 0;
    e.harmonicMode = 1;

    e.resetState_all();

    for (int k = 0; k < 7; ++k)
    {
        EXPECT_EQ (e.recentNote[k], -100);
        EXPECT_EQ (e.recentInterval[k], 100);
        EXPECT_EQ (e.recentMelodicValue[k], 8191);
        EXPECT_EQ (e.recentHarmonicValue[k], 8191);
    }
    EXPECT_EQ (e.currentValue, 8191);
    EXPECT_EQ (e.pendingHarmonicValue, 8191);
    EXPECT_EQ (e.chordContext1 + e.chordContext2 + e.chordContext3 + e.chordContext4 + e.chordContext5, 0);
    EXPECT_EQ (e.noteValue[60], 7000);
    EXPECT_EQ (e.heldNoteCount, 2);
    EXPECT_EQ (e.harmonicMode, 1);
}

// The narrower reset: notes, intervals and chord context stay, and only the melodic and harmonic
// values go back to 8191.
TEST (EngineResets, IntonationKeepsTheRecentNotes)
{
    ZulpCode e;
    e.resetState_all();
    e.recentNote[0] = 60;
    e.recentInterval[0] = 4;
    e.recentMelodicValue[0] = 1234;
    e.recentHarmonicValue[1] = 4321;
    e.chordContext1 = 1;

    e.resetState_intonation();

    EXPECT_EQ (e.recentNote[0], 60);
    EXPECT_EQ (e.recentInterval[0], 4);
    EXPECT_EQ (e.recentMelodicValue[0], 8191);
    EXPECT_EQ (e.recentHarmonicValue[1], 8191);
    EXPECT_EQ (e.chordContext1, 1);
}

namespace
{
// Fills the history in slot order from at most seven notes, tagging melodic values 1000 + n and
// harmonic values 2000 + n so a test can see which entry moved; unused slots keep the reset
// markers.
ZulpCode withHistory (std::initializer_list<int> notes)
{
    ZulpCode e;
    e.resetState_all();
    int k = 0;
    for (int n : notes)
    {
        e.recentNote[k] = n;
        e.recentMelodicValue[k] = 1000 + n;
        e.recentHarmonicValue[k] = 2000 + n;
        ++k;
    }
    return e;
}
} // namespace

TEST (EngineHistory, NoteMovesToTheFrontWithoutDuplicates)
{
    auto e = withHistory ({ 62, 64, 65, 60, 67 });
    e.pendingHarmonicValue = 7777;
    e.currentValue = 9000;
    // The first argument is the slot that gives up its place: 60 leaves slot 3, slots 0 to 2 move
    // down one, slots 4 on stay, and the front takes currentValue as melodic and
    // pendingHarmonicValue as harmonic value.
    e.reAssigneValue (3, 60);

    const int notes[7] { 60, 62, 64, 65, 67, -100, -100 };
    const int melodic[7] { 9000, 1062, 1064, 1065, 1067, 8191, 8191 };
    const int harmonic[7] { 7777, 2062, 2064, 2065, 2067, 8191, 8191 };
    for (int k = 0; k < 7; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (e.recentNote[k], notes[k]);
        EXPECT_EQ (e.recentMelodicValue[k], melodic[k]);
        EXPECT_EQ (e.recentHarmonicValue[k], harmonic[k]);
    }
}

TEST (EngineHistory, FullHistoryDropsTheOldest)
{
    auto e = withHistory ({ 60, 61, 62, 63, 64, 65, 66 });
    // With slot 6 given up, the oldest entry, 66, falls off the end while 70 comes in front.
    e.reAssigneValue (6, 70);
    const int notes[7] { 70, 60, 61, 62, 63, 64, 65 };
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ (e.recentNote[k], notes[k]);
}

TEST (EngineHistory, PlacedNoteRemembersItsHarmonicValue)
{
    auto e = withHistory ({ 60 });
    e.lastNote = 64;
    e.currentValue = -5809;
    e.chordFlag = 1;
    // With chordFlag set, currentValue goes to harmonicValue of lastNote, and the front melodic
    // slot gets 8191 instead of currentValue as in the first history test.
    e.reAssigneValue (6, 64);
    EXPECT_EQ (e.harmonicValue[64], -5809);
    EXPECT_EQ (e.recentMelodicValue[0], 8191);
}

TEST (EngineRelease, CountsPerKeyAndStampsTheSilence)
{
    ZulpCode e;
    e.noteOnCount[60] = 2;
    e.heldNoteCount = 2;
    e.noteValue[60] = 9191;
    e.harmonicValue[60] = 9191;

    // Key 60 has two note-ons, so the first release only lowers the counts; the note keeps its
    // value and lastAllReleasedTime stays put because one note still sounds.
    e.releaseNote (1.0f, 0, 60);
    EXPECT_EQ (e.noteValue[60], 9191);
    EXPECT_EQ (e.heldNoteCount, 1);
    EXPECT_FLOAT_EQ (e.lastAllReleasedTime, 100000.0f);

    // The last release clears the key's values and, with heldNoteCount now 0, stamps the release
    // time 2.5.
    e.releaseNote (2.5f, 0, 60);
    EXPECT_EQ (e.noteValue[60], 0);
    EXPECT_EQ (e.harmonicValue[60], 0);
    EXPECT_EQ (e.noteOnCount[60], 0);
    EXPECT_EQ (e.heldNoteCount, 0);
    EXPECT_FLOAT_EQ (e.lastAllReleasedTime, 2.5f);
}

TEST (EngineRelease, UnmatchedNoteOffStaysAtZero)
{
    ZulpCode e;
    // Neither count goes below zero, and with nothing held the release still stamps its time.
    e.releaseNote (3.0f, 5, 61);
    EXPECT_EQ (e.heldNoteCount, 0);
    EXPECT_EQ (e.noteOnCount[61], 0);
    EXPECT_FLOAT_EQ (e.lastAllReleasedTime, 3.0f);
}

TEST (EngineRelease, IgnoredNotesChangeNothing)
{
    struct Case
    {
        const char* what;
        int channel;
        int note;
    };
    // Channels here are 0-based: channel 1 has range 48 to 72, so 40 and 90 fall outside it, while
    // the keyswitch cases use channel 0 with its full range, so only their keyswitch role makes
    // them ignored.
    const Case cases[] { { "transmitter note", 0, 127 },
                         { "below the channel's range", 1, 40 },
                         { "above the channel's range", 1, 90 },
                         { "reset keyswitch", 0, 92 },
                         { "mode keyswitch", 0, 90 },
                         { "auto keyswitch", 0, 94 },
                         { "channel out of bounds", 16, 60 },
                         { "note out of bounds", 0, 128 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ZulpCode e;
        e.lowKey[1] = 48;
        e.highKey[1] = 72;
        e.heldNoteCount = 1;
        // Note 128 would index past the 128-entry arrays, so only in-range notes are set up as
        // sounding.
        if (c.note >= 0 && c.note < 128)
        {
            e.noteOnCount[c.note] = 1;
            e.noteValue[c.note] = 8191;
        }
        const ZulpCode before = e;
        e.releaseNote (1.0f, c.channel, c.note);
        EXPECT_EQ (0, std::memcmp (&before, &e, sizeof e));
    }
}

TEST (EngineRelease, DisabledKeyswitchIsAnOrdinaryNote)
{
    ZulpCode e;
    e.modeKeyswitchOn = 0;
    e.noteOnCount[90] = 1;
    e.heldNoteCount = 1;
    e.noteValue[90] = 8191;
    e.releaseNote (1.0f, 0, 90);
    EXPECT_EQ (e.noteValue[90], 0);
    EXPECT_EQ (e.heldNoteCount, 0);
}

TEST (EngineOpenStrings, TunedFromA)
{
    struct Case
    {
        int note;
        int value;
        int valueInPopMode;
    };
    // Each call starts from currentValue 1, so an untouched value shows as 1: in orchestral mode
    // 48, 55, 62 and 76 differ from 8191 by -6000, -4000, -2000 and +2000, 100 shares the value of
    // 76, and in pop mode only 21, 69 and 117 are set.
    const Case cases[] { { 69, 8191, 8191 }, { 21, 8191, 8191 }, { 117, 8191, 8191 },
                         { 48, 2191, 1 },    { 62, 6191, 1 },    { 55, 4191, 1 },
                         { 76, 10191, 1 },   { 100, 10191, 1 },  { 60, 1, 1 },
                         { 64, 1, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        ZulpCode e;
        e.currentValue = 1;
        e.open_strings_tuning (c.note);
        EXPECT_EQ (e.currentValue, c.value);

        e.currentValue = 1;
        e.popMode = 1;
        e.open_strings_tuning (c.note);
        EXPECT_EQ (e.currentValue, c.valueInPopMode);
    }
}
