// Notes whose note-off never reaches processBlock: sent while the host bypasses the plug-in, or
// replaced by All Notes Off or All Sound Off. None may stay held in the engine.
#include "BlockTestSupport.h"

namespace
{
// A transport playing from 10 s, one block at a time.
struct PlayingProcessor : PreparedProcessor
{
    FixedPlayHead head;

    PlayingProcessor()
    {
        head.seconds = 10.0;
        processor.setPlayHead (&head);
        run ({ controller (0, 1, 7, 100) });   // the stretch broadcasts out of the way
    }

    Events at (double seconds, const Events& in)
    {
        head.seconds = seconds;
        return run (in);
    }

    Events bypassedAt (double seconds, const Events& in)
    {
        head.seconds = seconds;
        fill (midi, in);
        processor.processBlockBypassed (audio, midi);
        return read (midi);
    }
};

// A melody in melodic mode, one note per block, each released before the next. Fresh, it tunes
// 0, -2, 0, +2 cents; with G4 still held, -14, +4, +6, +8.
const char* const phraseName = "E4 D4 A4 E4";
std::vector<Events> phraseFrom (double start, PlayingProcessor& p)
{
    std::vector<Events> out;
    const int notes[] { 64, 62, 69, 64 };
    for (size_t i = 0; i < std::size (notes); ++i)
        out.push_back (p.at (start + 0.25 * (double) i, { noteOn (0, 1, notes[i], 90), noteOff (4000, 1, notes[i]) }));
    return out;
}
} // namespace

TEST (BlockLostNoteOffs, ThePhraseAfterASecondOfSilenceTunesAsInAFreshInstance)
{
    PlayingProcessor fresh;
    fresh.set (Param::automodeactive, 0);
    const auto expected = phraseFrom (14.5, fresh);

    // C4 E4 G4 held, then released; the release of G4 is the one that goes astray.
    const Event lostNoteOff = noteOff (100, 1, 67);
    enum class Way { bypassed, allNotesOff, allSoundOff };
    const std::pair<const char*, Way> cases[] {
        { "G4 released while the host bypasses the plug-in", Way::bypassed },
        { "All Notes Off instead of the release", Way::allNotesOff },
        { "All Sound Off instead of the release", Way::allSoundOff },
    };

    for (const auto& [name, way] : cases)
    {
        SCOPED_TRACE (name);
        PlayingProcessor p;
        p.set (Param::automodeactive, 0);
        p.at (11.0, { noteOn (0, 1, 60, 90), noteOn (0, 1, 64, 90), noteOn (0, 1, 67, 90) });
        p.at (12.0, { noteOff (0, 1, 60), noteOff (0, 1, 64) });

        if (way == Way::bypassed)
        {
            // Everything passes unchanged, nothing is transmitted.
            const Events in { noteOn (0, 2, 64, 90), lostNoteOff, controller (200, 1, 64, 0), noteOff (300, 2, 64) };
            EXPECT_EQ (p.bypassedAt (13.0, in), in);
        }
        else
        {
            const Event allOff = controller (100, 1, way == Way::allNotesOff ? 123 : 120, 0);
            EXPECT_EQ (p.at (13.0, { allOff }), Events { allOff });
        }
        EXPECT_EQ (p.processor.engine.heldNoteCount, 0);

        SCOPED_TRACE (phraseName);
        EXPECT_EQ (phraseFrom (14.5, p), expected);
    }
}

TEST (BlockLostNoteOffs, AllNotesOffReleasesItsChannelAsOftenAsEachKeyWasStruck)
{
    PlayingProcessor p;
    p.set (Param::midibypassonoff, 0);
    // An unmatched note-off counts nothing, then C4 twice on channel 1 and once on channel 2.
    p.at (11.0, { noteOff (0, 1, 60), noteOn (1, 1, 60, 90), noteOn (2, 1, 60, 90), noteOn (3, 2, 60, 90),
                  noteOn (4, 1, 64, 90) });
    ASSERT_EQ (p.processor.engine.noteOnCount[60], 3);

    p.at (12.0, { controller (0, 1, 123, 127) });
    EXPECT_EQ (p.processor.engine.noteOnCount[60], 1);   // channel 2's still sounds
    EXPECT_EQ (p.processor.engine.noteOnCount[64], 0);
    EXPECT_EQ (p.processor.engine.heldNoteCount, 1);
    EXPECT_NE (p.processor.engine.noteValue[60], 0);

    // Released once only: a second All Notes Off releases nothing more.
    p.at (13.0, { controller (0, 1, 123, 0) });
    EXPECT_EQ (p.processor.engine.noteOnCount[60], 1);
    p.at (14.0, { controller (0, 2, 120, 0) });
    EXPECT_EQ (p.processor.engine.noteOnCount[60], 0);
    EXPECT_EQ (p.processor.engine.heldNoteCount, 0);
    EXPECT_FLOAT_EQ (p.processor.engine.lastAllReleasedTime, 14.0f);
}
