#pragma once

// The recessed preset display in the editor's header: arrows step through the
// presets, a click in the middle opens them grouped by category, and the
// category line says EDITED once the parameters left the applied preset.
#include "plugin/Presets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace presets
{
class PresetBar : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    PresetBar (Bank& bank, juce::Colour accent);
    ~PresetBar() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // Section headers per category, item ID = preset index + 1, the current one ticked.
    juce::PopupMenu buildMenu() const;

    // The two text lines as painted; the category line is empty without a preset.
    struct Lines
    {
        juce::String category;
        juce::String name;
        bool placeholder = false;
    };
    Lines lines() const;

    // Geometry for a bar of this size; paint uses the same.
    struct Layout
    {
        juce::Rectangle<float> frame;
        juce::Rectangle<float> leftZone, rightZone;
        std::array<juce::Point<float>, 3> leftArrow, rightArrow; // the tip last
        juce::Rectangle<float> textArea;
        juce::Rectangle<float> categoryBox;     // only used with a category line
        juce::Rectangle<int> nameBox;           // with a category line above it
        juce::Rectangle<int> nameBoxAlone;      // without one
    };
    static Layout layoutFor (int width, int height) noexcept;

    bool isMenuOpen() const noexcept { return menuOpen; }

private:
    // The bank's current preset, or -1 when none or when a restored state names
    // a preset this build does not have.
    int currentPreset() const;
    void apply (int index);

    Bank& bank;
    juce::Colour accent;
    bool hover = false;
    bool edited = false;
    bool menuOpen = false;
    int shownIndex = -2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
} // namespace presets
