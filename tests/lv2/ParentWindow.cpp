#include "ParentWindow.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <thread>

struct ParentWindow::Impl
{
    Display* display = nullptr;
    ::Window window = 0;
};

ParentWindow::ParentWindow (int width, int height) : impl (std::make_unique<Impl>())
{
    // Xvfb drops connections made while it resets after its last client left,
    // which a test program that ran just before may have been.
    for (int attempt = 0; attempt < 20 && impl->display == nullptr; ++attempt)
    {
        impl->display = XOpenDisplay (nullptr);
        if (impl->display == nullptr)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    if (impl->display == nullptr)
        return;
    impl->window = XCreateSimpleWindow (impl->display, DefaultRootWindow (impl->display), 0, 0, (unsigned) width,
                                        (unsigned) height, 0, 0, 0);
    XMapWindow (impl->display, impl->window);
    XFlush (impl->display);
}

ParentWindow::~ParentWindow()
{
    if (impl->display == nullptr)
        return;
    XDestroyWindow (impl->display, impl->window);
    XCloseDisplay (impl->display);
}

namespace
{
int errors = 0;
int count (Display*, XErrorEvent*)
{
    ++errors;
    return 0;
}
} // namespace

void ParentWindow::countErrorsLikeAHost() { XSetErrorHandler (count); }
int ParentWindow::errorsSeen() { return errors; }

void ParentWindow::useXlibsDefaultErrorHandler() { XSetErrorHandler (nullptr); }

bool ParentWindow::xlibsDefaultErrorHandlerIsInstalled()
{
    // Asking for the default returns what was installed; Xlib's default then stays.
    const auto installed = XSetErrorHandler (nullptr);
    const auto xlibsDefault = XSetErrorHandler (nullptr);
    if (installed != xlibsDefault)
        XSetErrorHandler (installed);
    return installed == xlibsDefault;
}

bool ParentWindow::isOpen() const noexcept { return impl->display != nullptr; }

void* ParentWindow::handle() const noexcept { return reinterpret_cast<void*> ((std::uintptr_t) impl->window); }
