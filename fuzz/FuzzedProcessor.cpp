// The fuzzers' shared set-up and checks.
#include "FuzzedProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fuzzing
{
void startFramework()
{
    // The settings file lives under $HOME/.config/Belmara Tonivar/.
    char folder[] = "/tmp/tonivar-fuzz-XXXXXX";
    if (mkdtemp (folder) != nullptr)
        setenv ("HOME", folder, 1);

    static juce::ScopedJuceInitialiser_GUI* framework = nullptr;
    framework = new juce::ScopedJuceInitialiser_GUI();

    // One instance through its whole life first, so that everything the framework creates on
    // first use exists before the shut-down below is registered: at exit, the shut-down then
    // runs before the framework's own statics go, and after whatever the fuzzer registers later
    // (an instance kept across inputs).
    {
        ZulpAudioProcessor instance;
        instance.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> audio (0, 512);
        juce::MidiBuffer midi;
        const juce::uint8 note[] { 0x90, 60, 100 };
        midi.addEvent (note, 3, 0);
        instance.processBlock (audio, midi);
    }
    std::atexit ([] { delete framework; });
}

void require (bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf (stderr, "check failed: %s\n", what);
    std::abort();
}

void requireParametersInRange (const ZulpAudioProcessor& processor)
{
    const auto& table = parameterTable();
    for (int i = 0; i < Param::count; ++i)
    {
        const auto index = (Param::Index) i;
        const auto& row = table[(size_t) i];
        const auto& parameter = processor.parameters[index];
        const float normalised = parameter.getValue();
        require (normalised >= 0.0f && normalised <= 1.0f, "a parameter's normalised value inside 0 ... 1");

        float value = 0.0f;
        switch (row.kind)
        {
            case ParameterKind::Bool:  value = processor.parameters.isOn (index) ? 1.0f : 0.0f; break;
            case ParameterKind::Int:   value = (float) processor.parameters.rounded (index); break;
            case ParameterKind::Float: value = processor.parameters.plain (index); break;
        }
        require (value >= row.minimum && value <= row.maximum, "a parameter's value inside its declared range");
    }
}

juce::MemoryBlock savedState (ZulpAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
} // namespace fuzzing
