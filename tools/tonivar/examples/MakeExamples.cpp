// Writes the example MIDI files: a four-part chorale, a melody with leading notes, a string
// passage on the open strings and a passage that steers the plug-in with its keyswitch notes.
//   tonivar_make_examples FOLDER
// and, for measurements, the long piece (not one of the examples):
//   tonivar_make_examples --long-piece FILE.mid
#include "LongPiece.h"
#include "MidiFile.h"
#include "OutputFiles.h"

#include <algorithm>
#include <iostream>
#include <utility>

using namespace tonivar;

namespace
{
constexpr int ticksPerQuarter = 480;
constexpr int quarter = ticksPerQuarter;

int microsecondsPerQuarter (double bpm)
{
    return (int) (60000000.0 / bpm + 0.5);
}

struct Track
{
    std::vector<MidiEvent> events;
    int channel = 1;

    void meta (std::uint64_t tick, std::uint8_t type, const std::string& text) { events.push_back (metaEvent (tick, type, text)); }
    void control (std::uint64_t tick, int controller, int value)
    {
        events.push_back (channelEvent (tick, (std::uint8_t) (0xB0 + channel - 1), (std::uint8_t) controller, (std::uint8_t) value));
    }
    void program (std::uint64_t tick, int number)
    {
        events.push_back (channelEvent (tick, (std::uint8_t) (0xC0 + channel - 1), (std::uint8_t) number, 0));
    }
    // A note sounding for `length` ticks minus a short breath, so repeated notes are heard.
    void note (std::uint64_t tick, int number, int length, int velocity, int breath = 24)
    {
        events.push_back (channelEvent (tick, (std::uint8_t) (0x90 + channel - 1), (std::uint8_t) number, (std::uint8_t) velocity));
        events.push_back (channelEvent (tick + (std::uint64_t) (length - breath), (std::uint8_t) (0x80 + channel - 1),
                                        (std::uint8_t) number, 64));
    }
    std::vector<MidiEvent> sorted() const
    {
        auto e = events;
        // Note-offs before note-ons at the same tick; otherwise the order of insertion.
        std::stable_sort (e.begin(), e.end(), [] (const MidiEvent& a, const MidiEvent& b) {
            if (a.tick != b.tick)
                return a.tick < b.tick;
            return a.isNoteOff() && ! b.isNoteOff();
        });
        return e;
    }
};

MidiEvent timeSignature (int numerator, int denominatorPower)
{
    auto e = metaEvent (0, 0x58, "");
    e.bytes = { (std::uint8_t) numerator, (std::uint8_t) denominatorPower, 24, 8 };
    return e;
}

MidiEvent keySignature (int sharps, bool minor)
{
    auto e = metaEvent (0, 0x59, "");
    e.bytes = { (std::uint8_t) (std::int8_t) sharps, (std::uint8_t) (minor ? 1 : 0) };
    return e;
}

// Sixteen chords in C major for soprano, alto, tenor and bass on channels 1 to 4, slowing down
// into the final cadence.
std::vector<std::uint8_t> chorale()
{
    struct Chord
    {
        int s, a, t, b, beats;
    };
    const Chord chords[] = {
        { 67, 64, 60, 48, 1 },   // I
        { 69, 65, 60, 53, 1 },   // IV
        { 71, 67, 62, 55, 1 },   // V
        { 72, 67, 64, 48, 1 },   // I
        { 72, 69, 64, 57, 1 },   // vi
        { 74, 69, 65, 53, 1 },   // ii6
        { 71, 65, 62, 55, 1 },   // V7
        { 72, 64, 60, 48, 2 },   // I, held
        { 69, 64, 60, 45, 1 },   // vi
        { 69, 65, 60, 53, 1 },   // IV
        { 67, 64, 60, 55, 1 },   // I 6/4
        { 67, 62, 59, 55, 1 },   // V
        { 67, 64, 60, 52, 1 },   // I6
        { 69, 65, 60, 41, 1 },   // IV
        { 67, 65, 59, 43, 1 },   // V7
        { 64, 60, 55, 36, 4 },   // I, the final chord
    };

    Track conductor;
    conductor.meta (0, 0x03, "Chorale in C");
    conductor.events.push_back (timeSignature (4, 2));
    conductor.events.push_back (keySignature (0, false));
    conductor.events.push_back (tempoEvent (0, microsecondsPerQuarter (72)));
    MidiEvent gmOn;   // General MIDI on: a system exclusive message the plug-in passes through
    gmOn.bytes = { 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7 };
    conductor.events.push_back (gmOn);

    const char* names[] = { "Soprano", "Alto", "Tenor", "Bass" };
    Track voices[4];
    for (int v = 0; v < 4; ++v)
    {
        voices[v].channel = v + 1;
        voices[v].meta (0, 0x03, names[v]);
        voices[v].program (0, 52);   // choir
        voices[v].control (0, 7, 100);
    }

    std::uint64_t tick = 0;
    int index = 0;
    for (const auto& c : chords)
    {
        const int length = c.beats * quarter;
        const int pitches[] = { c.s, c.a, c.t, c.b };
        for (int v = 0; v < 4; ++v)
            voices[v].note (tick, pitches[v], length, v == 0 ? 84 : 72);
        if (index == 14)
            conductor.events.push_back (tempoEvent (tick, microsecondsPerQuarter (60)));
        if (index == 15)
            conductor.events.push_back (tempoEvent (tick, microsecondsPerQuarter (48)));
        tick += (std::uint64_t) length;
        ++index;
    }

    std::vector<std::vector<MidiEvent>> tracks { conductor.sorted() };
    for (auto& v : voices)
        tracks.push_back (v.sorted());
    return writeMidiFile (1, ticksPerQuarter, tracks);
}

// A melody in G major whose leading notes rise into their tonic: F# to G, C# to D, G# to A.
std::vector<std::uint8_t> leadingNotes()
{
    Track melody;
    melody.meta (0, 0x03, "Leading notes");
    melody.events.push_back (timeSignature (4, 2));
    melody.events.push_back (keySignature (1, false));
    melody.events.push_back (tempoEvent (0, microsecondsPerQuarter (88)));
    melody.program (0, 73);   // flute

    const std::pair<int, int> line[] = {   // note, length in eighths
        { 67, 2 }, { 71, 2 }, { 74, 2 }, { 72, 1 }, { 71, 1 },
        { 69, 2 }, { 66, 2 }, { 67, 4 },               // F#4 to G4
        { 71, 2 }, { 72, 1 }, { 73, 1 }, { 74, 4 },    // C#5 to D5
        { 76, 2 }, { 74, 1 }, { 72, 1 }, { 71, 2 }, { 68, 2 },
        { 69, 4 },                                     // G#4 to A4
        { 74, 2 }, { 72, 2 }, { 71, 2 }, { 69, 2 },
        { 78, 2 }, { 79, 6 },                          // F#5 to G5
    };
    std::uint64_t tick = 0;
    for (const auto& [note, eighths] : line)
    {
        melody.note (tick, note, eighths * quarter / 2, 90, 12);
        tick += (std::uint64_t) (eighths * quarter / 2);
    }
    return writeMidiFile (0, ticksPerQuarter, { melody.sorted() });
}

// Violin (channel 1) and cello (channel 2) on their open strings: cello C G D A, violin G D A E,
// then fifths across neighbouring strings.
std::vector<std::uint8_t> openStrings()
{
    Track conductor;
    conductor.meta (0, 0x03, "Open strings");
    conductor.events.push_back (timeSignature (3, 2));
    conductor.events.push_back (tempoEvent (0, microsecondsPerQuarter (66)));

    Track violin, cello;
    violin.channel = 1;
    cello.channel = 2;
    violin.meta (0, 0x03, "Violin");
    cello.meta (0, 0x03, "Cello");
    violin.program (0, 40);
    cello.program (0, 42);

    std::uint64_t tick = 0;
    for (int note : { 36, 43, 50, 57 })   // the cello's strings, rising
    {
        cello.note (tick, note, 3 * quarter, 76);
        tick += 3 * quarter;
    }
    for (int note : { 76, 69, 62, 55 })   // the violin's strings, falling
    {
        violin.note (tick, note, 3 * quarter, 76);
        tick += 3 * quarter;
    }
    // Fifths across the strings, both instruments together, and a closing open C and G.
    const std::pair<int, int> fifths[] = { { 62, 69 }, { 55, 62 }, { 69, 76 } };
    const std::pair<int, int> bass[] = { { 43, 50 }, { 36, 43 }, { 50, 57 } };
    for (int i = 0; i < 3; ++i)
    {
        violin.note (tick, fifths[i].first, 3 * quarter, 72);
        violin.note (tick, fifths[i].second, 3 * quarter, 72);
        cello.note (tick, bass[i].first, 3 * quarter, 72);
        cello.note (tick, bass[i].second, 3 * quarter, 72);
        tick += 3 * quarter;
    }
    cello.note (tick, 36, 6 * quarter, 72);
    cello.note (tick, 43, 6 * quarter, 72);
    violin.note (tick, 67, 6 * quarter, 72);
    return writeMidiFile (1, ticksPerQuarter, { conductor.sorted(), violin.sorted(), cello.sorted() });
}

// A phrase played three times on one channel: as it comes, after the auto keyswitch (94) and the
// mode keyswitch (90) have fixed the mode, and after the reset keyswitch (92) cleared the memory.
std::vector<std::uint8_t> keyswitches()
{
    Track t;
    t.meta (0, 0x03, "Keyswitches");
    t.events.push_back (timeSignature (4, 2));
    t.events.push_back (tempoEvent (0, microsecondsPerQuarter (80)));
    t.program (0, 48);   // strings

    std::uint64_t tick = 0;
    const auto phrase = [&] {
        for (int note : { 60, 64, 67, 72 })   // a rising C major arpeggio, then the chord
        {
            t.note (tick, note, quarter, 80);
            tick += quarter;
        }
        for (int note : { 48, 60, 64, 67 })
            t.note (tick, note, 4 * quarter, 70);
        tick += 4 * quarter;
    };
    const auto keyswitch = [&] (int note) {
        t.note (tick, note, quarter / 4, 100, 12);
        tick += quarter / 2;
    };

    phrase();
    keyswitch (94);   // automatic mode switching off
    keyswitch (90);   // melodic <-> harmonic
    phrase();
    keyswitch (92);   // reset the tuning memory
    keyswitch (94);   // automatic mode switching on again
    phrase();
    return writeMidiFile (0, ticksPerQuarter, { t.sorted() });
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc == 3 && std::string (argv[1]) == "--long-piece")
    {
        std::string error;
        if (writeFileAtomically (argv[2], longPiece(), error))
            return 0;
        std::cerr << "tonivar_make_examples: " << error << "\n";
        return 2;
    }
    if (argc != 2)
    {
        std::cerr << "usage: tonivar_make_examples FOLDER | --long-piece FILE.mid\n";
        return 2;
    }
    const std::string folder = argv[1];
    const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
        { "chorale.mid", chorale() },
        { "leading-notes.mid", leadingNotes() },
        { "open-strings.mid", openStrings() },
        { "keyswitches.mid", keyswitches() },
    };
    for (const auto& [name, bytes] : files)
    {
        std::string error;
        if (! writeFileAtomically (folder + "/" + name, bytes, error))
        {
            std::cerr << "tonivar_make_examples: " << error << "\n";
            return 2;
        }
    }
    return 0;
}
