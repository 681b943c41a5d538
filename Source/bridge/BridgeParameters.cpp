// The bridge's parameters.
#include "BridgeParameters.h"

namespace bridge
{
Parameters::Parameters (juce::AudioProcessor& processor)
{
    // Each control is stored at its own row's index, so the table's order need not match the
    // enum's.
    for (const auto& row : parameterTable)
    {
        const juce::ParameterID id { row.id, 1 };
        std::unique_ptr<juce::RangedAudioParameter> p;
        if (row.isSwitch)
            p = std::make_unique<juce::AudioParameterBool> (id, row.name, row.byDefault != 0);
        else
            p = std::make_unique<juce::AudioParameterInt> (id, row.name, row.minimum, row.maximum, row.byDefault);
        parameters[(int) row.index] = p.get();
        // The processor takes ownership here. The array keeps only a non-owning pointer for get
        // and set.
        processor.addParameter (p.release());
    }
}

int Parameters::get (Param p) const
{
    const auto* parameter = parameters[(int) p];
    // Host values are normalised, so they are mapped back into the range and rounded. A bend range
    // stored as 2.0 reads as 2.
    return juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue()));
}

void Parameters::set (Param p, int value)
{
    const auto& row = parameterTable[(int) p];
    auto* parameter = parameters[(int) p];
    // A value out of range is clamped first: a bend range of 200 is stored as 96.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) juce::jlimit (row.minimum, row.maximum, value)));
}
} // namespace bridge
