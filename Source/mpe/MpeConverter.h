// The transmitter protocol turned into MPE: every note on a member channel of its own, preceded by
// the pitch bend of its deviation, so that any MPE synth (or any multitimbral synth) plays it in
// tune. Plain C++ without a framework; after construction it allocates nothing, takes no lock and
// does no I/O, so a real-time MIDI callback can feed it.
#pragma once

#include <cstdint>

namespace tonivar
{
// A short MIDI message: a status byte and up to two data bytes.
struct MpeMessage
{
    std::uint8_t bytes[3] = { 0, 0, 0 };
    std::uint8_t size = 0;
};

// A note that had to go to a member channel where another note was still sounding, because every
// member channel was busy. The pitch bend sent for the new note retunes the older one as well,
// unless their deviations are the same.
struct MpeSharing
{
    int memberChannel = 0;       // 2 ... 16
    int channel = 0, note = 0;   // the new note: its channel in the input (1 ... 16) and key
    int cents = 0;
    int sharedChannel = 0, sharedNote = 0;   // the oldest note already sounding there
    int sharedCents = 0;                     // its deviation until now
};

struct MpeSettings
{
    int memberChannels = 15;   // 1 ... 15: MIDI channels 2 ... 16
    int transmitterNote = 127;
    // The enabled keyswitch notes, when known (bit n of the mask for note n). A tuning of -16
    // cents travels as velocity 47 like a keyswitch's message; knowing the keyswitch notes tells
    // them apart. Unknown, velocity 47 always means a keyswitch note.
    bool keyswitchNotesKnown = false;
    std::uint64_t keyswitchNotes[2] = { 0, 0 };

    void addKeyswitchNote (int note)
    {
        keyswitchNotesKnown = true;
        if (note >= 0 && note < 128)
            keyswitchNotes[note / 64] |= std::uint64_t (1) << (note % 64);
    }
    bool isKeyswitchNote (int note) const
    {
        return note >= 0 && note < 128 && ((keyswitchNotes[note / 64] >> (note % 64)) & 1) != 0;
    }
    int bendRangeSemitones = 2;   // 1 ... 96: the pitch-bend sensitivity of the member channels
    // When every member channel is busy: false shares a channel (see MpeConverter), true ends the
    // oldest sounding note and gives its channel to the new one.
    bool stealWhenFull = false;
    // Keyswitch notes (marked by their transmitter message) are dropped with their note-offs
    // instead of sounding at 0 cents.
    bool dropKeyswitchNotes = false;
    // Which messages of the source channels go to the manager channel: every controller, program
    // change, channel pressure and pitch bend, or only the player's expression (pitch bend, channel
    // pressure, modulation wheel and sustain pedal), the others passed on unchanged.
    enum class ToManager { wholeInstrument, playerExpression } toManager = ToManager::wholeInstrument;
};

// Fed the MIDI stream behind the plug-in in order (its output with the notes passed on), it gives
// for each message the messages of an MPE lower zone: manager channel 1, member channels 2 ... N+1.
//   - A transmitter message (a note-on of the transmitter note with velocity v) on channel c sets
//     the deviation of the next note-on on c to v - 63 cents (v = 8 ... 127). Velocity 47 marks a
//     keyswitch note, which keeps 0 cents (unless the keyswitch notes are known and the note is
//     none of them: then it is a tuning of -16 cents), or is dropped with its note-off if the
//     settings say so; velocities 1 ... 7 (stretch) and the closing velocity-0 half are consumed.
//     A note-on without a message before it keeps 0 cents.
//   - A note-on goes to the free member channel released longest ago, preceded by the pitch bend of
//     its deviation. When every member channel is busy it shares one, preferring a channel whose
//     notes have the same deviation, else the channel of the oldest sounding note; the sharing is
//     reported in the output. With stealWhenFull the oldest sounding note is ended instead and its
//     channel taken, reported as a cut.
//   - A note-off goes to the member channel of the note it ends (the earliest held note of that
//     channel and key); polyphonic aftertouch follows its note.
//   - Controllers, program changes, channel pressure and pitch bend apply to the whole instrument:
//     they go to the manager channel (with ToManager::playerExpression only pitch bend, channel
//     pressure, modulation and sustain; the rest is passed on). All Sound Off and All Notes Off (controllers 120 and 123) go
//     to the manager channel and every member channel, and end the bookkeeping of every note.
class MpeConverter
{
public:
    static constexpr int maxMemberChannels = 15;
    static constexpr int bendRangeSemitones = 2;   // the member channels' pitch-bend sensitivity unless set
    static constexpr int maxBendRangeSemitones = 96;
    // The manager channel's sensitivity: the player's own pitch bend goes there, and keeps the
    // range a wheel usually has whatever the member channels are set to.
    static constexpr int managerBendRangeSemitones = 2;
    static constexpr int maxHeldNotes = 512;       // beyond, the oldest note is ended to make room
    static constexpr int maxOutput = 1 + maxMemberChannels;   // messages out for one message in
    static constexpr int maxSetupMessages = 5 + 6 * (1 + maxMemberChannels);

