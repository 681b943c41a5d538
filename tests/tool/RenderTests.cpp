// Rendering through a stand-in for the plug-in that speaks the transmitter protocol: every output
// event must come back at the time of the input event that caused it, every note with its tuning.
#include "Instrument.h"
#include "NoteTable.h"
#include "Render.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tonivar;

namespace
{
using Bytes = std::vector<std::uint8_t>;
constexpr int transmitter = 127;

// Like the plug-in with its defaults: the first event is preceded by the stretch broadcasts
// (value 1, then off = 6); each note-on by its tuning message (here 63 + note % 7 - 3 cents, 47
// for the keyswitch note 90); notes are withheld; other messages pass but, as a VST3 host
// delivers them, at the block's first sample. Through VST3 the closing velocity-0 note-on of each
// message arrives as a note-off.
class StandIn : public BlockProcessor
{
public:
    explicit StandIn (bool closeWithNoteOff = false) : noteOffClose (closeWithNoteOff) {}

    static int velocityFor (int note) { return note == 90 ? 47 : 63 + note % 7 - 3; }

    void processBlock (std::int64_t, const std::vector<BlockEvent>& in, std::vector<BlockEvent>& out) override
    {
        for (const auto& e : in)
        {
            if (first)
            {
                broadcast (out, e.position, 1);
                broadcast (out, e.position, 6);
                first = false;
            }
            const int status = e.bytes[0] & 0xF0;
            if (status == 0x90 && e.bytes[2] > 0)
            {
                pair (out, e.position, e.bytes[0] & 0x0F, velocityFor (e.bytes[1]));
                if (noteOffClose)
                    out.back().bytes[0] = (std::uint8_t) (0x80 | (e.bytes[0] & 0x0F));
            }
            else if (status != 0x80 && status != 0x90)
                out.insert (out.begin(), BlockEvent { 0, e.bytes });
        }
    }

    static void pair (std::vector<BlockEvent>& out, int position, int channel0, int velocity)
    {
        out.push_back ({ position, { (std::uint8_t) (0x90 | channel0), transmitter, (std::uint8_t) velocity } });
        out.push_back ({ position, { (std::uint8_t) (0x90 | channel0), transmitter, 0 } });
    }
    static void broadcast (std::vector<BlockEvent>& out, int position, int velocity)
    {
        for (int c = 0; c < 16; ++c)
            pair (out, position, c, velocity);
    }

private:
    bool noteOffClose;
    bool first = true;
};

MidiEvent at (std::uint64_t tick, Bytes bytes)
{
    MidiEvent e;
    e.tick = tick;
    e.bytes = std::move (bytes);
    return e;
}

// 480 ticks per quarter at 120 bpm: a tick is 1/960 s, 50 samples at 48 kHz.
MidiFile music()
{
    MidiFile f;
    f.division = 480;
    f.events = {
        at (0, { 0x90, 60, 90 }), at (0, { 0x90, 64, 80 }), at (0, { 0x91, 67, 70 }),   // a chord, two channels
        at (13, { 0xB0, 7, 100 }),                                                     // a controller inside a block
        at (480, { 0x80, 60, 0 }), at (480, { 0x80, 64, 0 }), at (480, { 0x90, 62, 90 }),   // legato step
        at (500, { 0x90, 90, 100 }), at (510, { 0x80, 90, 0 }),                          // the mode keyswitch
        at (960, { 0x80, 62, 0 }), at (960, { 0x81, 67, 0 }),
    };
    f.tempo = TempoMap (480, f.events);
    return f;
}

} // namespace

