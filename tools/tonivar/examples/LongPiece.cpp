// The long piece for measurements.
#include "LongPiece.h"

#include "MidiFile.h"

namespace tonivar
{
std::vector<std::uint8_t> longPiece()
{
    constexpr int ticksPerQuarter = 480;
    constexpr int chordTicks = 999;        // at 120 bpm (960 ticks a second): 1.04 s
    constexpr int heldTicks = 864;         // 0.9 s
    constexpr int chords = 1441;           // 25 minutes
    // I, vi, IV, V7 in C: four notes of each chord, low to high.
    constexpr int progression[4][4] = { { 48, 52, 55, 60 }, { 45, 52, 57, 60 }, { 41, 48, 53, 57 }, { 43, 50, 53, 59 } };

    std::vector<std::vector<MidiEvent>> tracks (17);
    tracks[0].push_back (tempoEvent (0, 500000));
    for (int channel = 1; channel <= 16; ++channel)
    {
        auto& t = tracks[(std::size_t) channel];
        const int section = (channel - 1) / 4, part = (channel - 1) % 4;
        t.push_back (channelEvent (0, (std::uint8_t) (0xC0 + channel - 1), (std::uint8_t) (48 + 8 * section), 0));
        for (int c = 0; c < chords; ++c)
        {
            const int note = progression[c % 4][part] + 12 * (section - 1) + (c / 4) % 3 * 2;   // moving through keys
            const auto tick = (std::uint64_t) c * chordTicks + (std::uint64_t) part;   // parts slightly apart
            t.push_back (channelEvent (tick, (std::uint8_t) (0x90 + channel - 1), (std::uint8_t) note, (std::uint8_t) (60 + 4 * part)));
            t.push_back (channelEvent (tick + heldTicks, (std::uint8_t) (0x80 + channel - 1), (std::uint8_t) note, 64));
        }
    }
    return writeMidiFile (1, ticksPerQuarter, tracks);
}
} // namespace tonivar
