// The note-on path: the worked triad, notes that are not handled, keyswitches, switched-off
// channels, phrase starts and silences, clamping, chords on sounding notes and automatic mode.
// Note names: MIDI 60 = C4.
#include "EnginePlayer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace
{
// Compares the whole record byte by byte, so any field the call changed makes the records differ.
bool sameRecord (const ZulpCode& a, const ZulpCode& b) { return std::memcmp (&a, &b, sizeof a) == 0; }
}

TEST (EngineNoteOnWorkedExample, TriadInHarmonicModeIsTunedPure)
{
    Player p (Mode::harmonic);
    const auto results = p.play ("C4 E4 G4");

    // 1419 is zero cents, and each 1000 of value moves the result by 100: -5809 gives 1419 - 1400
    // = 19, and 10191 gives 1619.
    EXPECT_EQ (results, (std::vector<int> { 1419, 19, 1619 }));
    EXPECT_EQ (p.valueOf ("C4"), 8191);
    EXPECT_EQ (p.valueOf ("E4"), -5809);
    EXPECT_EQ (p.valueOf ("G4"), 10191);

    const auto& e = p.engine;
    // E4 was placed as a chord third, C4 and G4 melodically.
    EXPECT_EQ (e.harmonicPlaced[64], 1);
    EXPECT_EQ (e.harmonicPlaced[60], 0);
    EXPECT_EQ (e.harmonicPlaced[67], 0);
    EXPECT_EQ (e.harmonicValue[64], -5809);
    EXPECT_EQ (e.harmonicValue[67], 0);

    // Most recent first, with -100 in the unused slots.
    const int32_t notes[7] { 67, 64, 60, -100, -100, -100, -100 };
    // Only G4's melodic value and E4's chord value differ from 8191, matching how each note was
    // placed.
    const int32_t melodic[7] { 10191, 8191, 8191, 8191, 8191, 8191, 8191 };
    const int32_t harmonic[7] { 8191, -5809, 8191, 8191, 8191, 8191, 8191 };
    for (int k = 0; k < 7; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (e.recentNote[k], notes[k]);
        EXPECT_EQ (e.recentMelodicValue[k], melodic[k]);
        EXPECT_EQ (e.recentHarmonicValue[k], harmonic[k]);
    }
    EXPECT_EQ (e.recentInterval[0], 3);   // G4 over E4
    EXPECT_EQ (e.recentInterval[1], 7);   // G4 over C4
    // No release was played, so all three notes count as held.
    EXPECT_EQ (e.heldNoteCount, 3);
    EXPECT_EQ (e.lastNote, 67);
}

