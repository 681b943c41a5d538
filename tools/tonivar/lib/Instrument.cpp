// The built-in instrument: a few harmonics under a soft envelope.
#include "Instrument.h"

#include <algorithm>
#include <cmath>

namespace tonivar
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double attackSeconds = 0.012;
constexpr double decaySeconds = 0.35;
constexpr double sustainLevel = 0.7;
constexpr double releaseSeconds = 0.18;
// Reciprocals, so the per-frame envelope formulas in render multiply instead of dividing.
constexpr double perAttack = 1.0 / attackSeconds, perDecay = 1.0 / decaySeconds, perRelease = 1.0 / releaseSeconds;
// A mellow, reed-like tone: the harmonics that make pure and tempered intervals beat audibly.
constexpr double harmonics[] = { 1.0, 0.5, 0.32, 0.2, 0.12, 0.07, 0.04 };
constexpr int harmonicCount = (int) std::size (harmonics);

// One period of the tone with its first 1 ... 7 harmonics, read with linear interpolation: at
// 4096 points the error stays near -130 dB of the tone, and the phase, counted in 2^-64 cycles,
// gives every partial its exact frequency.
constexpr int tableBits = 12;
constexpr int tableSize = 1 << tableBits;
// Each table has tableSize + 1 points; the last repeats the start of the period, so interpolation
// at index 4095 can read index 4096 without wrapping.
struct WaveTables
{
    std::vector<float> table[harmonicCount + 1];   // by the number of harmonics; [0] silent

    WaveTables()
    {
        for (int count = 0; count <= harmonicCount; ++count)
        {
            auto& t = table[count];
            t.resize (tableSize + 1);
            for (int i = 0; i <= tableSize; ++i)
            {
                double s = 0.0;
                // Harmonic h + 1 at amplitude harmonics[h]; with count 0 nothing is summed, so
                // table[0] is all zeros.
                for (int h = 0; h < count; ++h)
                    s += harmonics[h] * std::sin ((h + 1) * twoPi * (double) i / tableSize);
                t[(std::size_t) i] = (float) s;
            }
        }
    }
};

// A function-local static, built once on the first call; every Voice::table points into it, so
// those pointers stay valid for the rest of the program.
const WaveTables& waveTables()
{
    static const WaveTables tables;
    return tables;
}

// One sounding note: its oscillator (increment, phase, table), its stereo gains and its place on
// the envelope, counted in frames since its note-on.
struct Voice
{
    int channel = 0;
    int note = 0;
    std::uint64_t increment = 0;   // cycles per frame, in units of 2^-64 cycle
    std::uint64_t phase = 0;
    const float* table = nullptr;
    double left = 0.0, right = 0.0;   // gain and pan
    std::uint64_t age = 0;       // frames since the note-on
    std::int64_t releasedAt = -1;   // age at the note-off, or -1 while held
    // The envelope value at the note-off, so the release starts from the level the note had
    // reached: 0.7 in the sustain, less if the note is released during its attack.
    double levelAtRelease = 0.0;

    // Used only for the level at a note-off; the formulas match the attack and decay lambdas in
    // render. Example: t = 0.006 gives 0.5; t = 0.012 + 0.175 gives d = 0.5 and 1 - 0.3 * 0.5 *
    // 1.5 = 0.775.
    static double heldEnvelope (double t)
    {
        if (t < attackSeconds)
            return t / attackSeconds;
        const double d = std::min (1.0, (t - attackSeconds) / decaySeconds);
        return 1.0 - (1.0 - sustainLevel) * d * (2.0 - d);
    }
    // `frame` counts from the note-on. At a note-off it is called before releasedAt is set, so it
    // takes the held branch.
    double envelopeAt (std::uint64_t frame, double secondsPerFrame) const
    {
        const double t = (double) frame * secondsPerFrame;
        if (releasedAt < 0)
            return heldEnvelope (t);
        const double r = (t - (double) releasedAt * secondsPerFrame) / releaseSeconds;
        return r >= 1.0 ? 0.0 : levelAtRelease * (1.0 - r) * (1.0 - r);
    }
    // True once the whole release has elapsed, for example 8640 frames after the note-off at 48
    // kHz; the renderer then drops the voice.
    bool finished (double secondsPerFrame) const
    {
        return releasedAt >= 0 && (double) (age - (std::uint64_t) releasedAt) * secondsPerFrame >= releaseSeconds;
    }

