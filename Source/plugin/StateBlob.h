// The saved state: 65 parameter values in one fixed 185-byte little-endian layout with no header,
// described once as a table of fields that both saving and restoring walk.
#pragma once

#include "ParameterTable.h"

#include <array>

namespace stateBlob
{
enum class FieldType { Bool, Int, Float };

struct Field
{
    Param::Index parameter;
    FieldType type;
};

constexpr int fieldCount = 65;
constexpr int sizeInBytes = 185;

// The fields in stored order.
const std::array<Field, fieldCount>& layout();

constexpr int bytesOf (FieldType type) { return type == FieldType::Bool ? 1 : 4; }

// Appends the blob to the end of the block.
void append (const ParameterSet& parameters, juce::MemoryBlock& block);

// Restores every field from the given bytes, never reading past them. Missing bytes read as
// zero and every value is brought into its parameter's range; each parameter is written and
// announced, changed or not. Bytes after the 185th are ignored; a null pointer or a size of 0 or
// less reads as an empty blob.
void restore (const ParameterSet& parameters, const void* data, int size);
} // namespace stateBlob
