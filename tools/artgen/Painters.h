#pragma once

// One function per skin image. All art is drawn at twice its on-screen size.

#include <juce_graphics/juce_graphics.h>

namespace artgen
{

// Textures.cpp
juce::Image paintRackPlate();
juce::Image paintPowder();
juce::Image paintWood();

// Hardware.cpp
juce::Image paintScrew();
juce::Image paintRackKnob();
juce::Image paintBronzeKnob();
juce::Image paintLampOff();
juce::Image paintLampGlow();

// Panels.cpp
juce::Image paintRecess();
juce::Image paintButtonUp();
juce::Image paintButtonDown();
juce::Image paintBezel();
juce::Image paintGlass();
juce::Image paintMeterGlow();

} // namespace artgen