    // Adds `frames` frames of this voice to the stereo buffer, one stretch of the envelope (attack,
    // decay, sustain, release) at a time, each with the envelope's own formula.
    void render (float* out, std::size_t frames, double secondsPerFrame)
    {
        const double rate = 1.0 / secondsPerFrame;
        std::size_t j = 0;
        // Each pass renders one envelope stretch, starting at frame j of the buffer and voice age
        // a; every branch below either makes n > 0 or breaks, so the loop always ends.
        while (j < frames)
        {
            const std::uint64_t a = age + j;
            const auto upTo = [&] (double seconds) {   // frames before the first one at `seconds` or later
                // A ceil estimate, then corrected both ways so the boundary agrees exactly with
                // the comparison frame * secondsPerFrame < seconds. At 48 kHz the attack ends at
                // frame 576: frames 0 to 575 belong to it.
                auto f = (std::uint64_t) std::max (0.0, std::ceil (seconds * rate));
                while (f > 0 && (double) (f - 1) * secondsPerFrame >= seconds)
                    --f;
                while ((double) f * secondsPerFrame < seconds)
                    ++f;
                // Zero when the voice is already past `seconds`; otherwise the frames left before
                // it, capped at what remains of the buffer.
                return f <= a ? (std::size_t) 0 : (std::size_t) std::min<std::uint64_t> (frames - j, f - a);
            };
            std::size_t n;
            // Attack if any frames remain before 12 ms, else decay, else sustain for the whole
            // rest of the buffer, which ends the loop.
            if (releasedAt < 0)
            {
                if ((n = upTo (attackSeconds)) > 0)
                    stretch (out + 2 * j, n, a, [&] (double t) { return t * perAttack; }, secondsPerFrame);
                else if ((n = upTo (attackSeconds + decaySeconds)) > 0)
                    stretch (out + 2 * j, n, a, [&] (double t) {
                        const double d = std::min (1.0, (t - attackSeconds) * perDecay);
                        return 1.0 - (1.0 - sustainLevel) * d * (2.0 - d);
                    }, secondsPerFrame);
                else
                    stretch (out + 2 * j, n = frames - j, a, [] (double) { return sustainLevel; }, secondsPerFrame);
            }
            else
            {
                const double releasedSeconds = (double) releasedAt * secondsPerFrame;
                // With the release over, the voice adds nothing to the rest of the buffer; age
                // below still advances by all the frames.
                if ((n = upTo (releasedSeconds + releaseSeconds)) == 0)
                    break;   // silent from here on
                stretch (out + 2 * j, n, a, [&] (double t) {
                    const double r = (t - releasedSeconds) * perRelease;
                    return r >= 1.0 ? 0.0 : levelAtRelease * (1.0 - r) * (1.0 - r);
                }, secondsPerFrame);
            }
            j += n;
        }
        // Advances by the full buffer, even after the break above, so age stays on the same clock
        // as the renderer's frames.
        age += frames;
    }

    // The envelope is a functor, so each stretch evaluates only its own formula.
    template <typename Envelope>
    void stretch (float* out, std::size_t frames, std::uint64_t firstFrame, Envelope envelope, double secondsPerFrame)
    {
        // The phase as a 64-bit fraction of a cycle: it wraps by itself, its top bits index the
        // table and the next 32 interpolate.
        constexpr int fractionBits = 64 - tableBits;
        constexpr float fractionScale = 1.0f / 4294967296.0f;
        std::uint64_t p = phase;
        const std::uint64_t step = increment;
        const float* t = table;
        const float l = (float) left, r = (float) right;
        const double start = (double) firstFrame * secondsPerFrame;
        for (std::size_t j = 0; j < frames; ++j)
        {
            const float e = (float) envelope (start + (double) j * secondsPerFrame);
            // The top 12 bits: an index from 0 to 4095, so i + 1 reaches at most the extra point
            // at 4096.
            const auto i = (std::uint32_t) (p >> fractionBits);
            // The 32 bits below the index, scaled by 2^-32 to a fraction in [0, 1).
            const float fraction = (float) (std::uint32_t) (p >> (fractionBits - 32)) * fractionScale;
            const float s = e * (t[i] + fraction * (t[i + 1] - t[i]));
            // Added, not stored: all voices mix into one buffer, which the caller zeros first.
            out[2 * j] += s * l;
            out[2 * j + 1] += s * r;
            // Unsigned overflow wraps modulo 2^64, which is exactly one cycle.
            p += step;
        }
        // Stored back, so the next stretch or buffer continues the waveform without a jump.
        phase = p;
    }
};

