#pragma once

// The framework's X display made safe in a host that prepared nothing for it.
// A bare Xlib host has not created the window-manager atoms the framework only
// looks up (it would then use atom 0 and earn BadAtom errors), and it keeps
// Xlib's default error handler, which ends the whole host on any error.
namespace lv2
{
// Alive while any window is open; construct it on the thread that creates the
// window, before the window exists.
class SafeDisplay
{
public:
    SafeDisplay();
    ~SafeDisplay();

    SafeDisplay (const SafeDisplay&) = delete;
    SafeDisplay& operator= (const SafeDisplay&) = delete;

    // Errors on the framework's display that would have ended the host.
    static int errorsKeptFromTheHost() noexcept;
};
} // namespace lv2
