// The 67 host parameters, declared once as a table in registration order (which is also the
// host's parameter order), and the rules by which the plug-in reads and writes them.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

enum class ParameterKind { Bool, Int, Float };

struct ParameterDeclaration
{
    juce::String id;
    juce::String name;
    ParameterKind kind;
    float minimum;
    float maximum;
    float defaultValue;
};

// Indices into the table: the registration order.
namespace Param
{
enum Index : int
{
    onoff_switch,
    keyswitch_section,
    resettime,
    automodeactive,
    stretchactive,
    autotime,
    emotionstrength,
    channelOnFirst,                          // "c1" ... "c16"
    lowRangeFirst = channelOnFirst + 16,     // "midichlowrangebox1" ... 16
    highRangeFirst = lowRangeFirst + 16,     // "midichhighrangebox1" ... 16
    popbutton = highRangeFirst + 16,
    autoksonoff,
    midibypassonoff,
    modeksonoff,
    resetksonoff,
    indicatoractive,
    melodicactive,
    modeksnote,
    autoksnote,
    resetksnote,
    transmitternote,
    stretchvalue,
    count
};

inline Index channelOn (int channel0) { return Index (channelOnFirst + channel0); }
inline Index lowRange (int channel0) { return Index (lowRangeFirst + channel0); }
inline Index highRange (int channel0) { return Index (highRangeFirst + channel0); }
} // namespace Param

static_assert (Param::count == 67, "the plug-in has 67 parameters");

// The table, built once.
const std::array<ParameterDeclaration, Param::count>& parameterTable();

// The processor's typed pointers to its parameters, created from the table and owned by the
// processor's parameter tree once added.
class ParameterSet
{
public:
    // Creates every parameter of the table and hands it to the processor, in table order.
    void createAndAddTo (juce::AudioProcessor& processor);

    // Reading: a Bool is on at 0.5 or more, an Int is rounded to the nearest whole number, a
    // Float is its plain value. Lock-free: each is one atomic load.
    bool isOn (Param::Index i) const { return bools[i]->get(); }
    int rounded (Param::Index i) const { return ints[i]->get(); }
    float plain (Param::Index i) const { return floats[i]->get(); }

    // Writing a plain value: converted to 0..1 by the parameter's own range (clamped, and snapped
    // for whole numbers), then set and announced to the host, without change gestures.
    void write (Param::Index i, float plainValue) const;
    void writeOn (Param::Index i, bool on) const { write (i, on ? 1.0f : 0.0f); }

    // The same conversion and setting without telling anyone: lock-free, for the audio thread,
    // which leaves the announcement to a ParameterAnnouncer.
    void writeUnannounced (Param::Index i, float plainValue) const;

    juce::RangedAudioParameter& operator[] (Param::Index i) const { return *all[i]; }

private:
    std::array<juce::RangedAudioParameter*, Param::count> all {};
    std::array<juce::AudioParameterBool*, Param::count> bools {};
    std::array<juce::AudioParameterInt*, Param::count> ints {};
    std::array<juce::AudioParameterFloat*, Param::count> floats {};
};
