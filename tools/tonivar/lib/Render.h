// Rendering a MIDI file through a block processor (the hosted plug-in, or a stand-in in tests):
// the input is cut into blocks of sample positions, and every output event is traced back to the
// input event that caused it, so that it gets that event's exact time and each note its tuning.
#pragma once

#include "MidiFile.h"

#include <functional>

namespace tonivar
{
struct BlockEvent
{
    int position = 0;                 // sample position within the block
    std::vector<std::uint8_t> bytes;
};

class BlockProcessor
{
public:
    virtual ~BlockProcessor() = default;
    // Fills `out` with the block's output events in output order.
    virtual void processBlock (std::int64_t blockIndex, const std::vector<BlockEvent>& in,
                               std::vector<BlockEvent>& out) = 0;
    // The mode after the last block: 1 melodic, 0 harmonic, -1 unknown.
    virtual int mode() const { return -1; }
};

struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    int transmitterNote = 127;
    double tailSeconds = 0.25;    // blocks processed after the last event
};

// What a note-on of the input got from the plug-in.
struct NoteResult
{
    std::uint64_t tick = 0;
    double seconds = 0.0;
    double endSeconds = 0.0;      // its note-off, or the end of the file
    int channel = 1;              // 1 ... 16
    int note = 60;
    int velocity = 100;
    int wireVelocity = -1;        // the velocity of its transmitter message, -1 if none was sent
    bool neutralBroadcast = false;   // a neutral reset went out in its place
    bool passedThrough = false;   // the note itself left the plug-in
    int mode = -1;                // after its block: 1 melodic, 0 harmonic, -1 unknown
};

struct Rendering
{
    std::vector<MidiEvent> output;           // every output event at its time, in output order
    std::vector<NoteResult> notes;           // one per input note-on, in input order
    std::vector<MidiEvent> instrumentInput;  // what an instrument behind the plug-in receives
    std::vector<MidiEvent> withNotes;        // the output with every note passed on, keyswitches too
    std::int64_t blocks = 0;
};

// Notes that control the plug-in rather than sound (enabled keyswitch notes); an instrument
// behind the plug-in neither plays them nor takes a tuning from their messages.
using ControlNotePredicate = std::function<bool (int note)>;

Rendering render (const MidiFile& file, const RenderSettings& settings, BlockProcessor& processor,
                  const ControlNotePredicate& isControlNote = {},
                  const std::function<void (double fraction)>& progress = {});

// The transmitter messages found in a block's output at one position, in order: single tuning
// messages (one channel) and broadcasts (channels 1 to 16 in order, one velocity).
struct TransmitterToken
{
    enum Kind { tuning, broadcast, other } kind = other;
    int channel = 0;      // for a tuning message
    int velocity = 0;
    std::vector<int> events;   // indices into the block's output
};
std::vector<TransmitterToken> tokenise (const std::vector<BlockEvent>& out, const std::vector<int>& indices,
                                        int transmitterNote);
} // namespace tonivar
