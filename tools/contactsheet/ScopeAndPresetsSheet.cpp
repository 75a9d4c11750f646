/*
 * Draws the stereo scope in three correlation states and, below, the preset bar in three stages of
 * use. Each scope gets its own processor, which is set up and fed noise before the scope is
 * painted from its readings. The preset bar is a single object on one further processor, so its
 * three pictures depend on the order of the calls between them.
 */
#include "Sheet.h"

#include "ProcessorSetup.h"
#include "editor/EditorColours.h"
#include "editor/PresetBar.h"
#include "editor/WidthScope.h"
#include "plugin/PluginProcessor.h"
#include "ui/UiKit.h"

namespace
{
using parameters::Id;

struct Setting
{
    Id id;
    float value;
};

// One second of noise whose left/right correlation depends on how much each
// channel carries of its own next to the shared part.
struct ScopeShot
{
    const char* caption;
    float apart; // amplitude of each channel's own noise, against 0.24 shared
    // Refers to its values without owning them. They live as long as the shots array that is
    // initialised with them, so a ScopeShot must not be kept beyond it.
    std::initializer_list<Setting> settings;
};

void caption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    g.setColour (juce::Colour (0xffc0c0c0));
    g.setFont (juce::FontOptions (12.0f));
    g.drawText (text, area, juce::Justification::centredLeft, true);
}

void paintClipped (juce::Graphics& g, juce::Component& component, juce::Point<int> at)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion ({ at.x, at.y, component.getWidth(), component.getHeight() });
    g.setOrigin (at);
    // Calls paint alone, so child components would not appear.
    component.paint (g);
}
} // namespace

void sheet::drawScopeAndPresets (juce::Graphics& g, juce::Rectangle<int> area)
{
    heading (g, area, "Stereo scope (442 x 452) and preset bar (250 x 38)");
    area.removeFromTop (22);
    {
        juce::Graphics::ScopedSaveState state (g);
        art::tile (g, art::load (art::rackPlate), area.toFloat(), area.getPosition().toFloat());
    }

    // Three scopes, one per correlation class.
    const ScopeShot shots[] = {
        { "width 100 %, mostly mid: fine in mono", 0.11f, {} },
        { "width 70 %, high 160 %: risky", 0.7f, { { Id::width, 70.0f }, { Id::highWidth, 160.0f } } },
        { "width 200 %, low 0 %: out of phase", 0.45f, { { Id::width, 200.0f }, { Id::lowWidth, 0.0f } } },
    };

    auto row = area.removeFromTop (16 + 452 + 8);
    for (const auto& shot : shots)
    {
        auto column = row.removeFromLeft (442 + 16).withTrimmedLeft (16);
        caption (g, column.removeFromTop (16), shot.caption);

        WidthProcessor processor;
        // Settings come before the noise, so that the noise is processed with them.
        for (const auto& s : shot.settings)
            setup::setParameter (processor, s.id, s.value);
        setup::feedNoise (processor, 1.0, 0.24f, shot.apart);

        WidthScope scope (processor.readings(), WidthScope::widthsOf (processor.apvts));
        scope.setSize (442, 452);
        paintClipped (g, scope, column.getPosition());
    }

    // The preset bar: nothing applied yet, a preset, and the same preset edited.
    WidthProcessor processor;
    presets::PresetBar bar (processor.bank, kAccent);
    bar.setSize (250, 38);

    auto bars = area.withTrimmedTop (8).removeFromTop (38);
    const auto drawBar = [&] (const juce::String& text)
    {
        // Each call takes the next 450 px from bars: 16 margin, 150 caption, and 284 for the 250
        // px bar.
        auto slot = bars.removeFromLeft (450).withTrimmedLeft (16);
        caption (g, slot.removeFromLeft (150), text);
        // Called by hand, as this drawing pass does not wait for a timer to fire between the
        // stages.
        bar.timerCallback();
        paintClipped (g, bar, slot.getPosition());
    };

    drawBar ("no preset applied");
    processor.bank.load (6);
    drawBar ("preset 6 applied");
    setup::setParameter (processor, Id::width, 130.0f);
    drawBar ("preset 6, a knob moved");
}
