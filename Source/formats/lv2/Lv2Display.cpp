#include "formats/lv2/Lv2Display.h"

// The window system's declarations come with Xlib's.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/EmbeddedWindow.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace lv2
{
namespace
{
// Changed under guardMutex; the handler reads them on whichever thread Xlib
// reports an error.
std::mutex guardMutex;
int openWindows = 0;
bool inTheChain = false; // our handler is installed, or another's calls it
std::atomic<XErrorHandler> hostHandler { nullptr };
std::atomic<XErrorHandler> xlibDefault { nullptr };
std::atomic<::Display*> frameworkDisplay { nullptr };
std::atomic<int> keptFromHost { 0 };

XErrorHandler findXlibDefaultHandler()
{
    // The library the framework loaded; the host may speak to X another way.
    void* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return nullptr;
    auto* found = reinterpret_cast<XErrorHandler> (dlsym (library, "_XDefaultError"));
    dlclose (library);
    return found;
}

// The host's handler hears every error it can survive; an error on our display
// that Xlib's default would turn into the end of the host is dropped instead.
// With no window open it only passes errors on: another handler installed after
// ours may still call it.
int onXError (::Display* display, XErrorEvent* event)
{
    const auto host = hostHandler.load();
    const bool fatalForHost = host == nullptr || host == xlibDefault.load();
    if (display != nullptr && display == frameworkDisplay.load() && fatalForHost)
    {
        keptFromHost.fetch_add (1, std::memory_order_relaxed);
        return 0;
    }
    return host != nullptr ? host (display, event) : 0;
}

// A handler installed after ours keeps calling ours, so this code must stay
// loaded for as long as the process lives, even after the host unloads us.
void neverUnload()
{
    Dl_info self {};
    if (dladdr (reinterpret_cast<void*> (&onXError), &self) != 0 && self.dli_fname != nullptr)
        dlopen (self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE); // kept: the pin is the point
}

} // namespace

SafeDisplay::SafeDisplay()
{
    const std::lock_guard<std::mutex> lock (guardMutex);
    if (openWindows++ > 0)
        return;

    auto* windowSystem = juce::XWindowSystem::getInstance();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;
    frameworkDisplay = windowSystem->getDisplay();
    xlibDefault = findXlibDefaultHandler();
    // Still in another's chain from an earlier window: installing again on top
    // of a handler that calls ours would make the two call each other forever.
    if (! inTheChain)
        hostHandler = juce::X11Symbols::getInstance()->xSetErrorHandler (onXError);
    inTheChain = true;
    embedded::prepareDisplay();
}

SafeDisplay::~SafeDisplay()
{
    const std::lock_guard<std::mutex> lock (guardMutex);
    if (--openWindows > 0 || frameworkDisplay == nullptr)
        return;

    // Errors still in flight arrive on the next round trip: take them first.
    auto* x = juce::X11Symbols::getInstance();
    x->xSync (frameworkDisplay.load(), False);
    frameworkDisplay = nullptr;
    const auto current = x->xSetErrorHandler (hostHandler.load());
    if (current == onXError)
    {
        inTheChain = false;
        hostHandler = nullptr;
        return;
    }
    // Another handler went on top of ours since, and calls ours: it stays, and
    // ours goes on passing errors to the host's.
    x->xSetErrorHandler (current);
    neverUnload();
}

int SafeDisplay::errorsKeptFromTheHost() noexcept { return keptFromHost.load (std::memory_order_relaxed); }
} // namespace lv2
