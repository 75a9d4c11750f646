#pragma once

// What the plug-in window owes a host it sits inside, on X11 (elsewhere these
// do nothing).
#include <juce_gui_basics/juce_gui_basics.h>

namespace embedded
{
// Creates the window-manager atoms the framework only looks up. A bare X
// server has none, and the framework would then send atom 0 with its windows'
// properties: BadAtom errors, which end a host that kept Xlib's default
// handler. Call on the message thread before the window goes on screen.
void prepareDisplay();

// The host's keys stay the host's while the window sits in it: the framework
// takes the X focus on every button press, and X gives a window under the
// pointer the keys of its focused ancestor, so the host's shortcuts (the
// transport's space bar, its quit key) would stop working. Only a value box
// being typed into holds the focus and hears keys; the focus goes back where
// it was when typing ends (Return, Escape, or a click elsewhere). A top-level
// window (the stand-alone app's) is left alone.
class KeyFocusGuard final : private juce::FocusChangeListener, private juce::ComponentListener
{
public:
    explicit KeyFocusGuard (juce::Component& window);
    ~KeyFocusGuard() override;

    KeyFocusGuard (const KeyFocusGuard&) = delete;
    KeyFocusGuard& operator= (const KeyFocusGuard&) = delete;

private:
    void globalFocusChanged (juce::Component* focused) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentVisibilityChanged (juce::Component&) override;
    void leaveKeysToTheHost();

    juce::Component& window;
};
} // namespace embedded