TEST (RenderTracing, EveryOutputEventKeepsTheTimeOfItsCause)
{
    const auto file = music();
    const struct { int blockSize; bool noteOffClose; } cases[] = { { 512, false }, { 37, true }, { 1, false }, { 100000, true } };
    for (const auto& [blockSize, noteOffClose] : cases)
    {
        SCOPED_TRACE ("block size " + std::to_string (blockSize) + (noteOffClose ? ", closed by note-offs" : ""));
        StandIn plugin (noteOffClose);
        RenderSettings settings;
        settings.blockSize = blockSize;
        const auto r = render (file, settings, plugin);

        ASSERT_EQ (r.notes.size(), 5u);
        const int expectedNotes[] = { 60, 64, 67, 62, 90 };
        for (std::size_t i = 0; i < r.notes.size(); ++i)
        {
            EXPECT_EQ (r.notes[i].note, expectedNotes[i]);
            EXPECT_EQ (r.notes[i].wireVelocity, StandIn::velocityFor (expectedNotes[i]));
            EXPECT_FALSE (r.notes[i].passedThrough);
        }
        EXPECT_DOUBLE_EQ (r.notes[3].seconds, 0.5);
        EXPECT_DOUBLE_EQ (r.notes[3].endSeconds, 1.0);

        // 2 broadcasts and 5 tuning messages (of two events each), and the controller, at the
        // ticks of their causes: the broadcasts and the first three messages at 0, the controller
        // at 13 although the host moved it to the block's start.
        ASSERT_EQ (r.output.size(), 2u * 32 + 5 * 2 + 1);
        std::vector<std::pair<std::uint64_t, Bytes>> tail;
        for (std::size_t i = 64; i < r.output.size(); ++i)
            tail.push_back ({ r.output[i].tick, r.output[i].bytes });
        const std::uint8_t close = noteOffClose ? 0x80 : 0x90;
        const std::vector<std::pair<std::uint64_t, Bytes>> expected {
            { 0, { 0x90, 127, 64 } }, { 0, { close, 127, 0 } },     // C: 60 % 7 = 4, +1 cent
            { 0, { 0x90, 127, 61 } }, { 0, { close, 127, 0 } },     // E: 64 % 7 = 1, -2 cents
            { 0, { 0x91, 127, 64 } }, { 0, { (std::uint8_t) (close + 1), 127, 0 } },     // G on channel 2
            { 13, { 0xB0, 7, 100 } },
            { 480, { 0x90, 127, 66 } }, { 480, { close, 127, 0 } },
            { 500, { 0x90, 127, 47 } }, { 500, { close, 127, 0 } } };
        EXPECT_EQ (tail, expected);
        for (std::size_t i = 0; i < 64; ++i)
            EXPECT_EQ (r.output[i].tick, 0u);
    }
}

TEST (RenderTracing, AnInstrumentHearsEachNoteRightAfterItsOwnTuning)
{
    StandIn plugin;
    const auto r = render (music(), RenderSettings {}, plugin, [] (int note) { return note == 90; });

    // Skipping the broadcasts: each withheld note follows its own tuning message; the keyswitch
    // note and its message are commands, not music.
    std::vector<std::pair<std::uint64_t, Bytes>> heard;
    for (std::size_t i = 64; i < r.instrumentInput.size(); ++i)
        heard.push_back ({ r.instrumentInput[i].tick, r.instrumentInput[i].bytes });
    const std::vector<std::pair<std::uint64_t, Bytes>> expected {
        { 0, { 0x90, 127, 64 } }, { 0, { 0x90, 127, 0 } }, { 0, { 0x90, 60, 90 } },
        { 0, { 0x90, 127, 61 } }, { 0, { 0x90, 127, 0 } }, { 0, { 0x90, 64, 80 } },
        { 0, { 0x91, 127, 64 } }, { 0, { 0x91, 127, 0 } }, { 0, { 0x91, 67, 70 } },
        { 13, { 0xB0, 7, 100 } },
        { 480, { 0x80, 60, 0 } }, { 480, { 0x80, 64, 0 } },
        { 480, { 0x90, 127, 66 } }, { 480, { 0x90, 127, 0 } }, { 480, { 0x90, 62, 90 } },
        { 960, { 0x80, 62, 0 } }, { 960, { 0x81, 67, 0 } } };
    EXPECT_EQ (heard, expected);
}

TEST (RenderTracing, TokensSplitBroadcastsFromSingleMessages)
{
    // A tuning message on channel 1 followed by a broadcast of the same velocity.
    std::vector<BlockEvent> out;
    StandIn::pair (out, 5, 0, 63);
    StandIn::broadcast (out, 5, 63);
    std::vector<int> all;
    for (int i = 0; i < (int) out.size(); ++i)
        all.push_back (i);
    const auto tokens = tokenise (out, all, transmitter);
    ASSERT_EQ (tokens.size(), 2u);
    EXPECT_EQ (tokens[0].kind, TransmitterToken::tuning);
    EXPECT_EQ (tokens[1].kind, TransmitterToken::broadcast);
    EXPECT_EQ (tokens[1].events.size(), 32u);
}

