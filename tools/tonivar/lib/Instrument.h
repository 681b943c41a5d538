// A small instrument prepared for the transmitter protocol, to hear the tuning: a transmitter
// note-on with velocity v on a channel retunes the next note-on on that channel by v - 63 cents.
// Velocities 1 ... 7 on the transmitter note are stretch messages (amount 1 ... 5, off, on); this
// instrument does not stretch and ignores them. Real tunings lie far above them (49 ... 83).
#pragma once

#include "MidiFile.h"

#include <functional>

namespace tonivar
{
struct InstrumentSettings
{
    double sampleRate = 48000.0;
    int transmitterNote = 127;
    bool followTuning = true;     // false: plain equal temperament, transmitter messages ignored
    double tailSeconds = 1.0;     // rendered after the last event, for the releases
};

// Cents from a transmitter velocity, or nothing (returns false) for a stretch message.
bool centsFromTransmitterVelocity (int velocity, int& cents);

// The number of frames a rendering of these events lasts: to the last event and the tail after it.
std::uint64_t instrumentFrames (const std::vector<MidiEvent>& events, const TempoMap& tempo,
                                const InstrumentSettings& settings);

// Renders the events (ticks timed by the tempo map) to interleaved stereo floats, handed to `sink`
// a few thousand frames at a time, so that memory does not grow with the length of the music. The
// sink returns false to stop the rendering; renderInstrument then returns false as well.
using AudioSink = std::function<bool (const float* interleaved, std::size_t frames)>;
bool renderInstrument (const std::vector<MidiEvent>& events, const TempoMap& tempo, const InstrumentSettings& settings,
                       const AudioSink& sink);

// The same, collected in memory.
std::vector<float> renderInstrument (const std::vector<MidiEvent>& events, const TempoMap& tempo,
                                     const InstrumentSettings& settings);

// The pitch in Hz of a note, A4 (note 69) at 440 Hz, with a deviation in cents.
double frequencyOf (int note, double cents);

// The peak magnitude of a rendering, and scaling by one common gain (A/B renders stay comparable).
float peakOf (const std::vector<float>& samples);
void scale (std::vector<float>& samples, float gain);
} // namespace tonivar