// The first frame at which an event at `seconds` is heard: the first whose time is not before it.
std::uint64_t frameOf (double seconds, double rate)
{
    // Same correction as upTo in render. Example: 0.5 s at 48 kHz gives 24000, and 24000 / 48000
    // is not after 0.5, so frame 24000 is returned.
    if (seconds <= 0.0)
        return 0;
    auto f = (std::uint64_t) std::ceil (seconds * rate);
    while (f > 0 && seconds <= (double) (f - 1) / rate)
        --f;
    while (seconds > (double) f / rate)
        ++f;
    return f;
}
} // namespace

// Velocities 0 to 7 give false. Example: 63 is 0 cents, 49 is -14 and 83 is +20.
bool centsFromTransmitterVelocity (int velocity, int& cents)
{
    if (velocity <= 7)
        return false;
    cents = velocity - 63;
    return true;
}

// Examples: note 60 with 0 cents is about 261.63 Hz; note 69 with +20 cents is about 445.1 Hz.
double frequencyOf (int note, double cents)
{
    return 440.0 * std::pow (2.0, ((note - 69) + cents / 100.0) / 12.0);
}

// Takes events.back() as the latest event, so the events must be in tick order. With no events the
// result is the tail alone: 1 s at 48 kHz is 48000 frames.
std::uint64_t instrumentFrames (const std::vector<MidiEvent>& events, const TempoMap& tempo,
                                const InstrumentSettings& settings)
{
    const double end = (events.empty() ? 0.0 : tempo.secondsAt (events.back().tick)) + settings.tailSeconds;
    return (std::uint64_t) std::ceil (end * settings.sampleRate);
}

