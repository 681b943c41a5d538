// The intonation engine: one plain record of what sounds, what sounded recently and how the
// engine is configured, and the operations that tune every note-on against it. No JUCE, no heap.
#pragma once

#include <cstdint>

// Pitch values: 8191 is equal temperament, every 1000 units one cent.
namespace pitch
{
constexpr int32_t equal = 8191;
constexpr int32_t lowest = -5809;     // -14 cents, the lowest value ever stored
constexpr int32_t highest = 28191;    // +20 cents, the highest value ever stored

constexpr int32_t pureFifthAbove = 2000;       // +2 cents
constexpr int32_t pureFourthAbove = -2000;     // -2 cents
constexpr int32_t pureMajorThird = -14000;     // a major third above its root, 14 cents flat
constexpr int32_t pureMinorThird = 16000;      // a minor third above its root, 16 cents sharp

// Open strings of the string family, counted from A as the fixed reference.
constexpr int32_t openC = 2191;    // -6 cents
constexpr int32_t openG = 4191;    // -4 cents
constexpr int32_t openD = 6191;    // -2 cents
constexpr int32_t openA = 8191;    //  0 cents
constexpr int32_t openE = 10191;   // +2 cents
}

// What process() returns besides the encoded value.
namespace engineResult
{
constexpr int neutral = 1419;     // not handled, or 0 cents
constexpr int keyswitch = -181;   // an enabled keyswitch note
}

constexpr int noRecentNote = -100;       // an empty slot of the recent-note list
constexpr int noRecentInterval = 100;    // an empty slot of the recent-interval list

struct ZulpCode
{
    ZulpCode();

    // ---- operations -------------------------------------------------------------------------
    // Tunes one note-on (channel 1..16, note 0..127, velocity 1..127) and returns the encoded
    // result: 1419 neutral, -181 keyswitch, else (stored value + 6000) / 10.
    int process (float time, int channel, int note, int velocity);

    // Bookkeeping of a note-off (channel 0..15).
    void releaseNote (float time, int channel, int note);

    // Moves every stored time the given number of seconds earlier: the clock the times come
    // from starts again that much later, and the engine sees the same differences as before.
    void shiftTimes (float seconds);

    // Forgets the recent notes, their tunings and the analysis.
    void resetState_all();
    // Forgets only the remembered tunings; the recent notes stay.
    void resetState_intonation();
    // Moves the note into slot 0 of the history (position 1..6: where it stood, 6 for nowhere).
    void reAssigneValue (int position, int note);
    // Sets currentValue for the open strings of the string family; other notes keep it.
    void open_strings_tuning (int note);

    // The two mode-specific analyses of a note-on: each sets currentValue (and possibly the
    // chord or inherited flag) or leaves it as the general steps left it.
    void harmonicAnalysis (int note);
    void melodicAnalysis (int note);

    bool isEnabledKeyswitch (int note) const
    {
        return (note == resetKeyswitchNote && resetKeyswitchOn != 0)
            || (note == modeKeyswitchNote && modeKeyswitchOn != 0)
            || (note == autoKeyswitchNote && autoKeyswitchOn != 0);
    }

    // ---- the record, in declaration order ---------------------------------------------------
    int32_t autoMode = 1;
    int32_t harmonicPlaced[128] {};
    int32_t inheritedMark[128] {};
    int32_t lowKey[16] {};
    int32_t highKey[16] {};
    int32_t chordTemplate[26][4] {};
    int32_t recentMelodicValue[7] {};
    int32_t recentNote[7] {};
    int32_t currentValue = pitch::equal;
    int32_t recentInterval[7] {};
    int32_t chordContext1 = 0;
    int32_t chordContext2 = 0;
    int32_t chordContext3 = 0;
    int32_t chordContext4 = 0;
    int32_t chordContext5 = 0;
    int32_t noteValue[128] {};
    int32_t intervalList[7] {};
    int32_t noteOnCount[128] {};
    int32_t heldNoteCount = 0;
    int32_t recentHarmonicValue[7] {};
    int32_t lastNote = 0;
    int32_t pendingHarmonicValue = pitch::equal;
    int32_t harmonicValue[128] {};
    int32_t inheritedFlag = 0;
    int32_t chordFlag = 0;
    int32_t popMode = 0;
    int32_t harmonicMode = 0;
    int32_t melodicMode = 1;
    int32_t outOfRange = 0;
    int32_t intonationResetPending = 0;
    uint8_t channelActive[16] {};
    uint8_t channelMute[16] {};
    int32_t consonantRecent = 0;
    int32_t transmitterNote = 127;
    int32_t resetKeyswitchNote = 92;
    int32_t modeKeyswitchNote = 90;
    int32_t autoKeyswitchNote = 94;
    int32_t autoCountdown = 0;
    float noteOnTime[128] {};
    float lastAllReleasedTime = 100000.0f;
    float resetTime = 0.2f;
    int32_t emotionStrength = 2000;
    float autoTime = 150.0f;
    int32_t modeKeyswitchOn = 1;
    int32_t autoKeyswitchOn = 1;
    int32_t resetKeyswitchOn = 1;
    int32_t modeChangePending = 0;

private:
    // The parts of process(): the tuning of a note-on on a switched-on channel (up to and
    // including the mode's analysis), and the storing, encoding and remembering of its value.
    void tuneNoteOn (float time, int note);
    int storeAndEncode (int channelIndex, int note);
};

// The 26 chord shapes, in six groups (rows 0-3, 4-7, 8-11, 12-16, 17-20, 21-25).
extern const int32_t chordTemplates[26][4];

struct TemplateGroup
{
    int first;
    int count;
};
constexpr TemplateGroup templateGroups[6] { { 0, 4 }, { 4, 4 }, { 8, 4 }, { 12, 5 }, { 17, 4 }, { 21, 5 } };
