/*
 * Draws the controls section of the sheet: a row of knobs, two rows of lamp buttons and a block of
 * level meters on a tiled plate, with labels saying which state is shown. drawControls lists the
 * states in tables, builds a short-lived component for each entry, sets its state directly and
 * paints it at a fixed offset. Knobs take their look from a bare parent component, while lamps are
 * drawn by calling the look itself. The offsets are fitted by hand, so a taller knob or lamp means
 * moving the rows below it.
 */
#include "Sheet.h"

#include "ProcessorSetup.h"
#include "plugin/PluginProcessor.h"
#include "ui/Knob.h"
#include "ui/LevelMeter.h"
#include "ui/TandemLook.h"
#include "ui/UiKit.h"

#include <memory>

namespace
{
const juce::Colour accent { 0xff7fb8ff };

void note (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.setColour (juce::Colour (0xffc8c8c8));
    g.setFont (juce::FontOptions (11.0f));
    g.drawText (text, area, juce::Justification::centred, false);
}

// Paints a component at a position on the sheet, through the look installed on
// its stage (the stand-in for the editor).
void paintAt (juce::Graphics& g, juce::Component& component, juce::Point<int> at)
{
    // The saved state ends the shift and the clip with this call. The origin moves first, so the
    // clip is given in the component's own coordinates, starting at 0, 0.
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (at);
    g.reduceClipRegion (component.getLocalBounds());
    // Paints child components too, which a plain call to paint would leave out.
    component.paintEntireComponent (g, false);
}

struct KnobShown
{
    parameters::Id id;
    const char* caption;
    bool bipolar;
    float value;
    bool enabled;
    const char* label;
};

// One knob bound to its own processor, so each can show its own value.
void drawKnob (juce::Graphics& g, juce::Component& stage, const KnobShown& shown, int knobArea, juce::Point<int> at)
{
    // Declared before the knob and so destroyed after it: the knob is built on this processor's
    // parameter tree and must not outlive it.
    WidthProcessor processor;
    setup::setParameter (processor, shown.id, shown.value);

    ui::Knob knob (processor.apvts, parameters::idOf (shown.id), shown.caption,
                   shown.bipolar ? ui::colours::master : accent, shown.bipolar);
    // A component with no look of its own uses its parent's, so the knob has to join the stage
    // before it is painted.
    stage.addAndMakeVisible (knob);
    // Caption strip and gap, the knob area, then the value box.
    knob.setBounds (0, 0, knobArea + 6, 18 + knobArea + 18);
    knob.setEnabled (shown.enabled);
    paintAt (g, knob, at);
    stage.removeChildComponent (&knob);

    note (g, shown.label, { at.x - 10, at.y + knob.getHeight() + 2, knob.getWidth() + 20, 14 });
}

// Hands the states to the look's drawing method as arguments, so hovered and pressed lamps can be
// shown without a mouse. The button just carries the text, colour, toggle state and size.
void drawLamp (juce::Graphics& g, ui::TandemLook& look, const juce::String& text, juce::Colour tick, bool on,
               bool hovered, bool down, juce::Rectangle<int> bounds, const juce::String& label)
{
    juce::ToggleButton button (text);
    button.setColour (juce::ToggleButton::tickColourId, tick);
    button.setToggleState (on, juce::dontSendNotification);
    button.setSize (bounds.getWidth(), bounds.getHeight());
    {
        // Restored before the label is drawn, because the label's area is in sheet coordinates.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (bounds.getPosition());
        g.reduceClipRegion (button.getLocalBounds());
        look.drawToggleButton (g, button, hovered, down);
    }
    note (g, label, { bounds.getX(), bounds.getBottom() + 1, bounds.getWidth(), 13 });
}
} // namespace