bool renderInstrument (const std::vector<MidiEvent>& events, const TempoMap& tempo, const InstrumentSettings& settings,
                       const AudioSink& sink)
{
    const double rate = settings.sampleRate;
    const double secondsPerFrame = 1.0 / rate;
    const auto frames = instrumentFrames (events, tempo, settings);
    const auto& tables = waveTables();

    constexpr std::size_t chunkFrames = 4096;
    std::vector<float> chunk (2 * chunkFrames);
    std::vector<Voice> voices;
    // Reset to 0 after each note-on on the channel, so a transmitter message retunes only the one
    // note that follows it.
    double pending[16] = {};   // the cents for the next note-on on each channel
    std::size_t next = 0;
    // The frame of the next event not yet applied, or `frames` when there is none.
    std::uint64_t nextFrame = next < events.size() ? frameOf (tempo.secondsAt (events[next].tick), rate) : frames;

    for (std::uint64_t chunkStart = 0; chunkStart < frames; chunkStart += chunkFrames)
    {
        const auto chunkEnd = std::min<std::uint64_t> (frames, chunkStart + chunkFrames);
        // Zeroed because the voices add into the chunk.
        std::fill (chunk.begin(), chunk.end(), 0.0f);
        // Alternates between applying every event due at `frame` and rendering all voices up to
        // the next event.
        for (auto frame = chunkStart; frame < chunkEnd;)
        {
            // The events heard from this frame on.
            while (next < events.size() && nextFrame <= frame)
            {
                const auto& e = events[next++];
                // Updated as soon as `next` advances, so the while condition also takes any
                // further events that fall on the same frame.
                if (next < events.size())
                    nextFrame = frameOf (tempo.secondsAt (events[next].tick), rate);
                // Two-byte messages such as program changes are passed over, as is anything
                // isChannelMessage rejects.
                if (! e.isChannelMessage() || e.bytes.size() < 3)
                    continue;
                // pending is indexed 0 to 15 by channel() - 1.
                const int ch = e.channel() - 1;
                const int note = e.bytes[1];
                // The transmitter note never sounds: its note-ons and note-offs are consumed here.
                // With followTuning off they are still consumed, pending stays 0, and notes play
                // in equal temperament.
                if (note == settings.transmitterNote && (e.status() == 0x90 || e.status() == 0x80))
                {
                    int cents;
                    if (settings.followTuning && e.isNoteOn() && centsFromTransmitterVelocity (e.bytes[2], cents))
                        pending[ch] = cents;
                    continue;
                }
                if (e.isNoteOn())
                {
                    Voice v;
                    v.channel = ch;
                    v.note = note;
                    const double frequency = frequencyOf (note, pending[ch]);
                    // Cycles per frame scaled by 2^64: 440 Hz at 48 kHz is about 0.0091667 cycles,
                    // about 1.69e17 units.
                    v.increment = (std::uint64_t) std::ldexp (frequency / rate, 64);
                    int count = 0;
                    // Only partials at or below 0.45 of the rate (21.6 kHz at 48 kHz) are used.
                    // Example: 4186 Hz has its fifth partial at 20930 Hz and its sixth above the
                    // limit, so it gets 5 harmonics. If even the fundamental is too high, count
                    // stays 0 and the voice reads the silent table.
                    while (count < harmonicCount && (count + 1) * frequency <= 0.45 * rate)
                        ++count;
                    v.table = tables.table[count].data();
                    // Velocity 127 gives 0.12, velocity 64 about 0.043.
                    const double gain = 0.12 * std::pow (e.bytes[2] / 127.0, 1.5);
                    // ch % 4 gives pans 0.3, 0.433, 0.567 and 0.7; the square roots keep left² +
                    // right² equal to gain² for every pan.
                    const double pan = 0.3 + 0.4 * (ch % 4) / 3.0;   // parts spread a little across the stereo field
                    v.left = gain * std::sqrt (1.0 - pan);
                    v.right = gain * std::sqrt (pan);
                    voices.push_back (v);
                    pending[ch] = 0.0;
                }
                else if (e.isNoteOff())
                {
                    // Releases only the first held voice with this channel and note, the oldest
                    // one, so repeated note-ons need one note-off each. A note-off that matches
                    // none does nothing.
                    for (auto& v : voices)
                        if (v.channel == ch && v.note == note && v.releasedAt < 0)
                        {
                            // Taken before releasedAt is set, so envelopeAt still uses the held
                            // envelope.
                            v.levelAtRelease = v.envelopeAt (v.age, secondsPerFrame);
                            v.releasedAt = (std::int64_t) v.age;
                            break;
                        }
                }
            }

            // Every voice up to the next event or the end of the chunk.
            const auto until = std::min (chunkEnd, next < events.size() ? std::max (nextFrame, frame + 1) : chunkEnd);
            auto* out = chunk.data() + 2 * (frame - chunkStart);
            for (auto& v : voices)
                v.render (out, (std::size_t) (until - frame), secondsPerFrame);
            // Finished voices are dropped after each render, so the voice list only holds notes
            // still audible.
            voices.erase (std::remove_if (voices.begin(), voices.end(),
                                          [&] (const Voice& v) { return v.finished (secondsPerFrame); }),
                          voices.end());
            frame = until;
        }
        // The last chunk may be shorter than 4096 frames; only its real length is handed on.
        if (! sink (chunk.data(), (std::size_t) (chunkEnd - chunkStart)))
            return false;
    }
    return true;
}

std::vector<float> renderInstrument (const std::vector<MidiEvent>& events, const TempoMap& tempo,
                                     const InstrumentSettings& settings)
{
    std::vector<float> out;
    // The frame count is known in advance, so the buffer is reserved once at its final size.
    out.reserve ((std::size_t) instrumentFrames (events, tempo, settings) * 2);
    renderInstrument (events, tempo, settings, [&] (const float* samples, std::size_t frames) {
        out.insert (out.end(), samples, samples + 2 * frames);
        return true;
    });
    return out;
}

float peakOf (const std::vector<float>& samples)
{
    // 0 for an empty vector.
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max (peak, std::abs (s));
    return peak;
}

void scale (std::vector<float>& samples, float gain)
{
    for (auto& s : samples)
        s *= gain;
}
} // namespace tonivar
