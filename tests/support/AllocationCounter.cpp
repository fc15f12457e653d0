// Counts heap allocations and mutex locks made by the calling thread while counting is on.
// Linked only into the real-time safety test: it replaces malloc and friends for the whole program.
#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <dlfcn.h>
#include <pthread.h>

// glibc's own allocator entry points. The replacements below forward to them, since calling malloc
// from malloc would recurse without end.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
// Per thread, so what other threads allocate or lock during a measurement stays out of the counts.
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long locks = 0;

using MutexLock = int (*) (pthread_mutex_t*);

// Resolved before main, so looking it up is never counted.
const MutexLock realMutexLock = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}
} // namespace

namespace quorl::test
{
// The object holds no state of its own: scopes on one thread share these counters, so an inner
// scope would zero the outer one's counts and end its counting.
ScopedAllocationCount::ScopedAllocationCount() noexcept
{
    allocations = 0;
    locks = 0;
    counting = true;
}

ScopedAllocationCount::~ScopedAllocationCount() { counting = false; }
// Reads the calling thread's total, so ask on the thread that made the scope.
long ScopedAllocationCount::allocationCount() const noexcept { return allocations; }
long ScopedAllocationCount::lockCount() const noexcept { return locks; }
} // namespace quorl::test

extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    // Counts one per call, even when the block shrinks or stays where it is.
    void* realloc (void* pointer, size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        // posix_memalign reports failure through its return value, not through errno.
        return *result != nullptr ? 0 : ENOMEM;
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void free (void* pointer) { __libc_free (pointer); }

    // Counts each call, contended or not, before the lock is taken.
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (counting)
            ++locks;
        return realMutexLock (mutex);
    }
}

// A zero-byte request becomes one byte, because malloc (0) may return null and this operator must
// not. The call goes through the malloc above, so one new counts once.
void* operator new (size_t size)
{
    if (auto* p = malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size) { return operator new (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, size_t) noexcept { free (p); }
void operator delete[] (void* p, size_t) noexcept { free (p); }
