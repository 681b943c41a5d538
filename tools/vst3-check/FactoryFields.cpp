// Texts and class IDs as a factory hands them out.
#include "FactoryFields.h"

#include <cstring>

namespace vst3check
{

std::string fixed (const char* text, std::size_t size)
{
    // strnlen stops at size, so a field filled to its last byte with no terminator is read without
    // running past the field.
    return std::string (text, strnlen (text, size));
}

bool zeroPadded (const char* text, std::size_t size)
{
    // The scan starts at the first zero, or at size when the text fills the field, so a full field
    // passes.
    for (auto i = strnlen (text, size); i < size; ++i)
        if (text[i] != 0)
            return false;
    return true;
}

std::string classIdText (const TUID id)
{
    char8 text[33] {};
    FUID::fromTUID (id).toString (text);
    return text;
}

void toClassId (const char* text, TUID id)
{
    FUID parsed;
    parsed.fromString (text);
    parsed.toTUID (id);
}

} // namespace vst3check
