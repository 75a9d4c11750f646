#pragma once

// For tests that open real windows and menus under an X display.
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace desktop
{
// Runs the message loop for a while: menus, their completions, timers and
// asynchronous updates. The framework is built without modal loops.
void settle (int milliseconds = 60);

// Delivers every message already waiting (asynchronous updates, callbacks),
// without waiting for more.
void runPendingMessages();

// A left-button event at a point of the component, in its own coordinates;
// a drag names where the press began.
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                          juce::ModifierKeys modifiers = {}, std::optional<juce::Point<float>> pressedAt = {},
                          int clicks = 1);

// A bare X server (Xvfb without a window manager) lacks atoms such as
// WM_PROTOCOLS that the framework sets on every window; hosts and standalone
// apps install a forgiving error handler, so a test binary does the same.
void ignoreXErrorsLikeAHost();
} // namespace desktop
