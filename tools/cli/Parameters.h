#pragma once

#include "Arguments.h"
#include "core/Settings.h"

namespace cli
{
// Loads a factory preset given by index or by name ("Pad Spread" or
// "Keys: Pad Spread", any case), the way a host picks a program: every
// parameter but Compare and Gain Match back to its default, then the preset's.
void applyPreset (wid::Settings& settings, const juce::String& nameOrIndex);

// Sets one parameter to a plain value, as a host does after its user typed it
// (snapped to the parameter's step).
void applySetting (wid::Settings& settings, const Setting& setting);

// The parameter IDs with their ranges and defaults, and the presets, for --help.
juce::String describeParameters();
juce::String describePresets();
} // namespace cli