TEST (EngineNoteOnRange, NotesThatAreNotHandledChangeOnlyTheRangeFlag)
{
    struct Case
    {
        const char* what;
        int channel, note, low, high;
        int outOfRange;
    };
    const Case cases[] {
        { "below the channel's range", 1, 30, 40, 80, 1 },
        { "above the channel's range", 1, 81, 40, 80, 1 },
        { "the transmitter note inside the range", 1, 127, 0, 127, 0 },
        { "a channel number below 1", 0, 60, 0, 127, 1 },
        { "a channel number above 16", 17, 60, 0, 127, 1 },
        { "a note number above 127", 1, 128, 0, 127, 1 },
        { "a negative note number", 1, -1, 0, 127, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Player p (Mode::harmonic);
        p.play ("C4 E4");
        // Channel 1's range is stored at index 0.
        p.engine.lowKey[0] = c.low;
        p.engine.highKey[0] = c.high;
        // outOfRange starts opposite to the expected value, so a pass shows that process wrote it.
        p.engine.outOfRange = 1 - c.outOfRange;

        // The expected record differs from the current one only in outOfRange, so sameRecord
        // proves the note changed nothing else.
        ZulpCode expected = p.engine;
        expected.outOfRange = c.outOfRange;

        // Every unhandled note returns 1419, the zero-cents result.
        EXPECT_EQ (p.engine.process (p.now, c.channel, c.note, 100), 1419);
        EXPECT_TRUE (sameRecord (p.engine, expected));
    }
}

TEST (EngineNoteOnKeyswitches, ToggleTheModesAndAreNeverCounted)
{
    Player p (Mode::harmonic);
    // A range of 40 to 80 puts both keyswitches, 90 and 94, outside it.
    p.engine.lowKey[0] = 40;
    p.engine.highKey[0] = 80;
    p.engine.outOfRange = 1;

    // The auto keyswitch (94) outside the channel's range still works.
    EXPECT_EQ (p.press ("A#6"), -181);
    EXPECT_EQ (p.engine.outOfRange, 0);
    EXPECT_EQ (p.engine.autoMode, 1);
    // Auto mode is switched off again so it cannot change modes on the notes below.
    p.engine.autoMode = 0;

    p.play ("C4 ~");
    // 5555 marks the remembered value, so its later reset to 8191 can be seen.
    p.engine.recentMelodicValue[0] = 5555;

    // The mode keyswitch (90) in harmonic mode switches to melodic and is not counted.
    EXPECT_EQ (p.press ("F#6"), -181);
    EXPECT_EQ (p.engine.melodicMode, 1);
    EXPECT_EQ (p.engine.harmonicMode, 0);
    EXPECT_EQ (p.engine.modeChangePending, 1);
    EXPECT_EQ (p.engine.noteOnCount[90], 0);
    EXPECT_EQ (p.engine.noteValue[90], 0);
    // The keyswitch left the history alone: C4 is still the previous note.
    EXPECT_EQ (p.engine.recentNote[0], 60);

    // The next note-on forgets the remembered tunings first.
    p.press ("D4");
    EXPECT_EQ (p.engine.modeChangePending, 0);
    // D4 pushed C4 to slot 1, and C4's remembered 5555 came back as 8191, so the pending reset ran
    // before D4 was entered.
    EXPECT_EQ (p.engine.recentNote[1], 60);
    EXPECT_EQ (p.engine.recentMelodicValue[1], 8191);

    // A switched-off keyswitch is an ordinary note.
    p.engine.highKey[0] = 127;
    p.engine.modeKeyswitchOn = 0;
    EXPECT_NE (p.press ("F#6"), -181);
    EXPECT_EQ (p.engine.noteOnCount[90], 1);
    EXPECT_EQ (p.engine.melodicMode, 1);
}

TEST (EngineNoteOnKeyswitches, VelocityZeroOnlyRunsTheResets)
{
    Player p (Mode::harmonic);
    p.play ("C4 E4");
    p.engine.recentMelodicValue[0] = 5555;

    // A plain note at velocity 0 returns the zero-cents result, does not count the key and resets
    // nothing.
    EXPECT_EQ (p.engine.process (p.now, 1, 67, 0), 1419);
    EXPECT_EQ (p.engine.noteOnCount[67], 0);
    EXPECT_EQ (p.engine.recentMelodicValue[0], 5555);

    // The reset keyswitch works at velocity 0. The remembered value returns to 8191, but the
    // history and the held count stay.
    EXPECT_EQ (p.engine.process (p.now, 1, 92, 0), -181);   // the reset keyswitch
    EXPECT_EQ (p.engine.recentMelodicValue[0], 8191);
    EXPECT_EQ (p.engine.recentNote[0], 64);
    EXPECT_EQ (p.engine.heldNoteCount, 2);
}

TEST (EngineNoteOnChannels, SwitchedOffChannelRepeatsThePreviousValueAfterOneNeutralResult)
{
    Player p (Mode::harmonic);
    p.play ("C4 E4");   // E4 at -5809
    p.engine.channelActive[1] = 0;
    p.engine.channelMute[1] = 1;   // as every block start does for a switched-off channel

    p.channel = 2;
    // The first note on the muted channel gives the neutral 1419 and unmutes the channel. The next
    // one, B4, repeats the last value, E4's -5809, encoded as 19.
    EXPECT_EQ (p.press ("A4"), 1419);
    EXPECT_EQ (p.engine.channelMute[1], 0);
    EXPECT_EQ (p.press ("B4"), 19);

    EXPECT_EQ (p.valueOf ("A4"), -5809);
    EXPECT_EQ (p.valueOf ("B4"), -5809);
    // Notes on the switched-off channel are stored and entered in the history, but they are not
    // counted as held.
    EXPECT_EQ (p.engine.noteOnCount[69], 0);
    EXPECT_EQ (p.engine.heldNoteCount, 2);
    EXPECT_EQ (p.engine.recentNote[0], 71);
    EXPECT_EQ (p.engine.recentNote[1], 69);
}

TEST (EngineNoteOnChannels, NotesOfASwitchedOffChannelDoNotEndTheHeldPhrase)
{
    // A drum hit on a switched-off channel while C4 is held: its note-on is not counted, so its
    // note-off must not count either, or C4 would seem released and E4 would start a new phrase
    // after a silence that never was.
    Player p (Mode::harmonic);
    p.engine.channelActive[9] = 0;
    p.play ("C4");
    p.channel = 10;
    p.press ("D2");
    p.release ("D2");
    p.channel = 1;

    EXPECT_EQ (p.engine.heldNoteCount, 1);
    EXPECT_FLOAT_EQ (p.engine.lastAllReleasedTime, 100000.0f);

    p.play ("+0.3 E4");
    EXPECT_EQ (p.engine.heldNoteCount, 2);
    EXPECT_EQ (p.engine.recentNote[1], noteNumber ("D2"));
    EXPECT_EQ (p.engine.recentNote[2], noteNumber ("C4"));
    // After the note-on the new note sits in slot 0, so interval k pairs it with slot k + 1: E4
    // over C4 in slot 2 gives 4 - 0 = 4.
    EXPECT_EQ (p.engine.recentInterval[1], 4);
}

TEST (EngineNoteOnPhrases, FirstNoteOfAPhraseOnAnOpenString)
{
    struct Case
    {
        const char* note;
        bool popMode;
        int32_t value;
    };
    // In orchestral mode, each open string a fifth from A4 lies 2000 from the next: D4 is 8191 -
    // 2000 = 6191, then G3 4191 and C3 2191, while E5, a fifth above A4, is 10191. In pop mode,
    // and for C4 and E4, the first note stays at 8191.
    const Case cases[] {
        { "A4", false, 8191 }, { "A4", true, 8191 },
        { "D4", false, 6191 }, { "G3", false, 4191 }, { "C3", false, 2191 }, { "E5", false, 10191 },
        { "D4", true, 8191 },  { "G3", true, 8191 },  { "C3", true, 8191 },  { "E5", true, 8191 },
        { "C4", false, 8191 }, { "E4", false, 8191 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.note) + (c.popMode ? " pop" : " orchestral"));
        Player p (Mode::harmonic, c.popMode);
        EXPECT_EQ (p.press (c.note), resultFor (c.value));
        EXPECT_EQ (p.valueOf (c.note), c.value);
    }
}

