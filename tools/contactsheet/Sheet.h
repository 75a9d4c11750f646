#pragma once

// One PNG that shows every skin image and every painted part of the editor at
// editor scale, for people to look at. Each section draws into the area given.
#include <juce_gui_basics/juce_gui_basics.h>

namespace sheet
{
constexpr int width = 1400;
constexpr int kitHeight = 1120;
constexpr int controlsHeight = 340;
constexpr int scopeHeight = 560;

void drawKit (juce::Graphics& g, juce::Rectangle<int> area);
void drawControls (juce::Graphics& g, juce::Rectangle<int> area);
void drawScopeAndPresets (juce::Graphics& g, juce::Rectangle<int> area);

// A section heading in plain light text, for the sheet only.
void heading (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text);
} // namespace sheet