void sheet::drawControls (juce::Graphics& g, juce::Rectangle<int> area)
{
    heading (g, area, "Controls: knobs (70 and 80 px areas), lamp buttons (28 and 40 px), level meters (108 and 60 px)");

    // heading works on its own copy of the area, so its strip still has to be taken off here.
    const auto plate = area.withTrimmedTop (24).reduced (8, 0).withTrimmedBottom (6);
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (plate);
        art::tile (g, art::load (art::rackPlate), plate.toFloat(), plate.getPosition().toFloat());
    }

    ui::TandemLook look;
    juce::Component stage;
    stage.setLookAndFeel (&look);
    stage.setSize (200, 200);

    using parameters::Id;
    // The numbers in the labels are positions within the range: with a maximum of 200, a width of
    // 0.8 sits at 0.004 and 150 at 0.75.
    const KnobShown knobs[] = {
        { Id::width, "Width", false, 0.0f, true, "uni min" },
        { Id::width, "Width", false, 0.8f, true, "uni 0.004" },
        { Id::width, "Width", false, 70.0f, true, "uni 0.35" },
        { Id::width, "Width", false, 200.0f, true, "uni max" },
        { Id::output, "Output", true, 0.0f, true, "bi centre" },
        { Id::output, "Output", true, 12.0f, true, "bi 0.75" },
        { Id::width, "Width", false, 150.0f, false, "disabled 0.75" },
    };

    int x = plate.getX() + 10;
    for (int knobArea : { 70, 80 })
        for (const auto& shown : knobs)
        {
            drawKnob (g, stage, shown, knobArea, { x, plate.getY() + 8 });
            // Steps are 84 px for the small knobs and 94 px for the large, so the single row takes
            // 7 * 84 + 7 * 94 = 1246 px.
            x += knobArea + 6 + 8;
        }

    // The tallest knob starts at 8, is 116 high and has a label that ends at 140, which leaves 12
    // px before the lamps.
    const int lampTop = plate.getY() + 152;
    struct LampShown
    {
        const char* text;
        juce::Colour tick;
        bool on, hovered, down;
        const char* label;
    };
    const LampShown lamps[] = {
        { "Compare", ui::colours::compare, false, false, false, "off" },
        { "Compare", ui::colours::compare, false, true, false, "off, hovered" },
        { "Compare", ui::colours::compare, false, false, true, "off, pressed" },
        { "Compare", ui::colours::compare, true, false, false, "on" },
        { "Compare", ui::colours::compare, true, true, false, "on, hovered" },
        { "Gain match", ui::colours::master, true, false, false, "on (master)" },
        { "Gain match", ui::colours::master, false, false, false, "off (master)" },
    };

    x = plate.getX() + 10;
    for (const auto& lamp : lamps)
    {
        drawLamp (g, look, lamp.text, lamp.tick, lamp.on, lamp.hovered, lamp.down, { x, lampTop, 112, 28 },
                  juce::String ("28 px ") + lamp.label);
        // At 40 px the lamp moves right and a long caption is cut, never squeezed.
        drawLamp (g, look, lamp.text, lamp.tick, lamp.on, lamp.hovered, lamp.down, { x, lampTop + 50, 112, 40 },
                  juce::String ("40 px ") + lamp.label);
        x += 112 + 10;
    }

    // Meters: one column per width, one row per level.
    const float levels[] = { -60.0f, -30.0f, -3.0f, 6.0f };
    // The 7 is the number of entries in lamps, at 122 px each; it has to change with that table.
    const int meterLeft = plate.getX() + 7 * 122 + 30;
    for (int column = 0; column < 2; ++column)
    {
        const int meterWidth = column == 0 ? 108 : 60;
        const int left = meterLeft + column * 180;
        // The row count has to match the number of entries in levels.
        for (int row = 0; row < 4; ++row)
        {
            ui::LevelMeter meter (column == 0 ? "IN" : "OUT");
            meter.setSize (meterWidth, 16);
            meter.levelDb = levels[row];
            const juce::Point<int> at (left, lampTop + row * 26);
            paintAt (g, meter, at);
            g.setColour (juce::Colour (0xffc8c8c8));
            g.setFont (juce::FontOptions (11.0f));
            g.drawText (juce::String (levels[row], 0) + " dB", juce::Rectangle<int> (at.x + meterWidth + 6, at.y, 50, 16),
                        juce::Justification::centredLeft, false);
        }
    }

    // Detaches the look while both objects still exist, since a component must not be left
    // pointing at a destroyed look.
    stage.setLookAndFeel (nullptr);
}
