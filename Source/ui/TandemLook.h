#pragma once

// The editor's look-and-feel: the kit's colours for text boxes, menus and
// tooltips, knobs as a dot ring around a machined knob, toggles as lamp buttons.
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
class TandemLook : public juce::LookAndFeel_V4
{
public:
    TandemLook();
    ~TandemLook() override;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;
    juce::Font getLabelFont (juce::Label& label) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;
};
} // namespace ui
