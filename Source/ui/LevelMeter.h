#pragma once

// A horizontal segmented level bar, −60 … +6 dB, with its caption on the left.
// The owner writes levelDb and repaints; the meter keeps no history.
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
class LevelMeter : public juce::Component
{
public:
    explicit LevelMeter (juce::String caption);
    ~LevelMeter() override;

    void paint (juce::Graphics& g) override;

    juce::String caption;
    float levelDb = -60.0f;
};
} // namespace ui
