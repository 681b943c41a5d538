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
// A mellow, reed-like tone: the harmonics that make pure and tempered intervals beat audibly.
constexpr double harmonics[] = { 1.0, 0.5, 0.32, 0.2, 0.12, 0.07, 0.04 };

struct Voice
{
    int channel = 0;
    int note = 0;
    double frequency = 440.0;
    double gain = 0.0;
    double pan = 0.5;
    double phase = 0.0;
    double age = 0.0;            // seconds since the note-on
    double releasedAt = -1.0;    // age at the note-off, or -1 while held
    double levelAtRelease = 0.0;

    double envelope() const
    {
        const auto held = [this] (double t) {
            if (t < attackSeconds)
                return t / attackSeconds;
            const double d = std::min (1.0, (t - attackSeconds) / decaySeconds);
            return 1.0 - (1.0 - sustainLevel) * d * (2.0 - d);
        };
        if (releasedAt < 0.0)
            return held (age);
        const double r = (age - releasedAt) / releaseSeconds;
        return r >= 1.0 ? 0.0 : levelAtRelease * (1.0 - r) * (1.0 - r);
    }
    bool finished() const { return releasedAt >= 0.0 && age - releasedAt >= releaseSeconds; }
};
} // namespace

bool centsFromTransmitterVelocity (int velocity, int& cents)
{
    if (velocity <= 7)
        return false;
    cents = velocity - 63;
    return true;
}

double frequencyOf (int note, double cents)
{
    return 440.0 * std::pow (2.0, ((note - 69) + cents / 100.0) / 12.0);
}

std::vector<float> renderInstrument (const std::vector<MidiEvent>& events, const TempoMap& tempo,
                                     const InstrumentSettings& settings)
{
    const double rate = settings.sampleRate;
    const double end = (events.empty() ? 0.0 : tempo.secondsAt (events.back().tick)) + settings.tailSeconds;
    const auto frames = (std::size_t) std::ceil (end * rate);
    std::vector<float> out (frames * 2, 0.0f);

    std::vector<Voice> voices;
    double pending[16] = {};   // the cents for the next note-on on each channel
    std::size_t next = 0;

    for (std::size_t frame = 0; frame < frames; ++frame)
    {
        const double now = (double) frame / rate;
        while (next < events.size() && tempo.secondsAt (events[next].tick) <= now)
        {
            const auto& e = events[next++];
            if (! e.isChannelMessage() || e.bytes.size() < 3)
                continue;
            const int ch = e.channel() - 1;
            const int note = e.bytes[1];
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
                v.frequency = frequencyOf (note, pending[ch]);
                v.gain = 0.12 * std::pow (e.bytes[2] / 127.0, 1.5);
                v.pan = 0.3 + 0.4 * (ch % 4) / 3.0;   // parts spread a little across the stereo field
                voices.push_back (v);
                pending[ch] = 0.0;
            }
            else if (e.isNoteOff())
            {
                for (auto& v : voices)
                    if (v.channel == ch && v.note == note && v.releasedAt < 0.0)
                    {
                        v.levelAtRelease = v.envelope();
                        v.releasedAt = v.age;
                        break;
                    }
            }
        }

        double left = 0.0, right = 0.0;
        for (auto& v : voices)
        {
            double s = 0.0;
            for (std::size_t h = 0; h < std::size (harmonics); ++h)
            {
                const double k = (double) (h + 1);
                if (k * v.frequency > 0.45 * rate)
                    break;
                s += harmonics[h] * std::sin (k * v.phase);
            }
            s *= v.gain * v.envelope();
            left += s * std::sqrt (1.0 - v.pan);
            right += s * std::sqrt (v.pan);
            v.phase = std::fmod (v.phase + twoPi * v.frequency / rate, twoPi);
            v.age += 1.0 / rate;
        }
        out[2 * frame] = (float) left;
        out[2 * frame + 1] = (float) right;
        voices.erase (std::remove_if (voices.begin(), voices.end(), [] (const Voice& v) { return v.finished(); }),
                      voices.end());
    }
    return out;
}

float peakOf (const std::vector<float>& samples)
{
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