TEST (EngineNoteOnPhrases, SilenceBeforeAFirstNoteForgetsTheHistory)
{
    struct Case
    {
        float silence, resetTime;
        bool forgotten;
    };
    const Case cases[] {
        { 1.5f, 5.0f, true },    // more than a second, whatever the reset time
        { 0.5f, 0.2f, true },    // more than the reset time
        { 0.5f, 5.0f, false },
        { 0.1f, 0.2f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.silence << " s silence, reset time " << c.resetTime);
        Player p (Mode::harmonic);
        p.engine.resetTime = c.resetTime;
        // With step at zero the tokens add no time of their own, so the gap before E4 is the
        // silence written in the play string.
        p.step = 0.0f;
        p.play ("C4 D4 ~ +" + std::to_string (c.silence) + " E4");

        // If the history is kept, D4 (62) is in slot 1, with E4 - D4 = 2 and E4 - C4 = 4. If it is
        // forgotten, the slots read -100 and the intervals 100.
        EXPECT_EQ (p.engine.recentNote[1], c.forgotten ? -100 : 62);
        EXPECT_EQ (p.engine.recentInterval[0], c.forgotten ? 100 : 2);
        EXPECT_EQ (p.engine.recentInterval[1], c.forgotten ? 100 : 4);
    }
}

TEST (EngineNoteOnPhrases, ConsonantAPendsAResetOfTheTuningsUntilTheNextPhrase)
{
    Player p (Mode::harmonic);
    p.play ("D4 A4");   // A4 a fifth over the sounding D4
    EXPECT_EQ (p.engine.intonationResetPending, 1);

    p.play ("~");
    p.engine.recentMelodicValue[0] = 5555;
    p.play ("C4");
    EXPECT_EQ (p.engine.intonationResetPending, 0);
    // The reset ran at C4's note-on, before C4 pushed the older note down, so that note's 5555
    // reads as 8191 in slot 1.
    EXPECT_EQ (p.engine.recentMelodicValue[1], 8191);
}

