#include "Sheet.h"

#include "EditorColours.h"
#include "PluginProcessor.h"
#include "PresetBar.h"
#include "UiKit.h"
#include "WidthScope.h"

#include <random>

namespace
{
struct Setting
{
    const char* id;
    float value;
};

struct ScopeShot
{
    const char* caption;
    float sideOverMid; // amplitude ratio of the independent side noise to the mid noise
    std::initializer_list<Setting> settings;
};

// One second of noise whose left/right correlation depends on how much
// independent side it carries, run through a real processor.
void runNoise (WidthProcessor& processor, float sideOverMid)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    processor.prepareToPlay (rate, block);

    std::mt19937 random (7);
    std::normal_distribution<float> gaussian (0.0f, 0.12f);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int done = 0; done < (int) rate; done += block)
    {
        for (int i = 0; i < block; ++i)
        {
            const float mid = gaussian (random);
            const float side = sideOverMid * gaussian (random);
            buffer.setSample (0, i, mid + side);
            buffer.setSample (1, i, mid - side);
        }
        processor.processBlock (buffer, midi);
    }
}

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
        { "width 100 %, mostly mid: fine in mono", 0.3f, {} },
        { "width 70 %, high 160 %: risky", 0.9f, { { "width", 70.0f }, { "high_width", 160.0f } } },
        { "width 200 %, low 0 %: out of phase", 0.8f, { { "width", 200.0f }, { "low_width", 0.0f } } },
    };

    auto row = area.removeFromTop (16 + 452 + 8);
    for (const auto& shot : shots)
    {
        auto column = row.removeFromLeft (442 + 16).withTrimmedLeft (16);
        caption (g, column.removeFromTop (16), shot.caption);

        WidthProcessor processor;
        for (const auto& s : shot.settings)
            if (auto* parameter = processor.apvts.getParameter (s.id))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (s.value));
        runNoise (processor, shot.sideOverMid);

        WidthScope scope (processor);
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
        auto slot = bars.removeFromLeft (450).withTrimmedLeft (16);
        caption (g, slot.removeFromLeft (150), text);
        bar.timerCallback();
        paintClipped (g, bar, slot.getPosition());
    };

    drawBar ("no preset applied");
    processor.bank.load (6);
    drawBar ("preset 6 applied");
    if (auto* widthParameter = processor.apvts.getParameter ("width"))
        widthParameter->setValueNotifyingHost (widthParameter->convertTo0to1 (130.0f));
    drawBar ("preset 6, a knob moved");
}
