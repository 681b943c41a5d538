// The cost of the melodic analysis of one note-on: a note that no rule places (every rule is
// tried, the longest path) and a note placed early by a melodic fifth.
#include "ZulpCode.h"

#include <benchmark/benchmark.h>

namespace
{
// A full history around C5 that matches no melodic rule, with a few notes sounding far away.
ZulpCode unplacedC5()
{
    ZulpCode e;
    e.resetState_all();
    const int recent[7] { 62, 64, 65, 67, 69, 71, 60 };   // D4 E4 F4 G4 A4 B4 C4
    for (int k = 0; k < 7; ++k)
    {
        e.recentNote[k] = recent[k];
        e.recentInterval[k] = 72 % 12 - recent[k] % 12;
    }
    e.noteValue[30] = e.noteValue[100] = 8191;
    return e;
}

void melodicAnalysisLongestPath (benchmark::State& state)
{
    ZulpCode e = unplacedC5();
    for (auto _ : state)
    {
        e.currentValue = 8191;
        e.melodicAnalysis (72);
        benchmark::DoNotOptimize (e.currentValue);
    }
}
BENCHMARK (melodicAnalysisLongestPath);

void melodicAnalysisFifthAboveThePreviousNote (benchmark::State& state)
{
    ZulpCode e;
    e.resetState_all();
    e.recentNote[0] = 60;
    e.recentInterval[0] = 7;
    for (auto _ : state)
    {
        e.currentValue = 8191;
        e.melodicAnalysis (67);
        benchmark::DoNotOptimize (e.currentValue);
    }
}
BENCHMARK (melodicAnalysisFifthAboveThePreviousNote);
}

BENCHMARK_MAIN();
