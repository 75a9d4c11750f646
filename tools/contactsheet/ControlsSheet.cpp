#include "Sheet.h"

void sheet::drawControls (juce::Graphics& g, juce::Rectangle<int> area)
{
    heading (g, area, "Controls (not drawn yet)");
}
