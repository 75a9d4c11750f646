#include "Lv2MessageLoop.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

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
// One of each per process, however many instances and windows: the last owner
// to go takes it down.
template <typename T>
std::shared_ptr<T> sharedInstance()
{
    static std::mutex mutex;
    static std::weak_ptr<T> current;
    const std::lock_guard<std::mutex> lock (mutex);
    auto existing = current.lock();
    if (existing == nullptr)
    {
        existing = std::make_shared<T>();
        current = existing;
    }
    return existing;
}

// Runs the messages while no window does. It never opens a display: an
// instance without a window works without X, and outlives an X server that goes.
class MessageThread : private juce::Thread
{
public:
    MessageThread() : juce::Thread ("ZOVRA Width messages") {}
    ~MessageThread() override { pause(); }

    void resume()
    {
        started.reset();
        startThread (Priority::high);
        started.wait (10000);
    }

    void pause() { stopThread (10000); }

private:
    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        started.signal();
        while (! threadShouldExit())
            if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    juce::WaitableEvent started;
};
} // namespace

struct FrameworkLoop
{
    FrameworkLoop() { thread.resume(); }

    juce::ScopedJuceInitialiser_GUI framework; // first: outlives the thread
    MessageThread thread;
};

BackgroundMessageLoop::BackgroundMessageLoop() : shared (sharedInstance<FrameworkLoop>()) {}
BackgroundMessageLoop::~BackgroundMessageLoop() = default;

struct WindowLoop
{
    WindowLoop()
    {
        background->thread.pause();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

    ~WindowLoop() { background->thread.resume(); }

    // Alive as long as a window is: a window only exists for a live instance.
    std::shared_ptr<FrameworkLoop> background = sharedInstance<FrameworkLoop>();
};

HostDrivenMessageLoop::HostDrivenMessageLoop() : shared (sharedInstance<WindowLoop>()) {}
HostDrivenMessageLoop::~HostDrivenMessageLoop() = default;

void HostDrivenMessageLoop::pump()
{
    // Hosts may call idle from more than one thread over a window's life.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {}
}
} // namespace lv2
