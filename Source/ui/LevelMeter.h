#pragma once

// A horizontal segmented level bar, −60 … +6 dB, with its caption on the left.
// The owner writes levelDb and repaints; the meter keeps no history.
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
class StillLayer;

class LevelMeter : public juce::Component
{
public:
    explicit LevelMeter (juce::String caption);
    ~LevelMeter() override;

    void paint (juce::Graphics& g) override;

    void resized() override;

    // Keeps the trough and caption in the panel's still layer, so a repaint
    // only fills the segments.
    void holdStillPartIn (StillLayer& layer);

    // Sets levelDb; true when that lights or darkens a segment, so a repaint
    // would show something new.
    bool showLevel (float db);

    // Segments lit at a level, for a meter of this width.
    static int litSegments (float width, float db) noexcept;

    juce::String caption;
    float levelDb = -60.0f;

private:
    void paintStill (juce::Graphics& g) const;
    void paintSegments (juce::Graphics& g) const;

    StillLayer* layer = nullptr;
};
} // namespace ui
