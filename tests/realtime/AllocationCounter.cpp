// Replaces the C allocator entry points of this test binary. operator new and
// the framework's HeapBlock both end up here, so one counter sees everything.
#include "AllocationCounter.h"

#include <cstddef>

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
thread_local bool armed = false;
thread_local long calls = 0;
thread_local long nullFreeCalls = 0;

inline void note() noexcept
{
    if (armed)
        ++calls;
}
} // namespace

namespace allocation
{
void arm()
{
    calls = 0;
    nullFreeCalls = 0;
    armed = true;
}
void disarm() { armed = false; }
long count() { return calls; }
long nullFrees() { return nullFreeCalls; }
} // namespace allocation

extern "C"
{
void* malloc (std::size_t size)
{
    note();
    return __libc_malloc (size);
}
void* calloc (std::size_t n, std::size_t size)
{
    note();
    return __libc_calloc (n, size);
}
void* realloc (void* p, std::size_t size)
{
    note();
    return __libc_realloc (p, size);
}
void* memalign (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}
void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}
int posix_memalign (void** out, std::size_t alignment, std::size_t size)
{
    note();
    *out = __libc_memalign (alignment, size);
    return *out != nullptr ? 0 : 12;
}
void free (void* p)
{
    note(); // free (nullptr) too: a call into the allocator all the same
    if (armed && p == nullptr)
        ++nullFreeCalls;
    __libc_free (p);
}
}
