// Reading what a plug-in factory writes into its fixed-size fields: texts and class IDs.
#pragma once

#include "pluginterfaces/base/funknown.h"

#include <cstddef>
#include <string>

namespace vst3check
{

using namespace Steinberg;

// The text of a fixed-size field, which need not end in a zero when it fills the field.
std::string fixed (const char* text, std::size_t size);

// A fixed-size text field holds its text and zeros after it, up to the end of the field.
bool zeroPadded (const char* text, std::size_t size);

// The 32-hex-digit notation of a class ID, read back through this platform's TUID layout, and
// the class ID that notation stands for.
std::string classIdText (const TUID id);
void toClassId (const char* text, TUID id);

} // namespace vst3check
