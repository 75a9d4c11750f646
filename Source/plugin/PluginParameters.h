#pragma once

// The parameter table in the framework's terms: the tree's layout, display
// texts, IDs as strings and the atomic raw values the audio thread reads.
#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace parameters
{
using wid::parameters::Id;

// Display texts of the float parameters; a point is the decimal separator in every locale.
juce::String percentText (float value);
juce::String widthText (float value);
juce::String frequencyText (float value);
juce::String decibelText (float value);

// The ID as the tree, the saved state and the host know it.
juce::String idOf (Id id);

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// The tree's raw value of one parameter, for reading without a lock.
std::atomic<float>& rawValue (juce::AudioProcessorValueTreeState& tree, Id id);
juce::RangedAudioParameter& parameter (juce::AudioProcessorValueTreeState& tree, Id id);
} // namespace parameters

// The texts are used by name across the plug-in and its tests.
using parameters::decibelText;
using parameters::frequencyText;
using parameters::percentText;
using parameters::widthText;