TEST (EngineNoteOnStore, ValuesAreClampedBeforeTheyAreStoredAndEncoded)
{
    struct Case
    {
        const char* what;
        int32_t rootValue;
        const char* note;
        int result;
        int32_t stored;
    };
    // Worked: 27000 + 2000 for the fifth is 29000, which is clamped to 28191 (result 3419). 1000 -
    // 14000 is -13000, which is raised to -5809 (result 19). 26191 + 2000 lands exactly on 28191.
    const Case cases[] {
        { "a fifth over a root at +18.8 cents", 27000, "G4", 3419, 28191 },
        { "a third over a root at -7.2 cents", 1000, "E4", 19, -5809 },
        { "a fifth over a root at +18.1 cents", 26191, "G4", 3419, 28191 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Player p (Mode::harmonic);
        p.sounding ("C4", c.rootValue);
        // E4 needs G4, the fifth, sounding as well to count as a chord third over C4.
        if (std::string (c.note) == "E4")
            p.sounding ("G4", 8191);
        EXPECT_EQ (p.press (c.note), c.result);
        EXPECT_EQ (p.valueOf (c.note), c.stored);
    }
}

TEST (EngineNoteOnChords, ChordsOnSoundingNotesTakeTheirRootsValue)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, int32_t>> sounding;
        const char* note;
        int32_t value;
        int chordFlag;
    };
    // The thirds take the root's value minus 14000 (major) or plus 16000 (minor): C4 at 10191
    // gives E4 -3809 and Eb4 26191, and at 9191 they give -4809 and 25191.
    const Case cases[] {
        { "major third over a sounding root and fifth", { { "C4", 10191 }, { "G4", 12191 } }, "E4", -3809, 1 },
        { "major third over a root whose fifth is an octave down", { { "C4", 9191 }, { "G3", 8191 } }, "E4", -4809, 1 },
        { "minor third over a sounding root and fifth", { { "C4", 10191 }, { "G4", 12191 } }, "Eb4", 26191, 1 },
        { "minor third over a root whose fifth is an octave down", { { "C4", 9191 }, { "G3", 8191 } }, "Eb4", 25191, 1 },
        { "major third under its root with the fifth above", { { "C4", 9191 }, { "G4", 8191 } }, "E3", -4809, 1 },
        { "minor seventh over a root and its third", { { "C4", 10191 }, { "E4", 8191 } }, "Bb4", 6191, 0 },
        { "a tritone below a sounding note", { { "F#4", 8191 } }, "C4", 4191, 0 },
        { "diminished: a minor third under a sounding sixth", { { "A4", 9191 }, { "F#5", 8191 } }, "C4", 3191, 0 },
        { "a negative third is not present, so no chord", { { "C4", 8191 }, { "E4", -5809 } }, "G4", 10191, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Player p (Mode::harmonic);
        for (const auto& [name, value] : c.sounding)
            p.sounding (name, value);
        p.press (c.note);
        EXPECT_EQ (p.valueOf (c.note), c.value);
        EXPECT_EQ (p.engine.chordFlag, c.chordFlag);
    }
}

TEST (EngineNoteOnAutomaticMode, ThirdsWithinTheAutoTimeSwitchToHarmonicUntilTwoOtherNotes)
{
    Player p (Mode::melodic);
    p.engine.autoMode = 1;
    p.engine.resetTime = 5.0f;   // keep the history over the short rests below

    p.play ("C4 E4");   // a third within 0.15 s
    EXPECT_EQ (p.engine.harmonicMode, 1);
    EXPECT_EQ (p.engine.melodicMode, 0);
    // The third switches to harmonic mode with a countdown of two further notes.
    EXPECT_EQ (p.engine.autoCountdown, 2);

    p.play ("~ +0.3 D4");
    EXPECT_EQ (p.engine.harmonicMode, 1);
    EXPECT_EQ (p.engine.autoCountdown, 1);
    p.play ("~ +0.3 D4");   // the same note again does not count
    EXPECT_EQ (p.engine.autoCountdown, 1);
    p.play ("~ +0.3 G4");
    // G4 brings the countdown to 0, and melodic mode returns.
    EXPECT_EQ (p.engine.harmonicMode, 0);
    EXPECT_EQ (p.engine.melodicMode, 1);

    // The countdown keeps falling with every further note, but stops at the bottom of its range.
    p.engine.autoCountdown = INT_MIN;
    p.play ("~ +0.3 A4");
    EXPECT_EQ (p.engine.autoCountdown, INT_MIN);

    // A note held on the key below the mode keyswitch (F6) blocks the switching.
    Player q (Mode::melodic);
    q.engine.autoMode = 1;
    // F6 is key 89, one below the mode keyswitch at 90.
    q.sounding ("F6", 8191);
    q.play ("C4 E4");
    EXPECT_EQ (q.engine.melodicMode, 1);
}
