// The host's window in plain Xlib, and the user's hand through the X test
// extension. No toolkit: the server sees only what the plug-in itself asks for.
#include "Vst3Host.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <map>
#include <thread>

namespace vst3host
{
namespace
{
// Kept for the whole process: XSetErrorHandler takes a bare function without a user pointer, and
// the one handler serves every connection.
int errors = 0;
std::map<std::pair<int, int>, int> kinds; // (error code, request code) -> how many

// Xlib ignores the return value. What matters is that this returns at all, since the default
// handler ends the process.
int count (Display*, XErrorEvent* event)
{
    ++errors;
    ++kinds[{ (int) event->error_code, (int) event->request_code }];
    return 0;
}

// Xvfb refuses connections for a moment while it starts, and while it resets
// after its last client has left.
Display* openDisplay()
{
    Display* display = nullptr;
    // 40 tries with 50 ms between them come to about two seconds; after that the caller gets null.
    for (int attempt = 0; attempt < 40 && display == nullptr; ++attempt)
        if ((display = XOpenDisplay (nullptr)) == nullptr)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
    return display;
}
} // namespace

struct HostWindow::Impl
{
    Display* display = nullptr;
    ::Window window = 0;
    int width = 0, height = 0;
};

HostWindow::HostWindow (int width, int height) : impl (std::make_unique<Impl>())
{
    impl->display = openDisplay();
    // Without a server the window id and both sizes stay 0. Check isOpen() before calling the
    // methods that talk to the server.
    if (impl->display == nullptr)
        return;
    impl->width = width;
    impl->height = height;
    impl->window = XCreateSimpleWindow (impl->display, DefaultRootWindow (impl->display), 0, 0, (unsigned) width,
                                        (unsigned) height, 0, 0, 0);
    // Selected before mapping, or MapNotify could pass unreported and the wait below would not
    // end. The wait itself matters to takeFocus: the server refuses focus to a window that is not
    // viewable yet.
    XSelectInput (impl->display, impl->window, StructureNotifyMask);
    XMapWindow (impl->display, impl->window);
    XEvent event;
    do
        XWindowEvent (impl->display, impl->window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
}

HostWindow::~HostWindow()
{
    if (impl->display == nullptr)
        return;
    XDestroyWindow (impl->display, impl->window);
    XCloseDisplay (impl->display);
}

bool HostWindow::isOpen() const noexcept { return impl->display != nullptr; }
unsigned long HostWindow::handle() const noexcept { return impl->window; }
int HostWindow::width() const noexcept { return impl->width; }
int HostWindow::height() const noexcept { return impl->height; }

void HostWindow::resize (int width, int height)
{
    impl->width = width;
    impl->height = height;
    XResizeWindow (impl->display, impl->window, (unsigned) width, (unsigned) height);
    XSync (impl->display, False);
}

void HostWindow::takeFocus()
{
    XSetInputFocus (impl->display, impl->window, RevertToParent, CurrentTime);
    XSync (impl->display, False);
}

bool HostWindow::hasFocus() const
{
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (impl->display, &focus, &revert);
    // Exact match only: focus on a child, such as an embedded view, counts as not having it.
    return focus == impl->window;
}

void HostWindow::click (int x, int y)
{
    // XTest takes root coordinates. They equal this window's own because it was created at 0, 0
    // without a border.
    XTestFakeMotionEvent (impl->display, DefaultScreen (impl->display), x, y, CurrentTime);
    XTestFakeButtonEvent (impl->display, Button1, True, CurrentTime);
    // The last argument is a delay in milliseconds, so the button stays down for 30 ms.
    XTestFakeButtonEvent (impl->display, Button1, False, 30);
    XSync (impl->display, False);
}

void HostWindow::type (std::string_view keys)
{
    for (const char key : keys)
    {
        // Latin-1 keysyms equal their character codes, so 'a' (0x61) passes straight through;
        // Return and Escape have keysyms elsewhere. The unsigned char cast stops a negative char
        // from becoming a huge keysym.
        const KeySym symbol = key == '\n' ? XK_Return : key == '\x1b' ? XK_Escape : (KeySym) (unsigned char) key;
        const KeyCode code = XKeysymToKeycode (impl->display, symbol);
        XTestFakeKeyEvent (impl->display, code, True, CurrentTime);
        XTestFakeKeyEvent (impl->display, code, False, 10);
    }
    XSync (impl->display, False);
}

void HostWindow::countErrors() { XSetErrorHandler (count); }
int HostWindow::errorsSeen() { return errors; }

std::string HostWindow::errorKinds()
{
    std::string out;
    for (const auto& [kind, times] : kinds)
        out += "error " + std::to_string (kind.first) + " on request " + std::to_string (kind.second) + ": "
               + std::to_string (times) + "x; ";
    return out;
}

// True means "only if it exists": asking does not create the atom, so the check can be repeated
// without changing its own answer.
bool HostWindow::serverIsUntouched() const { return XInternAtom (impl->display, "WM_PROTOCOLS", True) == None; }
} // namespace vst3host
