#pragma once

// A top-level X window standing in for the one a host embeds a plug-in's UI in.
// Kept apart from the tests: Xlib's macros clash with GoogleTest's names.
#include <memory>

class ParentWindow
{
public:
    ParentWindow (int width, int height);
    ~ParentWindow();

    bool isOpen() const noexcept;
    // GTK and Qt hosts log X errors and go on; Xlib's default ends the process.
    // This counts them, on every connection of the process.
    static void countErrorsLikeAHost();
    static int errorsSeen();
    static void useXlibsDefaultErrorHandler();
    static bool xlibsDefaultErrorHandlerIsInstalled();
    void* handle() const noexcept; // the X window id, as LV2's ui:parent carries it

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
