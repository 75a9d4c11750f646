#pragma once

// Where the framework's message loop runs inside an LV2 host. Timers, async
// updates and windows need one; a host offers no loop of its own to a plug-in,
// only idle calls to an open window.
#include <memory>

namespace lv2
{
struct FrameworkLoop;
struct WindowLoop;

// Alive while any instance is: starts the framework and runs its messages on a
// thread of its own whenever no window drives them.
class BackgroundMessageLoop
{
public:
    BackgroundMessageLoop();
    ~BackgroundMessageLoop();

private:
    std::shared_ptr<FrameworkLoop> shared;
};

// Alive while any window is open: the host's UI thread becomes the message
// thread and runs the messages through pump(), called from the host's idle.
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
