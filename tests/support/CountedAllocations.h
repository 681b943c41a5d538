// The allocations of a test program, counted: with CountedAllocations.cpp compiled into the
// program, every malloc, calloc, realloc and aligned allocation passes through a counter that
// counts only on the thread that measures, while it measures.
#pragma once

#include <atomic>

// Set on the thread being measured for the span of the calls measured.
extern thread_local bool measuring;

// The allocations counted; the test sets it to 0 before it measures.
extern std::atomic<int> allocations;
