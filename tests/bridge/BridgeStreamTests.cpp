// Small streams through the built bridge in a VST3 host, heard by a simulated MPE synth: every
// note on a member channel of its own at its deviation, the zone set up when it changes, the
// player's expression on the manager channel and everything else passed on.
#include "HostedBridge.h"
#include "MpeSynth.h"

namespace
{
// One block of input, written as Belmara Tonivar sends it with its notes passed on: a note's
// transmitter message at the note's own position, right before it.
struct Block
{
    // Applied through the host before the block's events run, so a change falls between blocks.
    std::vector<std::pair<const char*, int>> settings;   // parameter ID, plain value, before the block
    Events events;
    // Each added event takes this position and moves it on by 10. message() does not move it, so a
    // note made by tuned() shares the position of its transmitter message.
    int position = 0;

    Block& set (const char* id, int value)
    {
        settings.push_back ({ id, value });
        return *this;
    }
    // The velocity is the deviation plus 63. Note 127 is the bridge's default transmitter note, so
    // another note must be given once that setting changes.
    Block& message (int channel, int velocity, int note = 127)
    {
        appendTransmitterMessage (events, position, channel, velocity, note);
        return *this;
    }
    Block& broadcast (int velocity)
    {
        for (int channel = 1; channel <= 16; ++channel)
            message (channel, velocity);
        return *this;
    }
    // For example, tuned (2, 64, -14) sends velocity 49 on note 127 of channel 2, then key 64 on
    // channel 2 at the same position.
    Block& tuned (int channel, int key, int cents) { return message (channel, 63 + cents).on (channel, key); }
    Block& on (int channel, int key, int velocity = 100) { return add (noteOn (position, channel, key, velocity)); }
    Block& off (int channel, int key) { return add (noteOff (position, channel, key)); }
    Block& add (Event e)
    {
        // The event's own position is overwritten, so events can be built at position 0 and placed
        // by the block.
        e.position = position;
        events.push_back (e);
        position += 10;
        return *this;
    }
};

using Heard = std::vector<std::string>;
// MpeSynth writes this line once the last member channel's bend range has arrived.
const std::string zone = "zone 15 range 2";   // the set-up of the first block, at the defaults
} // namespace

