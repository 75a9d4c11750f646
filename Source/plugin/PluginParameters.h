#pragma once

// The parameter table in the framework's terms: the tree's layout, display
// texts, IDs as strings and the atomic raw values the audio thread reads.
#include "core/ParameterTable.h"
#include "core/Settings.h"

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

// A parameter's plain value as the parameter itself holds it, read without a
// lock. It is set before any listener runs (the tree's raw value is one), so a
// host that only stores a value, as the LV2 run() must, is heard at once.
class PlainValue
{
public:
    PlainValue (juce::AudioProcessorValueTreeState& tree, Id id);

    float load() const noexcept
    {
        if (number != nullptr)
            return number->get();
        return onOff->get() ? 1.0f : 0.0f;
    }

private:
    const juce::AudioParameterFloat* number = nullptr;
    const juce::AudioParameterBool* onOff = nullptr;
};

// Every parameter's plain value, in table order, read at once for the engine.
class PlainValues
{
public:
    explicit PlainValues (juce::AudioProcessorValueTreeState& tree);

    wid::Settings load() const noexcept
    {
        wid::Settings settings;
        for (std::size_t i = 0; i < values.size(); ++i)
            settings[wid::parameters::idAt (i)] = values[i].load();
        return settings;
    }

private:
    std::array<PlainValue, wid::parameters::count> values;
};
} // namespace parameters

// The texts are used by name across the plug-in and its tests.
using parameters::decibelText;
using parameters::frequencyText;
using parameters::percentText;
using parameters::widthText;
