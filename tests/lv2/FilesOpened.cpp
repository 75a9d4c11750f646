/*
 * Interposes the C library's open and open64 for the test program: each call goes through note,
 * which compares the path with the watched prefix and updates the counters, then through forward,
 * which passes it to the real function. Paths are compared as given, so a relative path does not
 * match an absolute folder.
 */
#include "FilesOpened.h"

#include "formats/lv2/Lv2MessageLoop.h"

#include <dlfcn.h>
#include <fcntl.h>

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <thread>

namespace
{
std::mutex watchedMutex;
std::string watched;
std::atomic<int> opens { 0 }, opensUnderLock { 0 };

void note (const char* path)
{
    {
        // Guards only the comparison; it is released before the helper thread below is started and
        // joined.
        const std::lock_guard<std::mutex> lock (watchedMutex);
        if (watched.empty() || path == nullptr || std::string (path).rfind (watched, 0) != 0)
            return;
    }
    ++opens;
    // The lock is recursive: only another thread can tell whether it is held.
    bool free = false;
    // Joining at once keeps the captured local alive and its result ready to read.
    std::thread ([&free] { free = lv2::MessageLoopLock::isFree(); }).join();
    if (! free)
        ++opensUnderLock;
}

using OpenFn = int (*) (const char*, int, ...);

int forward (const char* name, const char* path, int flags, va_list args)
{
    // RTLD_NEXT looks past this program's own definition; a plain lookup could find it again and
    // recurse.
    auto real = reinterpret_cast<OpenFn> (dlsym (RTLD_NEXT, name));
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t) va_arg (args, int) : 0;
    return real (path, flags, mode);
}
} // namespace

extern "C" int open (const char* path, int flags, ...)
{
    note (path);
    va_list args;
    va_start (args, flags);
    const int fd = forward ("open", path, flags, args);
    va_end (args);
    return fd;
}

extern "C" int open64 (const char* path, int flags, ...)
{
    note (path);
    va_list args;
    va_start (args, flags);
    const int fd = forward ("open64", path, flags, args);
    va_end (args);
    return fd;
}

namespace filesopened
{
void watch (const std::string& folder)
{
    const std::lock_guard<std::mutex> lock (watchedMutex);
    watched = folder;
    opens = 0;
    opensUnderLock = 0;
}

int total() { return opens.load(); }
int underTheLoopLock() { return opensUnderLock.load(); }
} // namespace filesopened
