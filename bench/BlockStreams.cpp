// The worst-case, dense and sparse streams of blocks.
#include "BlockStreams.h"

#include <algorithm>
#include <map>

namespace
{
// 2048 note-ons spread over one block and the 16 channels, below the keyswitch notes.
Stream worstCase()
{
    Stream s (1);
    // Four note-ons share each sample position (i / 4 gives 0..511). The channel cycles 0..15, the
    // pitch stays in 24..83 and the velocity in 1..127, so none is a zero-velocity note-off. For
    // example, i = 5 gives position 1, channel 5, pitch 59 and velocity 6.
    for (int i = 0; i < 2048; ++i)
        s[0].notes.push_back ({ i / 4, i % 16, 24 + (i * 7) % 60, 1 + i % 127, true });
    return s;
}

// Chords of 4 to 8 notes on four channels changing every block, a fast run, modulation and
// pitch bend: about 80 events a block, each chord released when the next one starts.
Stream dense()
{
    // Four eight-note chords, used in turn, one per block.
    static const int chords[][8] { { 48, 55, 60, 64, 67, 72, 76, 79 }, { 45, 52, 57, 60, 64, 69, 72, 76 },
                                   { 41, 48, 53, 57, 60, 65, 69, 72 }, { 43, 50, 55, 59, 62, 67, 71, 74 } };
    Stream s (32);
    for (size_t b = 0; b < s.size(); ++b)
    {
        auto& block = s[b];
        // (b + 3) % 4 is the chord of block b − 1, wrapping from 0 to 3.
        const auto& previous = chords[(b + 3) % 4];
        const auto& chord = chords[b % 4];
        // The size runs 4..8. previousSize equals the size of block b − 1, because (b + 4) % 5 ==
        // (b − 1) % 5. For b = 1, size is 5 and previousSize is 4, which is block 0's size.
        const int size = 4 + (int) b % 5;
        const int previousSize = 4 + (int) (b + 4) % 5;
        for (int ch = 0; ch < 4; ++ch)
        {
            // Channel ch releases at sample 3·ch and starts its new chord one sample later. Odd
            // channels play an octave up.
            const int at = ch * 3;
            // Block 0 has no earlier chord to release.
            if (b > 0)
                for (int k = 0; k < previousSize; ++k)
                    block.notes.push_back ({ at, ch, previous[k] + 12 * (ch % 2), 64, false });
            for (int k = 0; k < size; ++k)
                block.notes.push_back ({ at + 1, ch, chord[k] + 12 * (ch % 2), 70 + k, true });
        }
        for (int step = 0; step < 8; ++step)
        {
            const int at = 20 + step * 60;
            // The run plays on channel 4, eight notes 60 samples apart, each released 30 samples
            // later. Pitches fall in 72..85; for b = 0 and step 3, 15 % 14 = 1 gives 73.
            const int note = 72 + (int) ((b * 8 + (size_t) step) * 5 % 14);
            block.notes.push_back ({ at, 4, note, 90, true });
            block.notes.push_back ({ at + 30, 4, note, 0, false });
            block.controllers.push_back ({ at + 10, 0, 1, (int) ((b * 8 + (size_t) step) % 128) });
            // Pitch bend on every other step; at step 0, 64 << 7 = 8192, the centre.
            if (step % 2 == 0)
                block.controllers.push_back ({ at + 15, 1, pitchBend, (64 + step) << 7 });
        }
        // The stable sort keeps the order of insertion among notes at the same position.
        std::stable_sort (block.notes.begin(), block.notes.end(), [] (const Block::Note& x, const Block::Note& y) { return x.position < y.position; });
    }
    return s;
}

// A note now and then, a controller, mostly nothing.
Stream sparse()
{
    // Eight blocks, of which only 0, 2, 4 and 6 hold an event. Controller 64 goes to 127 and back
    // to 0.
    Stream s (8);
    s[0].notes.push_back ({ 100, 0, 60, 90, true });
    s[2].controllers.push_back ({ 300, 0, 64, 127 });
    s[4].notes.push_back ({ 10, 0, 60, 0, false });
    s[6].controllers.push_back ({ 400, 0, 64, 0 });
    return s;
}
} // namespace

const Stream& streamNamed (const std::string& name)
{
    // Built once, on first use. at throws std::out_of_range for any other name.
    static const std::map<std::string, Stream> streams { { "worst", worstCase() }, { "dense", dense() }, { "sparse", sparse() } };
    return streams.at (name);
}

juce::MidiBuffer asMidi (const Block& block)
{
    juce::MidiBuffer midi;
    // Controllers go in before notes. Since addEvent places an event after those at the same
    // position, controllers come first at equal positions. Channels 0..15 become MIDI channels
    // 1..16.
    for (const auto& c : block.controllers)
        midi.addEvent (c.number == pitchBend ? juce::MidiMessage::pitchWheel (c.channel + 1, c.value)
                                             : juce::MidiMessage::controllerEvent (c.channel + 1, c.number, c.value),
                       c.position);
    for (const auto& n : block.notes)
        midi.addEvent (n.on ? juce::MidiMessage::noteOn (n.channel + 1, n.pitch, (juce::uint8) n.velocity)
                            : juce::MidiMessage::noteOff (n.channel + 1, n.pitch, (juce::uint8) n.velocity),
                       n.position);
    return midi;
}
