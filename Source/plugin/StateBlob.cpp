// The saved state's layout, and saving and restoring by walking it.
#include "StateBlob.h"

#include <cmath>

namespace stateBlob
{
namespace
{
// Adds the fields in stored order, and that order is the byte format: moving, inserting or
// retyping an add shifts every later field in saved states. There are 25 Bool fields at 1 byte
// each and 40 Int or Float fields at 4 bytes each, so 25 + 160 = 185 bytes.
std::array<Field, fieldCount> buildLayout()
{
    std::array<Field, fieldCount> fields {};
    int n = 0;
    // Each add writes at index n and then advances it, so n ends as the number of entries filled.
    const auto add = [&] (Param::Index p, FieldType t) { fields[(size_t) n++] = { p, t }; };

    add (Param::onoff_switch, FieldType::Bool);
    add (Param::autotime, FieldType::Float);
    add (Param::resettime, FieldType::Float);
    add (Param::midibypassonoff, FieldType::Bool);
    add (Param::modeksonoff, FieldType::Bool);
    add (Param::autoksonoff, FieldType::Bool);
    add (Param::modeksnote, FieldType::Int);
    add (Param::autoksnote, FieldType::Int);
    add (Param::resetksonoff, FieldType::Bool);
    add (Param::resetksnote, FieldType::Int);
    for (int c = 0; c < 16; ++c)
        add (Param::channelOn (c), FieldType::Bool);
    for (int c = 0; c < 16; ++c)
        add (Param::lowRange (c), FieldType::Int);
    for (int c = 0; c < 16; ++c)
        add (Param::highRange (c), FieldType::Int);
    add (Param::melodicactive, FieldType::Bool);
    add (Param::automodeactive, FieldType::Bool);
    add (Param::transmitternote, FieldType::Int);
    add (Param::stretchactive, FieldType::Bool);
    add (Param::stretchvalue, FieldType::Int);
    add (Param::popbutton, FieldType::Bool);
    add (Param::emotionstrength, FieldType::Int);

    // There are 10 single fields, then 3 × 16 channel fields, then 7 more: 10 + 48 + 7 = 65.
    // jassert checks this only in debug builds.
    jassert (n == fieldCount);
    return fields;
}
} // namespace

const std::array<Field, fieldCount>& layout()
{
    // A function-local static, so the table is built once, on the first call, and shared by append
    // and restore.
    static const auto fields = buildLayout();
    return fields;
}

void append (const ParameterSet& parameters, juce::MemoryBlock& block)
{
    // Passing true keeps the block's existing content, so writes start at its end. JUCE writes Int
    // and Float fields little-endian.
    juce::MemoryOutputStream out (block, true);

    for (const auto& field : layout())
    {
        switch (field.type)
        {
            case FieldType::Bool:  out.writeByte (parameters.isOn (field.parameter) ? 1 : 0); break;
            case FieldType::Int:   out.writeInt (parameters.rounded (field.parameter)); break;
            case FieldType::Float: out.writeFloat (parameters.plain (field.parameter)); break;
        }
    }
}

void restore (const ParameterSet& parameters, const void* data, int size)
{
    // A null pointer or a negative size is turned into an empty input, so every field reads as
    // zero.
    if (data == nullptr || size < 0)
        size = 0;

    // Over the caller's bytes, without copying; every read past the end gives zeros.
    juce::MemoryInputStream in (size > 0 ? data : "", (size_t) size, false);

    for (const auto& field : layout())
    {
        switch (field.type)
        {
            case FieldType::Bool:
                parameters.writeOn (field.parameter, in.readByte() != 0);
                break;
            case FieldType::Int:
                // The stored int goes in as a float; write brings it into the parameter's range.
                parameters.write (field.parameter, (float) in.readInt());
                break;
            case FieldType::Float:
            {
                // A bit pattern that is not a number reads as zero, like a missing field,
                // so that it cannot take the parameter out of its range.
                const float value = in.readFloat();
                parameters.write (field.parameter, std::isnan (value) ? 0.0f : value);
                break;
            }
        }
    }
}
} // namespace stateBlob
