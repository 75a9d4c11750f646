/*
 * Drives the JUCE message queue by hand and builds synthetic mouse events, so that tests can work
 * real windows without a running application loop. Work posted asynchronously is delivered only
 * while one of the two pumping functions runs, so tests call one between an action and the check
 * of its effect.
 */
#include "Desktop.h"

#include <X11/Xlib.h>

namespace juce::detail
{
// Declared here by hand, so the signature must match the framework's own definition or the link
// fails.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace desktop
{
void settle (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    // An empty queue returns at once, and the 1 ms sleep keeps the wait from spinning.
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

void runPendingMessages()
{
    // Messages posted by the callbacks themselves are delivered too, so a callback that keeps
    // reposting would hold the loop here.
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers,
                          std::optional<juce::Point<float>> pressedAt, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    // Without a press point the event counts as a plain click, because downAt equals position and
    // the final drag flag becomes false.
    const auto downAt = pressedAt.value_or (position);
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             modifiers.withFlags (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             downAt,
             now,
             clicks,
             downAt != position };
}

namespace
{
int ignore (Display*, XErrorEvent*) { return 0; }
} // namespace

// The handler is process-wide and replaces Xlib's default, which ends the process on an error.
void ignoreXErrorsLikeAHost() { XSetErrorHandler (ignore); }
} // namespace desktop
