#pragma once

// The instrument display of the IMAGE section: a mid/side dot trace, the
// side-to-mid readout, the mono-compatibility bar and the side level per band.
// It only reads what the audio thread publishes, and smooths it once per tick
// of the editor's timer; a paint only draws what the last tick settled on, so
// a paint of any part of it, at any time, shows what a full repaint shows.
#include "plugin/Readings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

namespace juce
{
class AudioProcessorValueTreeState;
}

namespace ui
{
class StillLayer;
}

class WidthScope : public juce::Component
{
public:
    // The raw values of the width parameters: the band bars show the side
    // after the width stages.
    struct Widths
    {
        const std::atomic<float>* overall;
        std::array<const std::atomic<float>*, 3> bands; // low, mid, high
    };

    static Widths widthsOf (juce::AudioProcessorValueTreeState& tree);

    WidthScope (const Readings& readings, Widths widths);
    ~WidthScope() override;

    void paint (juce::Graphics& g) override;

    void resized() override;

    // Keeps the screen, graticule, captions and troughs in the panel's still
    // layer; each paint then draws only what moves.
    void holdStillPartIn (ui::StillLayer& layer);

    // The tick: copies the ring, eases the shown values one step towards the
    // readings, and repaints the parts whose pixels that changed (where the
    // dots were and where they are now, the readout, the mono bar, a band);
    // nothing when the trace is unchanged and every shown value has settled on
    // its reading. True when it repainted anything.
    bool repaintWhatChanged();

    // Where everything goes for a given size; paint derives it anew each time.
    struct Layout
    {
        juce::Rectangle<float> content;
        juce::Rectangle<float> plotRegion;
        juce::Rectangle<float> plot; // the square the trace is held in
        juce::Point<float> centre;
        float radius = 0.0f;

        juce::Rectangle<float> readoutCaption;
        juce::Rectangle<float> readoutNumber;

        juce::Rectangle<float> monoStrip;
        juce::Rectangle<float> monoLabels;
        juce::Rectangle<float> monoBar;

        juce::Rectangle<float> bandColumn;
        juce::Rectangle<float> bandTitle;
        float bandWidth = 0.0f;
        std::array<juce::Rectangle<float>, 3> bandBars; // troughs: low, mid, high
        std::array<juce::Rectangle<float>, 3> bandNames;
    };

    static Layout layoutFor (float width, float height) noexcept;

    // What the display shows after smoothing: a new scope shows the readings
    // as they are, each tick eases towards them.
    struct Shown
    {
        float scale;
        float correlation;
        float width;
        std::array<float, 3> bandDb;
    };

    Shown shown() const noexcept { return { scale, shownCorrelation, shownWidth, shownBandDb }; }

    // Out of phase, risky in mono, or fine.
    static juce::Colour correlationColour (float correlation) noexcept;

    // Two decimals with a minus sign when negative ("-0.42"); always a point.
    static juce::String correlationText (float correlation);

private:
    // What does not move: drawn first, or cached. None of it overlaps what moves
    // except the graticule, which the trace covers as it always did.
    void paintStill (juce::Graphics& g, const Layout& l) const;
    void paintGraticule (juce::Graphics& g, const Layout& l) const;
    void paintTrace (juce::Graphics& g, const Layout& l) const;
    void paintReadout (juce::Graphics& g, const Layout& l) const;
    void paintMono (juce::Graphics& g, const Layout& l) const;
    void paintBands (juce::Graphics& g, const Layout& l) const;

    // Moves what is shown to the readings, all the way when `jump`, and
    // returns the area whose pixels that changed.
    juce::Rectangle<float> takeReadings (bool jump);
    float nextScale (float peak, bool jump) const noexcept;
    float bandTarget (size_t band) const noexcept;
    // Where the held ring's dots land at the current size.
    juce::Rectangle<float> dotsAreaNow() const;

    const Readings& readings;
    const Widths widths;
    float scale = 0.3f;
    float shownCorrelation = 1.0f;
    float shownWidth = 0.0f;
    std::array<float, 3> shownBandDb { -80.0f, -80.0f, -80.0f };

    // The ring as the last tick copied it, oldest first from tracedWrite.
    std::array<float, Readings::scopeSize> tracedMid {}, tracedSide {};
    int tracedWrite = 0;
    juce::Rectangle<float> tracedArea; // where its dots land; empty when none is drawn

    ui::StillLayer* layer = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidthScope)
};
