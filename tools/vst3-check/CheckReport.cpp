// The check lines and the count of the failed ones.
#include "CheckReport.h"

#include <cstdio>

namespace vst3check
{

namespace
{
int failures = 0;
}

bool check (bool passed, const std::string& what)
{
    std::printf ("%s %s\n", passed ? "ok" : "FAIL", what.c_str());
    std::fflush (stdout);
    if (! passed)
        ++failures;
    return passed;
}

int finishReport()
{
    std::printf ("%s: %d check%s failed\n", failures == 0 ? "PASSED" : "FAILED", failures, failures == 1 ? "" : "s");
    return failures == 0 ? 0 : 1;
}

} // namespace vst3check
