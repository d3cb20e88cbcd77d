// Counts the bytes each thread asks of the C allocator, for the growth checks of tests/Growth.h.
// The test program's own malloc, calloc and realloc stand before the C library's (and so before
// those of every library it loads) and pass each call on to it. The sanitizers' builds bring an
// allocator of their own: there nothing is counted.
#include "Growth.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KV_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KV_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef KV_COUNT_ALLOCATIONS
#define KV_COUNT_ALLOCATIONS 1
#endif

#if KV_COUNT_ALLOCATIONS
namespace {
thread_local qint64 gAllocated = 0; // in the program's static TLS: reached without allocating
} // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);

void* malloc(size_t size)
{
    gAllocated += qint64(size);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    gAllocated += qint64(count * size);
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size)
{
    gAllocated += qint64(size);
    return __libc_realloc(p, size);
}
}

qint64 KvAllocatedBytes() { return gAllocated; }
#else
qint64 KvAllocatedBytes() { return -1; }
#endif
