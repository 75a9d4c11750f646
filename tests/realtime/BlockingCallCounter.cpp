// Interposes the blocking and waking entry points in this test binary; each
// counts, then forwards to the C library's own.
#include "BlockingCallCounter.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>

namespace
{
// State is kept per thread: calls from other threads are forwarded but not counted, and the
// results must be read on the thread that was armed.
thread_local bool armed = false;
thread_local long calls = 0;
thread_local long mutexLocks = 0;
thread_local long mutexUnlocks = 0;
// One name per counted call, separated by spaces; a repeated call appears again.
thread_local char seen[512] = {};

// Runs before the forwarded call, so an attempt counts whatever its result. Unarmed threads leave
// after a single test.
void note (const char* name) noexcept
{
    if (! armed)
        return;
    ++calls;
    // Appended without the heap: the counter runs inside the calls it counts.
    std::size_t used = 0;
    while (seen[used] != '\0')
        ++used;
    // Keeps two bytes free, for the space and the terminator. Once the 512 bytes are full, further
    // names are cut off, but calls still counts them.
    for (const char* c = name; *c != '\0' && used + 2 < sizeof seen; ++c)
        seen[used++] = *c;
    if (used + 1 < sizeof seen)
        seen[used++] = ' ';
    seen[used] = '\0';
}

// Looked up on first use, which comes long before any thread is armed (the
// loader and the framework lock mutexes while they start).
template <typename F>
F real (F& slot, const char* name)
{
    // RTLD_NEXT searches the objects loaded after this one and so finds the C library's function.
    // Calling it by its plain name would land in the wrapper again and recurse without end.
    if (slot == nullptr)
        slot = reinterpret_cast<F> (dlsym (RTLD_NEXT, name));
    return slot;
}

using MutexFn = int (*) (pthread_mutex_t*);
using CondWaitFn = int (*) (pthread_cond_t*, pthread_mutex_t*);
using CondTimedFn = int (*) (pthread_cond_t*, pthread_mutex_t*, const timespec*);
using CondFn = int (*) (pthread_cond_t*);
using SemFn = int (*) (sem_t*);
using SleepFn = int (*) (const timespec*, timespec*);
using ClockSleepFn = int (*) (clockid_t, int, const timespec*, timespec*);
using UsleepFn = int (*) (useconds_t);
using WriteFn = ssize_t (*) (int, const void*, size_t);
using SendFn = ssize_t (*) (int, const void*, size_t, int);
using YieldFn = int (*)();
using SyscallFn = long (*) (long, long, long, long, long, long, long);

// One slot for each wrapped function. A null pointer is set at load time, before any constructor
// runs, so a mutex locked during start-up already finds its slot ready for the lookup.
MutexFn realLock = nullptr;
MutexFn realTryLock = nullptr;
MutexFn realUnlock = nullptr;
CondWaitFn realCondWait = nullptr;
CondTimedFn realCondTimedWait = nullptr;
CondFn realCondSignal = nullptr;
CondFn realCondBroadcast = nullptr;
SemFn realSemWait = nullptr;
SemFn realSemPost = nullptr;
SleepFn realNanosleep = nullptr;
ClockSleepFn realClockNanosleep = nullptr;
UsleepFn realUsleep = nullptr;
WriteFn realWrite = nullptr;
SendFn realSend = nullptr;
YieldFn realYield = nullptr;
SyscallFn realSyscall = nullptr;
} // namespace

namespace blocking
{
void arm()
{
    calls = 0;
    mutexLocks = mutexUnlocks = 0;
    // Ending the text at its first byte is enough, since note() appends at the first zero and
    // writes a new terminator each time.
    seen[0] = '\0';
    // Set last, after the counters are cleared. disarm() leaves them alone, so they can be read
    // until the next arm().
    armed = true;
}
void disarm() { armed = false; }
long count() { return calls; }
long locks() { return mutexLocks; }
long unlocks() { return mutexUnlocks; }
// Builds a string, which may allocate, so call it after disarm().
std::string names() { return seen; }
} // namespace blocking

// C linkage gives these functions the exact symbol names of the library's own, which is what makes
// calls resolve here instead.
extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        note ("pthread_mutex_lock");
        // Counted on top of calls: one lock and unlock pair gives a count of 2, with 1 lock and 1
        // unlock.
        mutexLocks += armed ? 1 : 0;
        return real (realLock, "pthread_mutex_lock") (m);
    }
    int pthread_mutex_trylock (pthread_mutex_t* m)
    {
        note ("pthread_mutex_trylock");
        // A failed attempt counts as a lock too, so locks can exceed unlocks.
        mutexLocks += armed ? 1 : 0;
        return real (realTryLock, "pthread_mutex_trylock") (m);
    }
    int pthread_mutex_unlock (pthread_mutex_t* m)
    {
        note ("pthread_mutex_unlock");
        mutexUnlocks += armed ? 1 : 0;
        return real (realUnlock, "pthread_mutex_unlock") (m);
    }
    int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
    {
        note ("pthread_cond_wait");
        return real (realCondWait, "pthread_cond_wait") (c, m);
    }
    int pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const timespec* t)
    {
        note ("pthread_cond_timedwait");
        return real (realCondTimedWait, "pthread_cond_timedwait") (c, m, t);
    }
    // Signalling does not wait, but it may enter the kernel to wake another thread, so it counts
    // like the waits.
    int pthread_cond_signal (pthread_cond_t* c)
    {
        note ("pthread_cond_signal");
        return real (realCondSignal, "pthread_cond_signal") (c);
    }
    int pthread_cond_broadcast (pthread_cond_t* c)
    {
        note ("pthread_cond_broadcast");
        return real (realCondBroadcast, "pthread_cond_broadcast") (c);
    }
    int sem_wait (sem_t* s)
    {
        note ("sem_wait");
        return real (realSemWait, "sem_wait") (s);
    }
    int sem_post (sem_t* s)
    {
        note ("sem_post");
        return real (realSemPost, "sem_post") (s);
    }
    int nanosleep (const timespec* t, timespec* left)
    {
        note ("nanosleep");
        return real (realNanosleep, "nanosleep") (t, left);
    }
    int clock_nanosleep (clockid_t clock, int flags, const timespec* t, timespec* left)
    {
        note ("clock_nanosleep");
        return real (realClockNanosleep, "clock_nanosleep") (clock, flags, t, left);
    }
    int usleep (useconds_t us)
    {
        note ("usleep");
        return real (realUsleep, "usleep") (us);
    }
    // Counts writes to any descriptor, a log file as much as a pipe that wakes another thread.
    ssize_t write (int fd, const void* data, size_t size)
    {
        note ("write");
        return real (realWrite, "write") (fd, data, size);
    }
    ssize_t send (int fd, const void* data, size_t size, int flags)
    {
        note ("send");
        return real (realSend, "send") (fd, data, size, flags);
    }
    int sched_yield()
    {
        note ("sched_yield");
        return real (realYield, "sched_yield")();
    }
    // std::atomic's wait and notify reach the kernel's futex through here.
    long syscall (long number, ...)
    {
        note ("syscall");
        va_list args;
        va_start (args, number);
        // The number alone does not tell how many arguments follow. Linux system calls take at
        // most six, so six are picked up and passed on each time.
        long a[6];
        for (auto& v : a)
            v = va_arg (args, long);
        va_end (args);
        return real (realSyscall, "syscall") (number, a[0], a[1], a[2], a[3], a[4], a[5]);
    }
}
