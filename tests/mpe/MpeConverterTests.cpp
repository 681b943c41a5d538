// The MPE conversion, checked by playing its output on a simulated MPE synth: every note must
// sound at its deviation, no two sounding notes with different deviations may share a member
// channel unless the sharing was reported, and every note-off must end a note of its channel.
#include "MpeConverter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

// Heap allocations counted while `counting` is set.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"   // malloc/free behind a replaced new/delete
namespace
{
std::atomic<bool> counting { false };
std::atomic<int> allocations { 0 };
} // namespace

void* operator new (std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

using namespace tonivar;

namespace
{
using Bytes = std::vector<std::uint8_t>;
constexpr int transmitter = 127;

// A stream as the plug-in sends it with the notes passed on, with the deviation each note-on is
// meant to get.
struct Stream
{
    std::vector<Bytes> messages;
    std::vector<int> expectedCents;   // per note-on, in order

    Stream& tune (int channel, int cents)   // a transmitter message: 63 + cents, then velocity 0
    {
        return message (channel, 63 + cents);
    }
    Stream& message (int channel, int velocity)
    {
        messages.push_back ({ (std::uint8_t) (0x8F + channel), transmitter, (std::uint8_t) velocity });
        messages.push_back ({ (std::uint8_t) (0x8F + channel), transmitter, 0 });
        return *this;
    }
    Stream& broadcast (int velocity)
    {
        for (int c = 1; c <= 16; ++c)
            message (c, velocity);
        return *this;
    }
    Stream& on (int channel, int note, int cents, int velocity = 100)
    {
        messages.push_back ({ (std::uint8_t) (0x8F + channel), (std::uint8_t) note, (std::uint8_t) velocity });
        expectedCents.push_back (cents);
        return *this;
    }
    Stream& tunedOn (int channel, int note, int cents) { return tune (channel, cents).on (channel, note, cents); }
    Stream& off (int channel, int note, bool asNoteOnZero = false)
    {
        messages.push_back ({ (std::uint8_t) ((asNoteOnZero ? 0x8F : 0x7F) + channel), (std::uint8_t) note, asNoteOnZero ? (std::uint8_t) 0 : (std::uint8_t) 64 });
        return *this;
    }
};

// A synth in MPE mode: per channel the pitch bend and the notes sounding.
struct PlayedNote
{
    int key, cents;
    bool sharingReported;
};
struct Played
{
    std::vector<double> centsAtNoteOn;   // per note-on, in order
    std::vector<int> memberOfNote;
    int reportedSharings = 0;
    int reportedCuts = 0;
    int untunedSharings = 0;             // sounding notes retuned by a bend, unreported
    int unmatchedNoteOffs = 0;
    int stillSounding = 0;
    std::vector<std::string> problems;
};

Played play (const Stream& stream, const MpeSettings& settings)
{
    MpeConverter converter (settings);
    const int range = settings.bendRangeSemitones;
    Played result;
    int bend[16];
    for (auto& b : bend)
        b = 8192;
    std::vector<PlayedNote> sounding[16];

    for (const auto& m : stream.messages)
    {
        const auto out = converter.process (m.data(), (int) m.size());
        EXPECT_FALSE (out.passOn);
        if (out.shared)
            ++result.reportedSharings;
        if (out.cut)
            ++result.reportedCuts;
        for (int i = 0; i < out.count; ++i)
        {
            const auto& b = out.messages[i].bytes;
            const int ch = b[0] & 0x0F;
            switch (b[0] & 0xF0)
            {
                case 0xE0:
                    bend[ch] = b[1] | (b[2] << 7);
                    for (auto& n : sounding[ch])
                        if (std::abs (MpeConverter::centsOfPitchBend (bend[ch], range) - n.cents) > 0.1 && ! out.shared)
                        {
                            ++result.untunedSharings;
                            result.problems.push_back ("note " + std::to_string (n.key) + " retuned on channel " + std::to_string (ch + 1));
                        }
                    break;
                case 0x90:
                    if (b[2] > 0)
                    {
                        EXPECT_GE (ch, 1) << "a note on the manager channel";
                        result.centsAtNoteOn.push_back (MpeConverter::centsOfPitchBend (bend[ch], range));
                        result.memberOfNote.push_back (ch + 1);
                        sounding[ch].push_back ({ b[1], (int) std::lround (MpeConverter::centsOfPitchBend (bend[ch], range)), out.shared });
                        break;
                    }
                    [[fallthrough]];
                case 0x80:
                {
                    auto& s = sounding[ch];
                    auto it = std::find_if (s.begin(), s.end(), [&] (const PlayedNote& n) { return n.key == b[1]; });
                    if (it == s.end())
                        ++result.unmatchedNoteOffs;
                    else
                        s.erase (it);
                    break;
                }
                default: break;
            }
        }
    }
    for (const auto& s : sounding)
        result.stillSounding += (int) s.size();
    return result;
}

Played play (const Stream& stream, int members, int keyswitchNote = -1)
{
    MpeSettings settings { members, transmitter };
    if (keyswitchNote >= 0)
        settings.addKeyswitchNote (keyswitchNote);
    return play (stream, settings);
}

std::vector<Bytes> bytesOf (const MpeMessage* messages, int count)
{
    std::vector<Bytes> got;
    for (int i = 0; i < count; ++i)
        got.push_back (Bytes (messages[i].bytes, messages[i].bytes + messages[i].size));
    return got;
}
} // namespace

TEST (MpeConversion, EveryNoteSoundsAtItsDeviation)
{
    const struct
    {
        const char* name;
        Stream stream;
        int members;
        int sharings;   // reported
        int keyswitchNote = -1;   // known to the converter
    } cases[] = {
        { "a four-part chord, one channel each",
          Stream().tunedOn (1, 67, 0).tunedOn (2, 64, -14).tunedOn (3, 60, 2).tunedOn (4, 48, -2)
              .off (1, 67).off (2, 64).off (3, 60).off (4, 48), 15, 0 },
        { "legato on one channel: the next note starts before the last ends",
          Stream().tunedOn (1, 60, 2).tunedOn (1, 62, -4).off (1, 60).tunedOn (1, 64, -14).off (1, 62).off (1, 64), 15, 0 },
        { "the same key on two channels at once, ended in the other order",
          Stream().tunedOn (1, 60, 2).tunedOn (2, 60, -2).off (2, 60).off (1, 60), 2, 0 },
        { "a key struck again before its note-off: the note-offs end them in order",
          Stream().tunedOn (1, 60, 4).tunedOn (1, 60, -6).off (1, 60).off (1, 60, true), 15, 0 },
        { "more notes than member channels: the extra ones share, reported",
          Stream().tunedOn (1, 60, 2).tunedOn (1, 64, -14).tunedOn (1, 67, 4).tunedOn (2, 72, 6).tunedOn (2, 76, -8)
              .off (1, 60).off (1, 64).off (1, 67).off (2, 72).off (2, 76), 3, 2 },
        { "a busy channel with the same deviation is shared without retuning anything",
          Stream().tunedOn (1, 60, 2).tunedOn (1, 64, -4).tunedOn (2, 67, 2).off (1, 60).off (1, 64).off (2, 67), 2, 1 },
        { "keyswitch notes and notes without a message keep 0 cents; stretch messages are consumed",
          Stream().broadcast (1).broadcast (6).message (1, 47).on (1, 90, 0).off (1, 90).tunedOn (1, 60, -2).off (1, 60)
              .on (1, 62, 0).off (1, 62).broadcast (63).on (2, 64, 0).off (2, 64), 15, 0 },
        { "with the keyswitch notes known, velocity 47 before another note is -16 cents",
          Stream().message (1, 47).on (1, 90, 0).off (1, 90).message (1, 47).on (1, 60, -16).off (1, 60), 15, 0, 90 },
        { "the extremes of the protocol: -55 and +64 cents",
          Stream().message (1, 8).on (1, 60, -55).message (2, 127).on (2, 61, 64).off (1, 60).off (2, 61), 15, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto played = play (c.stream, c.members, c.keyswitchNote);
        ASSERT_EQ (played.centsAtNoteOn.size(), c.stream.expectedCents.size());
        for (std::size_t i = 0; i < played.centsAtNoteOn.size(); ++i)
            EXPECT_NEAR (played.centsAtNoteOn[i], c.stream.expectedCents[i], 0.1) << "note " << i;
        EXPECT_EQ (played.reportedSharings, c.sharings);
        EXPECT_EQ (played.untunedSharings, 0) << (played.problems.empty() ? "" : played.problems[0]);
        EXPECT_EQ (played.unmatchedNoteOffs, 0);
        EXPECT_EQ (played.stillSounding, 0);
    }
}

// A free member channel is taken in the order of its release: the one released longest ago
// first, so that a note ringing out after its note-off keeps its pitch as long as possible.
TEST (MpeConversion, FreeChannelsAreTakenLeastRecentlyReleasedFirst)
{
    const auto played = play (Stream().tunedOn (1, 60, 2).tunedOn (1, 64, 4).tunedOn (1, 67, 6)   // channels 2, 3, 4
                                  .off (1, 64).off (1, 60)                                         // 3 released, then 2
                                  .tunedOn (1, 62, 0).tunedOn (1, 65, 0).off (1, 67).tunedOn (1, 69, 0),
                              4);
    EXPECT_EQ (played.memberOfNote, (std::vector<int> { 2, 3, 4, 5, 3, 2 }));
}

// The start of the file: the zone, then a pitch-bend range of 2 semitones on the manager channel
// and every member channel, each parameter closed with the null number.
TEST (MpeConversion, SetupDeclaresTheZoneAndTheBendRangeOnEveryChannel)
{
    MpeConverter converter ({ 3, transmitter });
    MpeMessage messages[MpeConverter::maxSetupMessages];
    const int n = converter.setupMessages (messages, MpeConverter::maxSetupMessages);
    std::vector<Bytes> got;
    for (int i = 0; i < n; ++i)
        got.push_back (Bytes (messages[i].bytes, messages[i].bytes + messages[i].size));
    std::vector<Bytes> expected { { 0xB0, 101, 0 }, { 0xB0, 100, 6 }, { 0xB0, 6, 3 }, { 0xB0, 101, 127 }, { 0xB0, 100, 127 } };
    for (std::uint8_t status = 0xB0; status <= 0xB3; ++status)
        for (const Bytes& b : { Bytes { status, 101, 0 }, Bytes { status, 100, 0 }, Bytes { status, 6, 2 }, Bytes { status, 38, 0 },
                                Bytes { status, 101, 127 }, Bytes { status, 100, 127 } })
            expected.push_back (b);
    EXPECT_EQ (got, expected);
    EXPECT_EQ (converter.setupMessages (messages, 4), 4);   // never beyond the room given
}

// Messages for the whole instrument go to the manager channel; polyphonic aftertouch follows its
// note; All Notes Off reaches every channel and frees them all.
TEST (MpeConversion, OtherMessagesGoWhereMpeExpectsThem)
{
    MpeConverter converter ({ 2, transmitter });
    const auto run = [&] (Bytes in) {
        const auto out = converter.process (in.data(), (int) in.size());
        std::vector<Bytes> got;
        for (int i = 0; i < out.count; ++i)
            got.push_back (Bytes (out.messages[i].bytes, out.messages[i].bytes + out.messages[i].size));
        return got;
    };
    run ({ 0x92, 127, 65 });
    EXPECT_EQ (run ({ 0x92, 60, 100 }), (std::vector<Bytes> { { 0xE1, 0x52, 0x40 }, { 0x91, 60, 100 } }));   // +2 cents
    EXPECT_EQ (run ({ 0xB2, 64, 127 }), (std::vector<Bytes> { { 0xB0, 64, 127 } }));    // sustain pedal
    EXPECT_EQ (run ({ 0xC5, 40 }), (std::vector<Bytes> { { 0xC0, 40 } }));              // program change
    EXPECT_EQ (run ({ 0xD2, 30 }), (std::vector<Bytes> { { 0xD0, 30 } }));              // channel pressure
    EXPECT_EQ (run ({ 0xE2, 0, 80 }), (std::vector<Bytes> { { 0xE0, 0, 80 } }));        // the player's own bend
    EXPECT_EQ (run ({ 0xA2, 60, 50 }), (std::vector<Bytes> { { 0xA1, 60, 50 } }));      // follows the note
    EXPECT_EQ (run ({ 0xA2, 61, 50 }), (std::vector<Bytes> {}));                        // no such note
    EXPECT_EQ (run ({ 0xB7, 123, 0 }), (std::vector<Bytes> { { 0xB0, 123, 0 }, { 0xB1, 123, 0 }, { 0xB2, 123, 0 } }));
    EXPECT_EQ (run ({ 0x82, 60, 0 }), (std::vector<Bytes> {}));                         // already ended
    const Bytes sysex { 0xF0, 0x7E, 0xF7 };
    EXPECT_TRUE (converter.process (sysex.data(), 3).passOn);
}

TEST (MpeConversion, PitchBendWithinATenthOfACentOverTheWholeRange)
{
    for (int cents = -55; cents <= 64; ++cents)
        EXPECT_NEAR (MpeConverter::centsOfPitchBend (MpeConverter::pitchBendFor (cents)), cents, 0.013) << cents;
    EXPECT_EQ (MpeConverter::pitchBendFor (0), 8192);
    EXPECT_EQ (MpeConverter::pitchBendFor (-500), 0);
    EXPECT_EQ (MpeConverter::pitchBendFor (500), 16383);
}

// After construction the converter takes nothing from the heap, whatever it is fed.
TEST (MpeConversion, NoAllocationAfterSetup)
{
    std::mt19937 random (7);
    std::vector<Bytes> messages;
    for (int i = 0; i < 20000; ++i)
    {
        const auto channel = (std::uint8_t) (random() % 16);
        const auto kinds = std::uniform_int_distribution<int> (0, 5) (random);
        const auto note = (std::uint8_t) (kinds == 0 ? transmitter : random() % 128);
        const std::uint8_t statuses[] = { 0x90, 0x90, 0x80, 0xB0, 0xA0, 0xE0 };
        messages.push_back ({ (std::uint8_t) (statuses[kinds] | channel), note, (std::uint8_t) (random() % 128) });
    }
    MpeConverter converter;
    int produced = 0;
    allocations = 0;
    counting = true;
    for (const auto& m : messages)
        produced += converter.process (m.data(), 3).count;
    counting = false;
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_GT (produced, 10000);
}

// The settings a live bridge uses: any bend range, the oldest note ended rather than a channel
// shared, keyswitch notes dropped. Every note that sounds must still sound at its deviation, within
// half a step of the range.
TEST (MpeConversion, LiveSettingsKeepEveryNoteAtItsDeviation)
{
    const auto live = [] (int members, int range, bool drop) {
        MpeSettings s { members, transmitter };
        s.bendRangeSemitones = range;
        s.stealWhenFull = true;
        s.dropKeyswitchNotes = drop;
        return s;
    };
    const struct
    {
        const char* name;
        Stream stream;
        MpeSettings settings;
        int cuts;
        std::vector<int> members;   // of the notes that sound, in order
    } cases[] = {
        { "a range of 48 semitones: 0.59 cent steps",
          Stream().tunedOn (1, 60, -55).tunedOn (2, 64, 64).tunedOn (3, 67, -14).off (1, 60).off (2, 64).off (3, 67), live (15, 48, true), 0,
          { 2, 3, 4 } },
        { "the widest range, 96 semitones",
          Stream().tunedOn (1, 60, 17).tunedOn (1, 61, -3).off (1, 60).off (1, 61), live (15, 96, true), 0, { 2, 3 } },
        { "more notes than member channels: the oldest ends, its channel is taken, its note-off goes nowhere",
          Stream().tunedOn (1, 60, 2).tunedOn (1, 64, -14).tunedOn (1, 67, 4).tunedOn (2, 72, 6).off (1, 60).off (1, 64)
              .off (1, 67).tunedOn (2, 74, -6).off (2, 72).off (2, 74), live (2, 2, true), 2, { 2, 3, 2, 3, 2 } },
        { "a keyswitch note dropped with its note-off; the same key played after it sounds",
          Stream().message (1, 47).on (1, 60, 0).tunedOn (2, 64, 6).off (1, 60).tunedOn (1, 60, -4).off (1, 60).off (2, 64),
          live (15, 2, true), 0, { 2, 3 } },
        { "a keyswitch note kept: it sounds at 0 cents",
          Stream().message (1, 47).on (1, 60, 0).off (1, 60).tunedOn (1, 62, 8).off (1, 62), live (15, 2, false), 0, { 2, 3 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto expected = c.stream.expectedCents;
        if (c.settings.dropKeyswitchNotes && c.stream.messages[0][2] == 47)
            expected.erase (expected.begin());   // the dropped keyswitch note
        const auto played = play (c.stream, c.settings);
        const double step = 100.0 * c.settings.bendRangeSemitones / 8192.0;
        ASSERT_EQ (played.centsAtNoteOn.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (played.centsAtNoteOn[i], expected[i], step / 2 + 1e-9) << "note " << i;
        EXPECT_EQ (played.memberOfNote, c.members);
        EXPECT_EQ (played.reportedCuts, c.cuts);
        EXPECT_EQ (played.reportedSharings, 0);
        EXPECT_EQ (played.untunedSharings, 0) << (played.problems.empty() ? "" : played.problems[0]);
        EXPECT_EQ (played.unmatchedNoteOffs, 0);
        EXPECT_EQ (played.stillSounding, 0);
    }
}

// With only the player's expression for the manager channel, other controllers and program
// changes stay on their channel; All Notes Off still reaches every channel.
TEST (MpeConversion, PlayerExpressionAloneGoesToTheManagerChannel)
{
    MpeSettings settings { 2, transmitter };
    settings.toManager = MpeSettings::ToManager::playerExpression;
    MpeConverter converter (settings);
    const struct
    {
        Bytes in;
        std::vector<Bytes> out;   // empty: passed on unchanged
    } cases[] = {
        { { 0xB3, 64, 127 }, { { 0xB0, 64, 127 } } },   // sustain pedal
        { { 0xB3, 1, 40 }, { { 0xB0, 1, 40 } } },       // modulation wheel
        { { 0xE3, 0, 80 }, { { 0xE0, 0, 80 } } },       // pitch bend
        { { 0xD3, 30 }, { { 0xD0, 30 } } },             // channel pressure
        { { 0xB3, 7, 90 }, {} },                        // volume
        { { 0xB3, 11, 90 }, {} },                       // expression
        { { 0xC3, 12 }, {} },                           // program change
        { { 0xB3, 123, 0 }, { { 0xB0, 123, 0 }, { 0xB1, 123, 0 }, { 0xB2, 123, 0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::PrintToString (c.in));
        const auto out = converter.process (c.in.data(), (int) c.in.size());
        EXPECT_EQ (out.passOn, c.out.empty());
        EXPECT_EQ (bytesOf (out.messages, out.count), c.out);
    }
}

// A new member count or range: the sounding notes end on their channels first, in the order they
// started; then the set-up names the new zone, the manager channel keeping a wheel's 2 semitones.
TEST (MpeConversion, ReconfiguredZoneEndsTheNotesAndIsSetUpAgain)
{
    MpeConverter converter ({ 15, transmitter });
    for (const Bytes& in : { Bytes { 0x90, 127, 70 }, Bytes { 0x90, 127, 0 }, Bytes { 0x90, 60, 100 }, Bytes { 0x91, 64, 100 },
                             Bytes { 0x92, 127, 47 }, Bytes { 0x92, 50, 100 }, Bytes { 0x91, 67, 100 }, Bytes { 0x91, 64, 0 } })
        converter.process (in.data(), (int) in.size());

    MpeSettings settings { 3, transmitter };
    settings.bendRangeSemitones = 48;
    settings.dropKeyswitchNotes = true;
    converter.configure (settings);
    MpeMessage ended[MpeConverter::maxHeldNotes];
    EXPECT_EQ (bytesOf (ended, converter.endAllNotes (ended, MpeConverter::maxHeldNotes)),
               (std::vector<Bytes> { { 0x81, 60, 0 }, { 0x83, 50, 0 }, { 0x84, 67, 0 } }));
    const Bytes lateNoteOff { 0x80, 60, 64 };
    EXPECT_EQ (converter.process (lateNoteOff.data(), 3).count, 0);

    MpeMessage setup[MpeConverter::maxSetupMessages];
    const auto got = bytesOf (setup, converter.setupMessages (setup, MpeConverter::maxSetupMessages));
    ASSERT_EQ (got.size(), 5u + 4 * 6);
    EXPECT_EQ (got[2], (Bytes { 0xB0, 6, 3 }));   // three member channels
    EXPECT_EQ (got[7], (Bytes { 0xB0, 6, 2 }));   // the manager's range
    for (int m = 1; m <= 3; ++m)
        EXPECT_EQ (got[(std::size_t) (7 + 6 * m)], (Bytes { (std::uint8_t) (0xB0 + m), 6, 48 }));

    // A keyswitch note is now dropped, and the next note takes the channel released longest ago.
    for (const Bytes& in : { Bytes { 0x90, 127, 47 }, Bytes { 0x90, 36, 100 } })
        EXPECT_EQ (converter.process (in.data(), 3).count, 0);
    const Bytes note { 0x90, 72, 100 };
    const auto out = converter.process (note.data(), 3);
    EXPECT_EQ (bytesOf (out.messages, out.count), (std::vector<Bytes> { { 0xE2, 0, 64 }, { 0x92, 72, 100 } }));
}