TEST (NoteTableVerdicts, CentsOrTheReasonForNone)
{
    TuningContext on;
    on.keyswitchNotes = { 90, 92, 94 };
    on.lowKey[2] = 40;
    on.highKey[2] = 80;
    TuningContext off = on;
    off.pluginOn = false;

    const struct
    {
        int channel, note, wire;
        const TuningContext& context;
        const char* text;
    } cases[] = {
        { 1, 60, 65, on, "+2" },          { 1, 60, 49, on, "-14" },     { 1, 60, 63, on, "0" },
        { 1, 90, 47, on, "keyswitch" },   { 1, 60, -1, off, "none: off" },
        { 3, 81, -1, on, "none: out of range" }, { 3, 39, -1, on, "none: out of range" },
        { 3, 80, -1, on, "none: not sent" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        NoteResult n;
        n.channel = c.channel;
        n.note = c.note;
        n.wireVelocity = c.wire;
        EXPECT_EQ (verdictFor (n, c.context).text(), c.text);
    }
}

TEST (NoteTableVerdicts, SummaryCountsTunedNotesModeSwitchesAndSpread)
{
    TuningContext context;
    context.keyswitchNotes = { 90 };
    std::vector<NoteResult> notes (5);
    const int wires[] = { 65, 59, -1, 47, 67 };
    const int notesPlayed[] = { 60, 62, 64, 90, 65 };
    const int modes[] = { 1, 1, 0, -1, 1 };
    for (int i = 0; i < 5; ++i)
    {
        notes[(std::size_t) i].note = notesPlayed[i];
        notes[(std::size_t) i].wireVelocity = wires[i];
        notes[(std::size_t) i].mode = modes[i];
    }
    const auto s = summarise (notes, context);
    EXPECT_EQ (s.notes, 5);
    EXPECT_EQ (s.tuned, 3);   // +2, -4, +4; the keyswitch's message is no tuning
    EXPECT_EQ (s.modeSwitches, 2);
    EXPECT_EQ (s.lowest, -4);
    EXPECT_EQ (s.highest, 4);
    EXPECT_NEAR (s.mean, 2.0 / 3.0, 1e-9);
}

namespace
{
// The strongest frequency near `around`, from a fine scan of the spectrum of one channel.
double fundamental (const std::vector<float>& stereo, double rate, double from, double to, double around)
{
    const auto first = (std::size_t) (from * rate), last = (std::size_t) (to * rate);
    double best = 0.0, bestPower = -1.0;
    for (double f = around - 15.0; f <= around + 15.0; f += 0.05)
    {
        double re = 0.0, im = 0.0;
        for (std::size_t i = first; i < last; ++i)
        {
            const double phase = 6.283185307179586 * f * (double) i / rate;
            re += stereo[2 * i] * std::cos (phase);
            im += stereo[2 * i] * std::sin (phase);
        }
        if (re * re + im * im > bestPower)
        {
            bestPower = re * re + im * im;
            best = f;
        }
    }
    return best;
}
} // namespace

TEST (InstrumentTuning, ATransmitterMessageRetunesOnlyTheNextNoteOnItsChannel)
{
    // 480 ticks per quarter at 120 bpm: 960 ticks per second. A4 tuned +20 cents for one second,
    // then A4 again without a message, then a stretch message (velocity 3) before a third A4.
    std::vector<MidiEvent> events {
        at (0, { 0x90, 127, 83 }), at (0, { 0x90, 127, 0 }), at (0, { 0x90, 69, 100 }), at (960, { 0x80, 69, 0 }),
        at (1200, { 0x90, 69, 100 }), at (2160, { 0x80, 69, 0 }),
        at (2400, { 0x90, 127, 3 }), at (2400, { 0x90, 127, 0 }), at (2400, { 0x90, 69, 100 }), at (3360, { 0x80, 69, 0 }) };
    const TempoMap tempo (480, events);
    InstrumentSettings s;
    s.sampleRate = 8000.0;   // enough for a pitch measurement, and quick

    const auto tuned = renderInstrument (events, tempo, s);
    s.followTuning = false;
    const auto equal = renderInstrument (events, tempo, s);

    const struct
    {
        const char* what;
        const std::vector<float>& samples;
        double from, expected;
    } cases[] = {
        { "tuned, +20 cents", tuned, 0.1, 440.0 * std::pow (2.0, 20.0 / 1200.0) },
        { "tuned, next note back at 0", tuned, 1.35, 440.0 },
        { "tuned, a stretch message changes nothing", tuned, 2.6, 440.0 },
        { "equal temperament ignores the message", equal, 0.1, 440.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_NEAR (fundamental (c.samples, 8000.0, c.from, c.from + 0.8, c.expected), c.expected, 0.3);
    }

    // Silent at both ends: no click at the start, every release finished.
    EXPECT_EQ (tuned.front(), 0.0f);
    EXPECT_LT (std::abs (tuned[tuned.size() - 2]), 1e-6f);
}
