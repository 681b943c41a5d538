// The report of a checking host: one "ok"/"FAIL" line per check as it runs, then a summary line.
#pragma once

#include <string>

namespace vst3check
{

// Prints the check's line and counts it if it failed; returns `passed`.
bool check (bool passed, const std::string& what);

// Prints "PASSED: 0 checks failed" or "FAILED: n check(s) failed"; returns the exit status, 0 when
// every check passed, else 1.
int finishReport();

} // namespace vst3check
