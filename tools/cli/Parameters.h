#pragma once

#include "Arguments.h"
#include "PluginProcessor.h"

namespace cli
{
// Loads a factory preset given by index or by name ("Pad Spread" or
// "Keys: Pad Spread", any case), the way a host picks a program.
void applyPreset (WidthProcessor& processor, const juce::String& nameOrIndex);

// Sets one parameter to a plain value, as a host does after its user typed it.
void applySetting (WidthProcessor& processor, const Setting& setting);

// The parameter IDs with their ranges and defaults, and the presets, for --help.
juce::String describeParameters (WidthProcessor& processor);
juce::String describePresets (WidthProcessor& processor);
} // namespace cli
