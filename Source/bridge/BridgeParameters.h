// The bridge's parameters, declared once as a table: the processor creates them from it, and the
// saved state writes and reads them by walking it.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace bridge
{
enum class Param
{
    transmitterNote,
    memberChannels,
    bendRange,
    dropKeyswitchNotes,
    count
};

struct ParameterRow
{
    Param index;
    const char* id;
    const char* name;
    int minimum, maximum, byDefault;
    bool isSwitch;   // off/on, shown as such; otherwise a whole number
};

inline constexpr ParameterRow parameterTable[] {
    { Param::transmitterNote, "transmitternote", "Transmitter Note", 0, 127, 127, false },
    { Param::memberChannels, "memberchannels", "Member Channels", 1, 15, 15, false },
    { Param::bendRange, "bendrange", "Pitch-Bend Range", 1, 96, 2, false },
    { Param::dropKeyswitchNotes, "dropkeyswitches", "Drop Keyswitch Notes", 0, 1, 1, true },
};
inline constexpr int parameterCount = (int) Param::count;

// The parameters of one processor, created from the table (message thread) and read as whole
// numbers by the audio thread without locking.
class Parameters
{
public:
    // Creates every parameter and hands it to the processor.
    explicit Parameters (juce::AudioProcessor& processor);

    int get (Param p) const;
    bool isOn (Param p) const { return get (p) != 0; }
    // Message thread: a new plain value, clamped to the parameter's range, announced to the host.
    void set (Param p, int value);

private:
    juce::RangedAudioParameter* parameters[parameterCount] {};
};
} // namespace bridge
