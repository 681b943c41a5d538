// Compiled afresh by every build that compiles it, never taken from a compiler cache (see
// Source/CMakeLists.txt), so that the date is the day of the build.
#include "BuildDate.h"

const char* buildDate()
{
    return __DATE__;
}
