// The window system's declarations come with Xlib's, before anything includes the framework.
#if defined(__linux__)
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif
#include "editor/EmbeddedWindow.h"

#if defined(__linux__)
#include <atomic>

namespace embedded
{
namespace
{
// What the framework looks up when its display opens, but never creates.
// Window managers and toolkits create them; a bare server has none.
constexpr const char* lookedUpAtoms[] = { "WM_PROTOCOLS",        "WM_TAKE_FOCUS",   "WM_DELETE_WINDOW",
                                          "_NET_WM_PING",        "WM_CHANGE_STATE", "WM_STATE",
                                          "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",   "_NET_WM_STATE_HIDDEN" };

using SetInputFocus = juce::X11Symbols::XSetInputFocus;

// Xlib's own function; the framework's table of X functions is made again
// whenever the framework starts again, so the filter goes in each time.
std::atomic<SetInputFocus> xlibSetInputFocus { nullptr };

// Where the focus was before a value box took it. Message thread only.
::Window returnFocusTo = None;

juce::ComponentPeer* ourPeerFor (::Window window)
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer (i);
            (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() == window)
            return peer;
    return nullptr;
}

bool isTyping (const juce::Component& window)
{
    if (auto* text = dynamic_cast<const juce::TextEditor*> (&window); text != nullptr && text->isVisible())
        return true;
    for (auto* child : window.getChildren())
        if (child->isVisible() && isTyping (*child))
            return true;
    return false;
}

bool isInsideHostWindow (::Display* display, ::Window window)
{
    auto* x = juce::X11Symbols::getInstance();
    ::Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (x->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return false;
    if (children != nullptr)
        x->xFree (children);
    return parent != None && parent != root;
}

bool anyOfOursInsideHostWindow (::Display* display)
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (isInsideHostWindow (
                display, (::Window) (juce::pointer_sized_uint) juce::ComponentPeer::getPeer (i)->getNativeHandle()))
            return true;
    return false;
}

bool holdsFocus (::Display* display, ::Window window)
{
    ::Window focused = None;
    int revert = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus (display, &focused, &revert);
    for (::Window w = focused; w != None && w != PointerRoot;)
    {
        if (w == window)
            return true;
        ::Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (juce::X11Symbols::getInstance()->xQueryTree (display, w, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            juce::X11Symbols::getInstance()->xFree (children);
        w = parent == root ? None : parent;
    }
    return false;
}

// Key events go to the deepest window under the pointer that asks for them;
// one that does not ask passes them on to its ancestors, the host's windows.
void hearKeys (::Display* display, ::Window window, bool hear)
{
    auto* x = juce::X11Symbols::getInstance();
    XWindowAttributes attributes {};
    if (x->xGetWindowAttributes (display, window, &attributes) == 0)
        return;
    constexpr long keys = KeyPressMask | KeyReleaseMask;
    const long mask = hear ? (attributes.your_event_mask | keys) : (attributes.your_event_mask & ~keys);
    if (mask != attributes.your_event_mask)
        x->xSelectInput (display, window, mask);
}

::Window windowOf (juce::ComponentPeer& peer) { return (::Window) (juce::pointer_sized_uint) peer.getNativeHandle(); }

// Called by the framework, on the message thread, for every focus it takes.
void setInputFocusUnlessTheHostKeepsIt (::Display* display, ::Window window, int revertTo, ::Time time)
{
    const auto xlib = xlibSetInputFocus.load();
    auto* peer = ourPeerFor (window);
    if (xlib == nullptr)
        return;
    if (peer == nullptr)
        return xlib (display, window, revertTo, time);

    if (isTyping (peer->getComponent()))
    {
        ::Window focused = None;
        int revert = 0;
        juce::X11Symbols::getInstance()->xGetInputFocus (display, &focused, &revert);
        if (! holdsFocus (display, window) && focused != PointerRoot)
            returnFocusTo = focused;
        hearKeys (display, window, true);
        return xlib (display, window, revertTo, time);
    }

    // Inside a host's window, or a menu of a window that is: the host keeps it.
    const bool insideHost = isInsideHostWindow (display, window);
    if (insideHost
        || ((peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0
            && anyOfOursInsideHostWindow (display)))
        return;
    return xlib (display, window, revertTo, time);
}

void installFilter()
{
    auto* x = juce::X11Symbols::getInstance();
    if (x->xSetInputFocus == &setInputFocusUnlessTheHostKeepsIt)
        return;
    xlibSetInputFocus = x->xSetInputFocus;
    x->xSetInputFocus = &setInputFocusUnlessTheHostKeepsIt;
}

::Display* frameworkDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace

void prepareDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return;
    auto* x = juce::X11Symbols::getInstance();
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        for (const char* name : lookedUpAtoms)
            x->xInternAtom (display, name, False);
    }
    // The framework read them when its display opened; read again, they all exist.
    const_cast<juce::XWindowSystemUtilities::Atoms&> (windowSystem->getAtoms()) =
        juce::XWindowSystemUtilities::Atoms (display);
}

KeyFocusGuard::KeyFocusGuard (juce::Component& w) : window (w)
{
    if (frameworkDisplay() == nullptr)
        return;
    installFilter();
    juce::Desktop::getInstance().addFocusChangeListener (this);
    window.addComponentListener (this);
}

KeyFocusGuard::~KeyFocusGuard()
{
    window.removeComponentListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void KeyFocusGuard::componentParentHierarchyChanged (juce::Component&) { leaveKeysToTheHost(); }
void KeyFocusGuard::componentVisibilityChanged (juce::Component&) { leaveKeysToTheHost(); }

void KeyFocusGuard::leaveKeysToTheHost()
{
    auto* display = frameworkDisplay();
    auto* peer = window.getPeer();
    if (display == nullptr || peer == nullptr || isTyping (peer->getComponent()))
        return;
    if (isInsideHostWindow (display, windowOf (*peer)))
        hearKeys (display, windowOf (*peer), false);
}

void KeyFocusGuard::globalFocusChanged (juce::Component*)
{
    // Typing ended: the keys and the focus go back to the host.
    auto* display = frameworkDisplay();
    auto* peer = window.getPeer();
    const auto xlib = xlibSetInputFocus.load();
    if (display == nullptr || peer == nullptr || xlib == nullptr || isTyping (peer->getComponent()))
        return;
    leaveKeysToTheHost();
    if (returnFocusTo != None && holdsFocus (display, windowOf (*peer)))
        xlib (display, returnFocusTo, RevertToParent, CurrentTime);
    returnFocusTo = None;
}
} // namespace embedded

#else

namespace embedded
{
void prepareDisplay() {}
KeyFocusGuard::KeyFocusGuard (juce::Component& w) : window (w) {}
KeyFocusGuard::~KeyFocusGuard() = default;
void KeyFocusGuard::globalFocusChanged (juce::Component*) {}
void KeyFocusGuard::componentParentHierarchyChanged (juce::Component&) {}
void KeyFocusGuard::componentVisibilityChanged (juce::Component&) {}
void KeyFocusGuard::leaveKeysToTheHost() {}
} // namespace embedded

#endif
