// The events processBlock sends for the events it receives: transmitter messages, stretch and
// neutral broadcasts, pass-through, and what it writes back and asks of the editor.
#include "BlockTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
// Takes the left list by value and appends the right one to it, so expected outputs read left to
// right in the order the events must come out.
Events operator+ (Events a, const Events& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}
// Wraps a single event so it can be joined to other lists with operator+.
Events one (const Event& e) { return { e }; }
// Forwards to appendBroadcast, whose argument order is position, note, value, not the position,
// value, note order taken here.
Events broadcast (int position, int value, int note = 127)
{
    Events out;
    appendBroadcast (out, position, note, value);
    return out;
}
// Same as broadcast, but with a channel; the note defaults to 127 here as well.
Events transmitter (int position, int channel, int value, int note = 127)
{
    Events out;
    appendTransmitter (out, position, channel, note, value);
    return out;
}

// Stands for the tuning the engine gives the note-on received at this position on this channel.
constexpr int engineTuning = 255;
// Its third byte equals engineTuning, so withTunings will overwrite it with the twin engine's
// result for the note-on at the same position and channel.
Events tuned (int position, int channel, int note = 127) { return transmitter (position, channel, engineTuning, note); }

using Settings = std::vector<std::pair<Param::Index, float>>;

// One block: parameter changes applied first, then the input events, then the output the block
// must produce.
struct Step
{
    Settings set;   // parameter changes before the block
    Events in;
    Events out;
};

// All steps of a case run on one processor in order, so engine history and pending changes carry
// from block to block.
struct Case
{
    const char* name;
    Settings before;   // settings in place before the first block
    std::vector<Step> steps;
};

// The tunings expected for a block: the same note stream through a second engine with the same
// history and settings, at the same times.
struct TwinEngine
{
    // Starts as a copy of the processor's engine taken after the settings-only block, and then
    // advances block by block beside it.
    ZulpCode engine;

    // Returns one pair per tuned note-on, holding the input event and the velocity that
    // tuningVelocity makes of the engine's result, in input order.
    std::vector<std::pair<Event, int>> replay (const Events& in, const ZulpAudioProcessor& p, float blockStart)
    {
        // Read again on every replay, so a transmitternote change made in a step reaches the twin
        // in the same block as the processor.
        engine.transmitterNote = p.parameters.rounded (Param::transmitternote);
        // Sets the mute flag only; it never clears a mute on a channel that has become active.
        for (int c = 0; c < 16; ++c)
            if (engine.channelActive[c] == 0)
                engine.channelMute[c] = 1;

        std::vector<std::pair<Event, int>> tunings;
        for (const auto& e : in)
        {
            const int kind = e.bytes[0] & 0xf0;
            // Only note-offs and note-ons with both data bytes in 0..127 reach the engine; a
            // note-on such as 0x90 0x85 0x40 is skipped here, as the processor passes it on
            // untuned.
            if ((kind != 0x80 && kind != 0x90) || e.bytes[1] > 127 || e.bytes[2] > 127)
                continue;
            // Event time in seconds: blockStart plus the position divided by testRate, the same
            // clock the processor gets from the play head.
            const float t = blockStart + (float) e.position / (float) testRate;
            // Status 0x92 gives channel 3; process takes this 1-based channel, while releaseNote
            // below is handed the 0-based one.
            const int channel = (e.bytes[0] & 0x0f) + 1;
            // A note-on with velocity 0 is released like a note-off and adds no tuning.
            if (kind == 0x80 || e.bytes[2] == 0)
                engine.releaseNote (t, channel - 1, e.bytes[1]);
            else
                tunings.push_back ({ e, tuningVelocity (engine.process (t, channel, e.bytes[1], e.bytes[2])) });
        }
        return tunings;
    }
};

// For each 3-byte expected event whose third byte is engineTuning, copies in the velocity of the
// replayed note-on with the same position and channel nibble; if several match, the last one wins.
// Other values, such as the 47 of the keyswitch case, stay as written.
Events withTunings (Events expected, const std::vector<std::pair<Event, int>>& tunings)
{
    for (auto& e : expected)
    {
        if (e.bytes.size() != 3 || e.bytes[2] != engineTuning)
            continue;
        for (const auto& [note, velocity] : tunings)
            if (note.position == e.position && (note.bytes[0] & 0x0f) == (e.bytes[0] & 0x0f))
                e.bytes[2] = (juce::uint8) velocity;
    }
    return expected;
}
} // namespace

