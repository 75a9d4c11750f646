/*
 * Builds a rotary slider under a caption and ties it to a parameter through SliderBinding, if the
 * tree has that ID. Edits travel from the slider through the binding; changes made elsewhere show
 * up only when poll() is called.
 */
#include "ui/Knob.h"

#include "ui/UiKit.h"

namespace ui
{
Knob::Knob (juce::AudioProcessorValueTreeState& tree, const juce::String& paramID, const juce::String& captionText,
            juce::Colour accent, bool bipolar)
    : caption (captionText)
{
    auto* parameter = tree.getParameter (paramID);
    if (parameter != nullptr)
        binding = std::make_unique<SliderBinding> (*parameter, slider);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // Angles run clockwise from the top, so the sweep is 270 degrees, from 225 to 495, with its
    // middle at 360, straight up.
    slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    slider.setColour (juce::Slider::rotarySliderFillColourId, accent);
    slider.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    slider.setVelocityBasedMode (false);
    slider.setMouseDragSensitivity (220);
    slider.getProperties().set ("bipolar", bipolar);

    // The slider works in plain units, so the normalised default is converted first.
    if (parameter != nullptr)
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                          juce::ModifierKeys::altModifier);

    addAndMakeVisible (slider);
}

Knob::~Knob() = default;

void Knob::poll()
{
    if (binding != nullptr)
        binding->poll();
}

void Knob::paint (juce::Graphics& g)
{
    const auto colour =
        isEnabled() ? plateInk().withAlpha ((juce::uint8) 0xe6) : plateInkDim().withAlpha ((juce::uint8) 0x80);
    plateText (g, caption.toUpperCase(), { 0.0f, 0.0f, (float) getWidth(), (float) juce::jmin (16, getHeight()) },
               juce::Justification::centred, engraved (10.0f, true, 0.2f), colour);
}

void Knob::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, w, 18);

    // Caption strip 16 px, then a 2 px gap before the knob.
    const int top = juce::jmin (18, h);
    slider.setBounds (0, top, w, h - top);
}
} // namespace ui
