#include "formats/lv2/Lv2MessageLoop.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_EventLoopInternal_linux.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>

// The framework's Linux message loop: one pass over what is waiting (messages,
// timers, and a window system's events once one is open).
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace lv2
{
namespace
{
std::recursive_mutex& messageLoopMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// One of each per process, however many instances and windows: the last owner
// to go takes it down. Made and taken down under one mutex, so a host that ends
// its last instance on one thread while it makes a new one on another never
// runs the framework's shutdown and start-up (a plain count) at once.
template <typename T>
std::shared_ptr<T> sharedInstance()
{
    static std::mutex mutex;
    static T* current = nullptr;
    static int owners = 0;

    const std::lock_guard<std::mutex> lock (mutex);
    if (owners == 0)
        current = new T();
    ++owners;
    return std::shared_ptr<T> (current, [] (T*) {
        const std::lock_guard<std::mutex> lastOwner (mutex);
        if (--owners == 0)
        {
            delete current;
            current = nullptr;
        }
    });
}

std::vector<LoopTask*>& loopTasks()
{
    static std::vector<LoopTask*> tasks;
    return tasks;
}

// One pass: every task, then every message waiting, so what the tasks deliver
// (the host's moves) is there before the editor's refresh and a waiting
// program change run. True if a task wants another pass soon.
bool runPass()
{
    const MessageLoopLock lock;
    bool soon = false;
    for (auto* task : loopTasks())
        soon = task->runPass() || soon;
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {}
    return soon;
}

// Runs the messages while no window does. It never opens a display: an
// instance without a window works without X, and outlives an X server that goes.
// It waits in poll() on the framework's descriptors (its message queue; the
// timer thread posts there when a timer is due) and on one of its own that
// wakes it to stop, so an idle host pays nothing for it.
class MessageThread : private juce::Thread
{
public:
    // Named within the 15 characters the system keeps, so it shows in a thread list.
    MessageThread() : juce::Thread ("ZOVRA messages"), wakeUp (eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    ~MessageThread() override
    {
        pause();
        if (wakeUp >= 0)
            close (wakeUp);
    }

    void resume()
    {
        started.reset();
        startThread (Priority::high);
        started.wait (10000);
    }

    bool isRunning() const { return isThreadRunning(); }

    // Until it has gone back to sleep with nothing waiting, or the time is up.
    void waitUntilAsleep (int milliseconds) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (! asleep.load() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (1);
    }

    void pause()
    {
        signalThreadShouldExit();
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write (wakeUp, &one, sizeof one);
        stopThread (10000);
    }

private:
    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        // What the framework watches only changes while a window is open, and
        // then this thread is paused; gathered once, the loop never allocates.
        std::vector<pollfd> watched;
        for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            watched.push_back ({ fd, POLLIN, 0 });
        watched.push_back ({ wakeUp, POLLIN, 0 });
        started.signal();

        while (! threadShouldExit())
        {
            const bool soon = runPass();
            waitForWork (watched, soon ? LoopTask::soonMs : -1);
        }
    }

    void waitForWork (std::vector<pollfd>& watched, int timeoutMs)
    {
        asleep.store (true);
        while (poll (watched.data(), (nfds_t) watched.size(), timeoutMs) < 0 && errno == EINTR)
        {}
        asleep.store (false);
        // A wake-up left from an earlier pause only costs one more pass.
        if ((watched.back().revents & POLLIN) != 0)
        {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read (wakeUp, &count, sizeof count);
        }
    }

    int wakeUp;
    juce::WaitableEvent started;
    std::atomic<bool> asleep { false };
};
} // namespace

MessageLoopLock::MessageLoopLock() : lock (messageLoopMutex()) {}

bool MessageLoopLock::isFree()
{
    std::unique_lock<std::recursive_mutex> attempt (messageLoopMutex(), std::try_to_lock);
    return attempt.owns_lock();
}

// Whether our thread runs: only while an owner needs it (a background loop)
// and no host drives the messages. A host that drives them from the start
// never sees a thread of ours.
namespace
{
std::mutex threadControl;
int backgroundOwners = 0; // both under threadControl
int hostDrivers = 0;
} // namespace

struct FrameworkLoop
{
    FrameworkLoop()
        : framework (std::make_unique<juce::ScopedJuceInitialiser_GUI>()), thread (std::make_unique<MessageThread>())
    {}

    ~FrameworkLoop()
    {
        thread.reset(); // it takes MessageLoopLock for each pass: stopped first, outside it
        const MessageLoopLock lock;
        framework.reset();
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> framework; // outlives the thread
    std::unique_ptr<MessageThread> thread;
};

BackgroundMessageLoop::BackgroundMessageLoop() : shared (sharedInstance<FrameworkLoop>())
{
    const std::lock_guard<std::mutex> lock (threadControl);
    if (++backgroundOwners == 1 && hostDrivers == 0)
        shared->thread->resume();
}

BackgroundMessageLoop::~BackgroundMessageLoop()
{
    const std::lock_guard<std::mutex> lock (threadControl);
    if (--backgroundOwners == 0 && shared->thread->isRunning())
        shared->thread->pause();
}

void BackgroundMessageLoop::add (LoopTask& task) { loopTasks().push_back (&task); }

void BackgroundMessageLoop::remove (LoopTask& task)
{
    auto& tasks = loopTasks();
    tasks.erase (std::remove (tasks.begin(), tasks.end(), &task), tasks.end());
}

void BackgroundMessageLoop::settle()
{
    if (! shared->thread->isRunning() || juce::MessageManager::existsAndIsCurrentThread())
        return;

    // A timer that fires once proves the timer thread is up and our thread has
    // dispatched what was posted before it.
    struct Once : juce::Timer
    {
        juce::WaitableEvent fired;
        void timerCallback() override
        {
            stopTimer();
            fired.signal();
        }
    } once;
    once.startTimer (1);
    once.fired.wait (1000);
    {
        const MessageLoopLock lock; // the pass that ran the callback is over
        once.stopTimer();
    }
    shared->thread->waitUntilAsleep (1000);
}

struct WindowLoop
{
    WindowLoop()
    {
        {
            const std::lock_guard<std::mutex> lock (threadControl);
            ++hostDrivers;
            if (background->thread->isRunning())
                background->thread->pause();
        }
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

    ~WindowLoop()
    {
        const std::lock_guard<std::mutex> lock (threadControl);
        if (--hostDrivers == 0 && backgroundOwners > 0)
            background->thread->resume();
    }

    // Alive as long as a window is: a window only exists for a live instance.
    std::shared_ptr<FrameworkLoop> background = sharedInstance<FrameworkLoop>();
};

HostDrivenMessageLoop::HostDrivenMessageLoop() : shared (sharedInstance<WindowLoop>()) {}
HostDrivenMessageLoop::~HostDrivenMessageLoop() = default;

void HostDrivenMessageLoop::pump()
{
    // Hosts may call idle from more than one thread over a window's life.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    runPass();
}
} // namespace lv2
