#include "FrameworkDisplay.h"

// The window system's declarations come with Xlib's, kept out of the test files.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

bool frameworkHoldsADisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr && windowSystem->getDisplay() != nullptr;
}

void causeAnXErrorOnTheFrameworksDisplay()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const unsigned char byte = 0;
    XChangeProperty (display, DefaultRootWindow (display), None, XA_STRING, 8, PropModeReplace, &byte, 1);
    XSync (display, False);
}