    struct Output
    {
        MpeMessage messages[maxOutput];
        int count = 0;
        bool passOn = false;         // not a channel message: pass the input on unchanged
        bool shared = false;         // the note-on had to share a member channel (see sharing)
        MpeSharing sharing;
        bool cut = false;            // a note was ended early to make room (see sharing)
    };

    explicit MpeConverter (const MpeSettings& settings = {});

    // All notes forgotten, no deviations pending, every member channel free.
    void reset();

    // New settings, clamped to their ranges; notes and pending deviations are kept. A synth reads
    // a changed member count or bend range only from new set-up messages, and a sounding note would
    // be retuned by them: end the notes first (endAllNotes).
    void configure (const MpeSettings& settings);

    // A note-off for every sounding note, on its member channel, in the order the notes started
    // (at most `capacity`, the rest ended silently); every note is forgotten, every member channel
    // free. Returns the count written.
    int endAllNotes (MpeMessage* out, int capacity);

    // The start of the zone: the MPE configuration message (registered parameter 6) on the manager
    // channel, then the pitch-bend sensitivity (registered parameter 0) on the manager channel
    // (managerBendRangeSemitones) and on every member channel (the settings' range), each closed
    // with the null parameter number. Writes at most maxSetupMessages messages and returns their
    // count.
    int setupMessages (MpeMessage* out, int capacity) const;

    // One message of the stream, in order.
    Output process (const std::uint8_t* bytes, int size);

    // The 14-bit pitch-bend value (8192 in the middle) for a deviation in cents, within a
    // sensitivity of `rangeSemitones`: 40.96 steps a cent at 2 semitones (at most 0.013 cents
    // off), 0.85 at 96.
    static int pitchBendFor (double cents, int rangeSemitones = bendRangeSemitones);
    static double centsOfPitchBend (int bend, int rangeSemitones = bendRangeSemitones);

    int memberChannels() const { return members; }
    int bendRange() const { return range; }

private:
    struct Member
    {
        int cents = 0;                 // the deviation its pitch bend gives
        int held = 0;                  // notes sounding on it
        std::uint64_t releasedAt = 0;  // when its last note ended (0: never used)
    };
    struct HeldNote
    {
        bool used = false;
        std::uint8_t channel = 0, note = 0, member = 0;   // input channel 0 ... 15, member 0 ... 14
        int cents = 0;
        std::uint64_t startedAt = 0;
        bool silent = false;   // a dropped keyswitch note: only its note-off is waited for
    };

    void noteOn (int channel, int note, int velocity, Output& out);
    void noteOff (const std::uint8_t* bytes, Output& out);
    int chooseMember (int channel, int note, int cents, Output& out);
    HeldNote* findHeld (int channel, int note);
    HeldNote* oldestHeld (int member, int avoidNote);
    void endHeld (HeldNote& h);

    static void add (Output& out, std::uint8_t status, std::uint8_t a, std::uint8_t b, std::uint8_t size = 3);

    bool goesToManager (std::uint8_t status, std::uint8_t controller) const;

    MpeSettings settings;
    int members = 1;                  // settings.memberChannels, within its range
    int range = bendRangeSemitones;   // settings.bendRangeSemitones, within its range
    int pendingCents[16];
    bool pendingKeyswitch[16];
    Member member[maxMemberChannels];
    HeldNote held[maxHeldNotes];
    std::uint64_t clock = 0;   // counts note-ons and releases
};
} // namespace tonivar
