#pragma once

// A captioned rotary control bound to one parameter of the tree by its ID,
// with an editable value box underneath. Drawn by ui::TandemLook.
#include "ui/ParameterBinding.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ui
{
class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& tree, const juce::String& paramID, const juce::String& caption,
          juce::Colour accent, bool bipolar);
    ~Knob() override;

    // Shows the parameter's value if it moved; the window's timer calls it.
    void poll();

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Slider slider;
    juce::String caption;
    // Empty when the tree has no such parameter; declared last so it goes first.
    std::unique_ptr<SliderBinding> binding;
};
} // namespace ui