TEST (BlockOutput, EventsForEventsBlockByBlock)
{
    using namespace Param;
    // The note-on at 3 and the note-off at 9 are the only note events, so with bypass on, the
    // expected output drops mixed[1] and mixed[3] and puts tuned (3, 2) where the note-on was.
    const Events mixed { pitchBend (0, 1, 9000), noteOn (3, 2, 62, 90), channelPressure (3, 2, 50),
                         noteOff (9, 2, 62), programChange (9, 5, 3), sysex (20, 40) };

    const std::vector<Case> cases {
        { "one note-on after construction: stretch value, stretch state, then its tuning", {},
          { { {}, { noteOn (12, 3, 64, 100) }, broadcast (12, 1) + broadcast (12, 6) + tuned (12, 3) } } },
        { "the same with bypass off: the note-on follows as the 67th event", { { midibypassonoff, 0 } },
          { { {}, { noteOn (12, 3, 64, 100) },
              broadcast (12, 1) + broadcast (12, 6) + tuned (12, 3) + one (noteOn (12, 3, 64, 100)) } } },
        { "a block without events sends nothing, even after a stretch change", {},
          { { { { stretchvalue, 3 }, { stretchactive, 1 } }, {}, {} } } },
        { "a controller as the first event gets the broadcasts too", {},
          { { {}, { controller (5, 1, 7, 100) }, broadcast (5, 1) + broadcast (5, 6) + one (controller (5, 1, 7, 100)) } } },
        { "a restored stretch-on sends only the stretch value", { { stretchactive, 1 } },
          { { {}, { controller (0, 1, 1, 1) }, broadcast (0, 1) + one (controller (0, 1, 1, 1)) } } },
        { "each stretch change is sent once, at the next event; a change undone sends nothing", {},
          { { {}, { controller (0, 1, 1, 1) }, broadcast (0, 1) + broadcast (0, 6) + one (controller (0, 1, 1, 1)) },
            { { { stretchvalue, 3 } }, { controller (7, 1, 1, 2) }, broadcast (7, 3) + one (controller (7, 1, 1, 2)) },
            { { { stretchactive, 1 } }, { controller (2, 1, 1, 3) }, broadcast (2, 7) + one (controller (2, 1, 1, 3)) },
            { { { stretchvalue, 5 }, { stretchvalue, 3 }, { stretchactive, 0 }, { stretchactive, 1 } },
              { controller (4, 1, 1, 4) }, one (controller (4, 1, 1, 4)) } } },
        { "bypass on: notes are withheld, everything else passes in order at its position", {},
          { { {}, mixed,
              broadcast (0, 1) + broadcast (0, 6) + one (mixed[0]) + tuned (3, 2) + one (mixed[2]) + one (mixed[4])
                  + one (mixed[5]) } } },
        { "bypass off: each note follows its transmitter message", { { midibypassonoff, 0 } },
          { { {}, mixed,
              broadcast (0, 1) + broadcast (0, 6) + one (mixed[0]) + tuned (3, 2) + one (mixed[1]) + one (mixed[2])
                  + one (mixed[3]) + one (mixed[4]) + one (mixed[5]) } } },
        { "a note-on with velocity 0 is a note-off: released, never tuned", { { midibypassonoff, 0 } },
          { { {}, { noteOn (0, 1, 60, 100) }, broadcast (0, 1) + broadcast (0, 6) + tuned (0, 1) + one (noteOn (0, 1, 60, 100)) },
            { {}, { noteOn (4, 1, 60, 0) }, one (noteOn (4, 1, 60, 0)) } } },
        { "switched off: the neutral broadcast once after a tuning, then nothing", {},
          { { {}, { noteOn (0, 1, 60, 100) }, broadcast (0, 1) + broadcast (0, 6) + tuned (0, 1) },
            { { { onoff_switch, 0 } }, { noteOn (1, 1, 62, 100), noteOn (2, 1, 64, 100) }, broadcast (1, 63) },
            { {}, { noteOn (5, 1, 65, 100) }, {} },
            { { { onoff_switch, 1 } }, { noteOn (6, 1, 67, 100) }, tuned (6, 1) } } },
        { "switched off before any tuning: no neutral broadcast", { { onoff_switch, 0 } },
          { { {}, { noteOn (0, 1, 60, 100) }, broadcast (0, 1) + broadcast (0, 6) } } },
        { "channel 10 is tuned on channel 10", {},
          { { {}, { noteOn (0, 10, 60, 100) }, broadcast (0, 1) + broadcast (0, 6) + tuned (0, 10) } } },
        { "a new transmitter note is used from the next event on", {},
          { { {}, { controller (0, 1, 1, 1) }, broadcast (0, 1) + broadcast (0, 6) + one (controller (0, 1, 1, 1)) },
            { { { transmitternote, 100 } }, { noteOn (2, 1, 60, 100) }, tuned (2, 1, 100) } } },
        { "the mode keyswitch note is answered with 47 (16 cents flat)", {},
          { { {}, { noteOn (0, 1, 90, 100) }, broadcast (0, 1) + broadcast (0, 6) + transmitter (0, 1, 47) } } },
        { "a note-on with a data byte above 127 is no note: passed on untouched, not tuned", {},
          { { {}, { Event { 3, { 0x90, 0x85, 0x40 } } }, broadcast (3, 1) + broadcast (3, 6) + one (Event { 3, { 0x90, 0x85, 0x40 } }) } } },
        { "a note outside its channel's range gets nothing; the next in range is tuned", { { lowRange (0), 60 } },
          { { {}, { noteOn (0, 1, 50, 100), noteOn (1, 1, 70, 100) }, broadcast (0, 1) + broadcast (0, 6) + tuned (1, 1) } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh processor and play head for each case, so no case inherits another's engine
        // state or pending broadcasts.
        PreparedProcessor p;
        FixedPlayHead head;
        p.processor.setPlayHead (&head);
        for (const auto& [parameter, value] : c.before)
            p.set (parameter, value);

        p.run ({});   // settings into the engine; its history stays untouched
        // Snapshot taken only after the settings block, so the twin and the processor start with
        // equal history.
        TwinEngine twin { p.processor.engine };

        for (size_t s = 0; s < c.steps.size(); ++s)
        {
            SCOPED_TRACE ("block " + std::to_string (s + 1));
            const auto& step = c.steps[s];
            // Applied before replay so that both the twin and the processor see the new values for
            // this block.
            for (const auto& [parameter, value] : step.set)
                p.set (parameter, value);

            // Block s starts at 10 + s seconds, so the third block starts at 12.0 s; the twin
            // receives the same start.
            head.seconds = 10.0 + (double) s;
            // The replay runs first, but on its own engine, so the processor's run is unaffected
            // by it.
            const auto tunings = twin.replay (step.in, p.processor, (float) head.seconds);
            EXPECT_EQ (p.run (step.in), withTunings (step.out, tunings));
        }
    }
}

TEST (BlockOutput, TuningVelocityIsSixtyThreePlusWholeCents)
{
    // Results 100 apart map to velocities one apart, with 1419 giving 63. Truncation goes towards
    // zero: 1320 is 99 below 1419 and still gives 63, while 1319 is 100 below and gives 62.
    // Velocities are clamped to 1..127, also at the int extremes: -4881 would give 0 and gets 1.
    const std::pair<int, int> cases[] {
        { 1419, 63 }, { 1919, 68 }, { 919, 58 }, { -181, 47 }, { 19, 49 }, { 3419, 83 },
        { 1518, 63 }, { 1320, 63 }, { 1319, 62 },                  // truncated towards zero
        { 7819, 127 }, { 7919, 127 }, { 2147483647, 127 },          // 64 cents and above
        { 7719, 126 }, { -4581, 3 }, { -4681, 2 }, { -4781, 1 }, { -4881, 1 }, { -2147483647 - 1, 1 },
    };
    for (const auto& [result, velocity] : cases)
    {
        SCOPED_TRACE (result);
        EXPECT_EQ (tuningVelocity (result), velocity);
    }
}

TEST (BlockClock, EventTimesFollowTheHostWhilePlayingElseTheInstanceClock)
{
    struct Case
    {
        const char* name;
        bool playHead;
        bool playing;
        double seconds;
    };
    const Case cases[] {
        { "transport playing", true, true, 2.5 },
        { "transport stopped", true, false, 2.5 },
        { "no play head", false, false, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PreparedProcessor p;
        FixedPlayHead head;
        head.playing = c.playing;
        head.seconds = c.seconds;
        // Without this call the processor has no play head at all, which the last case checks.
        if (c.playHead)
            p.processor.setPlayHead (&head);

        // An unmatched note-off stamps the engine's all-released time with the event time.
        p.run ({ noteOff (480, 1, 60) });
        // Stamped by the unmatched note-off at position 480.
        const float t = p.processor.engine.lastAllReleasedTime;

        // Playing: 2.5 s plus 480 / 48000 s, which is 2.51 s. Stopped or with no play head, the
        // host's seconds are ignored.
        if (c.playing)
            EXPECT_EQ (t, 2.5f + 480.0f / 48000.0f);
        else
        {
            // Seconds since the instance was made: small, so 32-bit floats still resolve
            // milliseconds, however long the computer has been up.
            EXPECT_GE (t, 0.01f);
            EXPECT_LT (t, 60.0f);
        }
    }
}

TEST (BlockClock, ASampleRateThatIsNoRateKeepsTheLastValidOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        std::vector<double> rates;   // prepared with, in order
        float expected;
    };
    // Invalid rates, including 1.0e300, which no float can hold, change nothing; the expected
    // 48000 is the rate PreparedProcessor's preparation leaves in place.
    const Case cases[] {
        { "0 before any valid rate", { 0.0 }, 48000.0f },
        { "negative before any valid rate", { -44100.0 }, 48000.0f },
        { "not a number before any valid rate", { nan }, 48000.0f },
        { "infinite before any valid rate", { inf }, 48000.0f },
        { "beyond a float", { 1.0e300 }, 48000.0f },
        { "96 kHz", { 96000.0 }, 96000.0f },
        { "96 kHz, then 0", { 96000.0, 0.0 }, 96000.0f },
        { "96 kHz, then not a number", { 96000.0, nan }, 96000.0f },
        { "96 kHz, then minus infinity", { 96000.0, -inf }, 96000.0f },
        { "96 kHz, then 44.1 kHz", { 96000.0, 44100.0 }, 44100.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PreparedProcessor p;
        FixedPlayHead head;
        head.seconds = 2.5;
        p.processor.setPlayHead (&head);
        // Each prepareToPlay call either replaces the rate or is ignored; only the last valid one
        // counts.
        for (double rate : c.rates)
            p.processor.prepareToPlay (rate, testBlock);

        p.run ({ noteOff (480, 1, 60) });
        // At 96 kHz, 480 samples add 0.005 s to the 2.5 s start.
        EXPECT_EQ (p.processor.engine.lastAllReleasedTime, 2.5f + 480.0f / c.expected);
    }
}

namespace
{
// Replaces the system's millisecond counter once handed to useMillisecondClock; tests move it by
// hand.
juce::uint32 testClockNow = 0;
juce::uint32 testClock() { return testClockNow; }
} // namespace

TEST (BlockClock, AHostTimeThatIsNoNumberCountsAsAStoppedTransport)
{
    const double times[] { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity() };
    for (double seconds : times)
    {
        SCOPED_TRACE (seconds);
        PreparedProcessor p;
        // Set before the clock is installed; the 2500 ms added afterwards must come out as 2.5 s.
        testClockNow = 1000000;
        p.processor.useMillisecondClock (testClock);
        FixedPlayHead head;
        head.seconds = seconds;
        p.processor.setPlayHead (&head);

        testClockNow += 2500;
        p.run ({ noteOff (480, 1, 60) });
        // Same time as a playing transport at 2.5 s would give, but here it comes from the
        // instance clock, because the host time is not a finite number.
        EXPECT_EQ (p.processor.engine.lastAllReleasedTime, 2.5f + 480.0f / 48000.0f);
    }
}

TEST (BlockClock, TheStoppedClockResolvesMillisecondsAfterWeeks)
{
    PreparedProcessor p;
    testClockNow = 0xffffffffu - 5000;   // the system's counter wraps on the way
    p.processor.useMillisecondClock (testClock);

    // Three weeks of a note now and then, and of long silences.
    constexpr juce::uint32 hour = 3600 * 1000;
    // 504 hours, each with a note-on after one hour and 7 ms and its note-off 250 ms later.
    for (int h = 0; h < 21 * 24; ++h)
    {
        testClockNow += hour + 7;
        p.run ({ noteOn (0, 1, 60, 90) });
        testClockNow += 250;
        p.run ({ noteOff (0, 1, 60) });
    }
    // After three weeks the block start time is still under about an hour, so float precision
    // stays fine.
    EXPECT_LT (p.processor.blockStartTime, 3601.0f);

    // A note held for two hours (its release is stamped to the half millisecond), another struck
    // a millisecond after the release, a third a millisecond later.
    const auto& engine = p.processor.engine;
    p.run ({ noteOn (0, 1, 60, 90) });
    testClockNow += 2 * hour;
    p.run ({ noteOff (0, 1, 60) });
    // Kept only for the failure message below.
    const float released = engine.lastAllReleasedTime;
    testClockNow += 1;
    p.run ({ noteOn (0, 1, 62, 90) });
    // One millisecond between the release and the next note-on, within a quarter millisecond.
    EXPECT_NEAR (engine.noteOnTime[62] - engine.lastAllReleasedTime, 0.001f, 2.5e-4f) << released;
    testClockNow += 1;
    p.run ({ noteOn (0, 1, 64, 90) });
    // Two note-ons 1 ms apart must differ by 1 ms to within 10 microseconds.
    EXPECT_NEAR (engine.noteOnTime[64] - engine.noteOnTime[62], 0.001f, 1.0e-5f);
}

TEST (BlockOutput, ANewTransmitterNoteReachesTheReleaseOnlyAtTheNextEvent)
{
    // An unmatched note-off stamps the engine's all-released time unless the engine ignores it,
    // as it does for the transmitter note.
    const std::pair<int, bool> cases[] { { 100, true }, { 127, false } };
    for (const auto& [releasedNote, counted] : cases)
    {
        SCOPED_TRACE (releasedNote);
        PreparedProcessor p;
        // A first block before the change, so the change is pending when the note-off arrives.
        p.run ({ controller (0, 1, 1, 1) });
        p.set (Param::transmitternote, 100);
        p.run ({ noteOff (5, 1, releasedNote) });
        EXPECT_EQ (p.processor.engine.transmitterNote, 100);
        // Any value other than 100000.0f counts as stamped. Note 100 is counted and note 127 is
        // not, so inside this block the engine already treats 100 as the transmitter note.
        EXPECT_EQ (p.processor.engine.lastAllReleasedTime != 100000.0f, counted);
    }
}

TEST (BlockWriteBack, ModeKeyswitchFlipsTheModeAndAsksAnOpenEditorToRefresh)
{
    struct Case
    {
        const char* name;
        bool editorOpen;
        bool on;
        bool refresh;
    };
    const Case cases[] {
        { "editor open, plug-in on", true, true, true },
        { "editor open, plug-in off", true, false, false },
        { "no editor", false, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PreparedProcessor p;
        // Settled by a block of its own before the editor flag is set.
        p.set (Param::onoff_switch, c.on ? 1.0f : 0.0f);
        p.run ({});
        p.processor.editorOpen = c.editorOpen;
        p.processor.editorRefreshPending = false;

        // Note 90 is the mode keyswitch; the first press turns melodic mode off, in the parameter
        // and in the published flag.
        p.run ({ noteOn (0, 1, 90, 100) });
        EXPECT_FALSE (p.processor.parameters.isOn (Param::melodicactive));
        EXPECT_EQ (p.processor.engineFlags.melodicMode.load(), 0);
        // A refresh is asked only with the editor open and the plug-in on.
        EXPECT_EQ (p.processor.editorRefreshPending.load(), c.refresh);

        p.processor.editorRefreshPending = false;
        // A second press turns melodic mode back on, in every case, including the plug-in-off one.
        p.run ({ noteOn (0, 1, 90, 100) });
        EXPECT_TRUE (p.processor.parameters.isOn (Param::melodicactive));
        EXPECT_EQ (p.processor.engineFlags.melodicMode.load(), 1);
    }
}

TEST (BlockWriteBack, OutOfRangeIndicatorFollowsTheLastAnalysedNote)
{
    PreparedProcessor p;
    p.set (Param::highRange (4), 72);

    // High range 72 on channel 5: 73 and 80 lie outside, while 72 is inside, so the bound itself
    // counts as in range.
    const std::pair<int, bool> notes[] { { 80, true }, { 60, false }, { 73, true }, { 72, false } };
    for (const auto& [note, outside] : notes)
    {
        SCOPED_TRACE (note);
        // Both the note-on and its note-off are in one block; the indicator keeps the state of the
        // last analysed note.
        p.run ({ noteOn (0, 5, note, 100), noteOff (1, 5, note) });
        EXPECT_EQ (p.processor.parameters.isOn (Param::keyswitch_section), outside);
    }
}

TEST (BlockWriteBack, SettingsChangedElsewhereAskAnOpenEditorToRefresh)
{
    const std::pair<Param::Index, float> changes[] {
        { Param::emotionstrength, 5000 }, { Param::autotime, 120 }, { Param::automodeactive, 0 },
        { Param::melodicactive, 0 },
    };
    for (const auto& [parameter, value] : changes)
    {
        SCOPED_TRACE (parameterTable()[(size_t) parameter].id);
        PreparedProcessor p;
        p.run ({});
        p.processor.editorOpen = true;
        // Changed after the editor is marked open, as a host or automation would.
        p.set (parameter, value);
        p.run ({});
        EXPECT_TRUE (p.processor.editorRefreshPending.load());

        p.processor.editorRefreshPending = false;
        // The request is made once per change; an unchanged block asks for nothing.
        p.run ({});
        EXPECT_FALSE (p.processor.editorRefreshPending.load());
    }
}

TEST (BlockWriteBack, AnAutoSpeedThatDoesNotSurviveSecondsAsksForOneRefreshOnly)
{
    // Some speeds in milliseconds come back from seconds one float step away.
    PreparedProcessor p;
    p.run ({});
    p.processor.editorOpen = true;
    float speed = 100.0f;
    // Steps the speed in 0.01 ms increments until the stored value no longer comes back unchanged
    // from milliseconds to seconds and back in float.
    for (float candidate = 100.01f; speed / 1000.0f * 1000.0f == speed; candidate += 0.01f)
    {
        p.set (Param::autotime, candidate);
        speed = p.processor.parameters.plain (Param::autotime);
    }
    p.run ({});
    // Reads and clears the flag in one step, so the following blocks show whether the mismatch
    // asks again.
    EXPECT_TRUE (p.processor.editorRefreshPending.exchange (false)) << speed;
    p.run ({});
    p.run ({});
    EXPECT_FALSE (p.processor.editorRefreshPending.load()) << speed;
}

TEST (BlockWriteBack, PublishesWhatTheEditorShows)
{
    PreparedProcessor p;
    p.set (Param::channelOn (2), 0);
    p.set (Param::popbutton, 1);
    p.set (Param::modeksonoff, 0);
    p.set (Param::autoksonoff, 0);
    p.set (Param::resetksonoff, 0);
    p.set (Param::automodeactive, 0);
    p.set (Param::melodicactive, 0);
    p.set (Param::midibypassonoff, 0);
    p.set (Param::stretchactive, 1);
    // A single block publishes every setting made above.
    p.run ({ controller (0, 1, 1, 1) });

    const auto& f = p.processor.engineFlags;
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ (f.channelActive[(size_t) c].load(), c == 2 ? 0 : 1) << "channel " << c + 1;
    EXPECT_EQ (f.popMode.load(), 1);
    EXPECT_EQ (f.modeKeyswitchOn.load(), 0);
    EXPECT_EQ (f.autoKeyswitchOn.load(), 0);
    EXPECT_EQ (f.resetKeyswitchOn.load(), 0);
    EXPECT_EQ (f.autoMode.load(), 0);
    EXPECT_EQ (f.melodicMode.load(), 0);
    EXPECT_EQ (p.processor.midiBypass.load(), 0);
    EXPECT_EQ (p.processor.stretchOn.load(), 1);
}
