#pragma once

// Where the framework's message loop runs inside an LV2 host. Timers, async
// updates and windows need one; a host offers no loop of its own to a plug-in,
// only idle calls to an open window.
#include <memory>
#include <mutex>

namespace lv2
{
struct FrameworkLoop;
struct WindowLoop;

// Held while the framework's messages run, and by whoever creates or destroys
// what they call (the processor and its timers, the editor). Hosts create and
// destroy instances on threads of their own; a timer must never fire into an
// owner that is half gone.
class MessageLoopLock
{
public:
    MessageLoopLock();

    // True if no thread but (perhaps) this one holds it.
    static bool isFree();

private:
    std::unique_lock<std::recursive_mutex> lock;
};

// Work done on every pass of the message loop, besides the framework's
// messages, under MessageLoopLock. Registered while its owner lives.
class LoopTask
{
public:
    virtual ~LoopTask() = default;
    // True asks for another pass soon (within one editor refresh) even if no
    // message comes; false lets the loop sleep until one does.
    virtual bool runPass() = 0;

    static constexpr int soonMs = 30;
};

// Alive while any instance is: starts the framework and runs its messages on a
// thread of its own whenever no host drives them. The thread sleeps until a
// message or timer is due.
class BackgroundMessageLoop
{
public:
    BackgroundMessageLoop();
    ~BackgroundMessageLoop();

    // Hold MessageLoopLock for both.
    static void add (LoopTask& task);
    static void remove (LoopTask& task);

    // Waits (a second at most) until the framework's timer thread runs and our
    // thread has run every message waiting and sleeps again. Nothing to do
    // while a window drives the messages.
    void settle();

private:
    std::shared_ptr<FrameworkLoop> shared;
};

// Alive while a host drives the messages (an LV2 window's idle calls, a CLAP
// host's timers and descriptors): the host's thread becomes the message thread
// and runs the messages through pump(); our own thread stays stopped.
// Construct it before taking MessageLoopLock: it stops the background thread,
// which may be waiting for that lock.
class HostDrivenMessageLoop
{
public:
    HostDrivenMessageLoop();
    ~HostDrivenMessageLoop();

    void pump();

private:
    std::shared_ptr<WindowLoop> shared;
};
} // namespace lv2