TEST (BridgeStreams, EveryNoteOnItsOwnMemberChannelAtItsDeviation)
{
    const struct
    {
        // In the first case, 67 gets channel 4 rather than channel 2, which was freed just before
        // it, and 72 gets channel 5: a channel never used counts as released longest ago.
        const char* name;
        std::vector<Block> blocks;
        // MpeSynth's lines in order. In the transmitter-note case, velocity 68 on note 100 gives
        // key 60 a deviation of +5, and key 127 then plays as an untuned note.
        Heard heard;
        // In case two, with two members, 60 and 64 take channels 2 and 3; 67 ends 60 and reuses
        // channel 2, and 48 ends 64 and reuses channel 3. That makes two stolen, and the later
        // note-offs for 60 and 64 are dropped. Notes ended by a member-count change are not
        // counted: that case's 1 is 79 taking 72's channel.
        int stolen = 0;   // notes ended early, as the saved state reports them
    } cases[] = {
        { "overlapping notes on two channels: a free channel each, the one released longest ago first",
          { Block().tuned (1, 60, 2).tuned (2, 64, -14).off (1, 60).tuned (1, 67, 4).off (2, 64).tuned (2, 72, 16),
            Block().off (1, 67).off (2, 72) },
          { zone, "on 2:60 +2", "on 3:64 -14", "off 2:60", "on 4:67 +4", "off 3:64", "on 5:72 +16", "off 4:67", "off 5:72" } },
        { "more notes than member channels: the oldest ends, its own note-off is dropped, and it is reported",
          { Block().set ("memberchannels", 2).tuned (1, 60, 2).tuned (1, 64, -14).tuned (1, 67, 4).tuned (2, 48, -2),
            Block().off (1, 60).off (1, 64).off (1, 67).off (2, 48) },
          { "zone 2 range 2", "on 2:60 +2", "on 3:64 -14", "off 2:60", "on 2:67 +4", "off 3:64", "on 3:48 -2", "off 2:67", "off 3:48" },
          2 },
        { "a keyswitch note with dropping on: neither it nor its note-off reaches the synth",
          { Block().message (1, 47).on (1, 90).tuned (2, 64, 6).off (1, 90).tuned (1, 90, -4).off (1, 90).off (2, 64) },
          { zone, "on 2:64 +6", "on 3:90 -4", "off 3:90", "off 2:64" } },
        { "a keyswitch note with dropping off: it sounds untuned",
          { Block().set ("dropkeyswitches", 0).message (1, 47).on (1, 90).off (1, 90).tuned (1, 60, 8).off (1, 60) },
          { zone, "on 2:90 +0", "off 2:90", "on 3:60 +8", "off 3:60" } },
        { "stretch messages are consumed and change no note's deviation",
          { Block().broadcast (1).broadcast (6).tuned (1, 60, -6).broadcast (7).broadcast (5).message (2, 69).broadcast (3).on (2, 64),
            Block().off (1, 60).off (2, 64) },
          { zone, "on 2:60 -6", "on 3:64 +6", "off 2:60", "off 3:64" } },
        { "a note-on without a message before it sounds untuned, even after a tuned one on its channel",
          { Block().on (3, 60).tuned (1, 62, 12).on (1, 64).off (3, 60).off (1, 62).off (1, 64) },
          { zone, "on 2:60 +0", "on 3:62 +12", "on 4:64 +0", "off 2:60", "off 3:62", "off 4:64" } },
        { "the transmitter note changed: messages on the new note are read, the old note is a note",
          { Block().set ("transmitternote", 100).message (1, 68, 100).on (1, 60).on (1, 127).off (1, 60).off (1, 127) },
          { zone, "on 2:60 +5", "on 3:127 +0", "off 2:60", "off 3:127" } },
        { "the member count changed mid-stream: sounding notes end, the new zone is set up, later notes stay in it",
          { Block().tuned (1, 60, 2).tuned (2, 64, -2).tuned (3, 67, 4),
            Block().set ("memberchannels", 3).tuned (1, 72, -8).off (1, 60).off (2, 64).off (3, 67).tuned (2, 74, 10).tuned (3, 77, 14).tuned (1, 79, 3),
            Block().off (1, 72).off (2, 74).off (3, 77).off (1, 79) },
          { zone, "on 2:60 +2", "on 3:64 -2", "on 4:67 +4", "off 2:60", "off 3:64", "off 4:67", "zone 3 range 2",
            "on 2:72 -8", "on 3:74 +10", "on 4:77 +14", "off 2:72", "on 2:79 +3", "off 3:74", "off 4:77", "off 2:79" },
          1 },
        { "the bend range changed: the zone is set up again and bends follow the new range",
          { Block().tuned (1, 60, 2), Block().set ("bendrange", 48).tuned (1, 62, -55).tuned (2, 64, 64).off (1, 60),
            Block().off (1, 62).off (2, 64) },
          { zone, "on 2:60 +2", "off 2:60", "zone 15 range 48", "on 3:62 -55", "on 4:64 +64", "off 3:62", "off 4:64" } },
        { "the player's pedal, wheel, bend and pressure go to the manager channel, other messages pass unchanged",
          { Block().tuned (3, 60, 2), Block().add (controller (0, 3, 64, 127)), Block().add (pitchBend (0, 3, 9000)),
            Block().add (channelPressure (0, 3, 40)), Block().add (controller (0, 3, 1, 50)), Block().add (controller (0, 3, 7, 100)),
            Block().add (controller (0, 3, 11, 90)), Block().add (sysex (0, 6)), Block().add (controller (0, 3, 64, 0)), Block().off (3, 60) },
          { zone, "on 2:60 +2", "cc 1:64=127", "bend 1:9000", "pressure 1:40", "cc 1:1=50", "cc 3:7=100", "cc 3:11=90",
            "system 8 bytes", "cc 1:64=0", "off 2:60" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a fresh instance, so settings and channel use never carry over from one
        // case to the next; the blocks within a case share it and one synth.
        Hosted bridge (bundleFromEnvironment ("TONIVAR_MPE_BUNDLE"));
        ASSERT_NE (bridge.plugin, nullptr);
        MpeSynth synth;
        for (const auto& block : c.blocks)
        {
            for (const auto& [id, value] : block.settings)
                bridge.set (id, value);
            synth.play (bridge.run (block.events));
        }
        EXPECT_EQ (synth.log, c.heard);
        // By the end of each case every note-on is matched, either by its own note-off or by the
        // bridge ending the note.
        EXPECT_EQ (synth.stillSounding(), 0);
        const auto state = bridge.ownState();
        ASSERT_NE (state, nullptr);
        // The -1 fallback makes a missing attribute fail instead of passing as 0.
        EXPECT_EQ (state->getIntAttribute ("stolennotes", -1), c.stolen);
    }
}
