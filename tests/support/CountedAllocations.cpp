// malloc and its relatives replaced by counting forwarders to the C library's own.
#include "CountedAllocations.h"

#include <cerrno>
#include <cstddef>

thread_local bool measuring = false;
std::atomic<int> allocations { 0 };

extern "C"
{
// The forwarders call the C library's internal entry points instead of malloc and its relatives,
// since calling those from inside these replacements would recurse into them.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
}

namespace
{
void noteAllocation()
{
    // Only the calling thread's flag is read, so allocations on other threads go uncounted.
    if (measuring)
        ++allocations;
}
} // namespace

extern "C"
{
void* malloc (size_t n) { noteAllocation(); return __libc_malloc (n); }
void* calloc (size_t count, size_t n) { noteAllocation(); return __libc_calloc (count, n); }
// Each call counts once, whether it grows, shrinks or starts a block.
void* realloc (void* p, size_t n) { noteAllocation(); return __libc_realloc (p, n); }
void* memalign (size_t alignment, size_t n) { noteAllocation(); return __libc_memalign (alignment, n); }
void* aligned_alloc (size_t alignment, size_t n) { noteAllocation(); return __libc_memalign (alignment, n); }
int posix_memalign (void** p, size_t alignment, size_t n)
{
    noteAllocation();
    *p = __libc_memalign (alignment, n);
    // A null result is reported as ENOMEM through the return value, as posix_memalign does.
    return *p != nullptr ? 0 : ENOMEM;
}
}
