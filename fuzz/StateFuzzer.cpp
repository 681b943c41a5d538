// Restores arbitrary bytes of any length as the saved state of a live instance, as a host does when
// it opens a project, and checks that nothing a project file holds can break a setting: every
// parameter inside its range afterwards, every stored field inside its range, and saving and
// restoring the restored state a fixed point of exactly the state's size.
#include "FuzzedProcessor.h"
#include "StateBlob.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

using fuzzing::require;

namespace
{
std::unique_ptr<ZulpAudioProcessor> instance;

// Each field of a state the plug-in saved, read back by the layout: inside its parameter's range.
void requireFieldsInRange (const juce::MemoryBlock& state)
{
    juce::MemoryInputStream in (state, false);
    for (const auto& field : stateBlob::layout())
    {
        const auto& row = parameterTable()[(size_t) field.parameter];
        switch (field.type)
        {
            case stateBlob::FieldType::Bool:
            {
                const auto byte = (uint8_t) in.readByte();
                require (byte == 0 || byte == 1, "a saved switch is 0 or 1");
                break;
            }
            case stateBlob::FieldType::Int:
            {
                const int value = in.readInt();
                require (value >= row.minimum && value <= row.maximum, "a saved whole number inside its range");
                break;
            }
            case stateBlob::FieldType::Float:
            {
                const float value = in.readFloat();
                require (value >= row.minimum && value <= row.maximum, "a saved number inside its range");
                break;
            }
        }
    }
}

std::vector<float> normalisedValues (const ZulpAudioProcessor& p)
{
    std::vector<float> values;
    for (int i = 0; i < Param::count; ++i)
        values.push_back (p.parameters[(Param::Index) i].getValue());
    return values;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::startFramework();
    instance = std::make_unique<ZulpAudioProcessor>();
    std::atexit ([] { instance.reset(); });   // before the framework shuts down
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = *instance;
    processor.setStateInformation (data, (int) size);
    fuzzing::requireParametersInRange (processor);

    const auto restored = fuzzing::savedState (processor);
    require (restored.getSize() == (size_t) stateBlob::sizeInBytes, "the saved state has its fixed size");
    requireFieldsInRange (restored);
    const auto values = normalisedValues (processor);

    processor.setStateInformation (restored.getData(), (int) restored.getSize());
    const auto again = fuzzing::savedState (processor);
    require (again == restored, "saving a restored state and restoring it gives the same bytes");
    require (normalisedValues (processor) == values, "restoring a saved state gives the same settings");
    return 0;
}
