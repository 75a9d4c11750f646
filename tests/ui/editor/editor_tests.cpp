/*
 * Checks the editor from outside: its layout, child order, tooltips, meter motion, captions,
 * window lifetime and painting. Most tests build a fixture, write a reading or a parameter, run
 * one tick through the inspector and then look at the controls. Readings are plain values the
 * tests own, so no audio has to be processed. Changes that arrive through the message queue need
 * settle() before the tick.
 */
#include "Desktop.h"
#include "EditorFixture.h"
#include "ProcessorFixture.h"
#include "editor/PluginEditor.h"
#include "ui/UiKit.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Editor = EditorFixture;

using desktop::settle;
} // namespace

TEST (Editor, LayoutAtTheDefaultZoom)
{
    Editor ed;
    EXPECT_EQ (ed.editor->getWidth(), 1252);
    EXPECT_EQ (ed.editor->getHeight(), 600);
    EXPECT_TRUE (ed.editor->isResizable());
    // At this size the panel fills the editor one to one, and having no transform shows that
    // nothing is being scaled.
    EXPECT_EQ (ed.inspect.panel().getBounds(), juce::Rectangle<int> (0, 0, 1252, 600));
    EXPECT_FALSE (ed.inspect.panel().isTransformed());

    const std::map<juce::String, juce::Rectangle<int>> expected {
        { "presetBar", { 582, 19, 250, 38 } },      { "compareButton", { 848, 23, 160, 30 } },
        { "gainMatchButton", { 1016, 23, 170, 30 } }, { "imageSection", { 56, 74, 470, 508 } },
        { "widthSection", { 538, 74, 658, 264 } },  { "monoSection", { 538, 350, 323, 232 } },
        { "masterSection", { 873, 350, 323, 232 } }, { "scope", { 70, 118, 442, 452 } },
        { "widthKnob", { 548, 120, 170, 206 } },    { "lowKnob", { 724, 148, 90, 150 } },
        { "midKnob", { 814, 148, 90, 150 } },       { "highKnob", { 904, 148, 92, 150 } },
        { "lowSplitKnob", { 996, 158, 95, 130 } },  { "highSplitKnob", { 1091, 158, 95, 130 } },
        { "belowKnob", { 548, 396, 151, 142 } },    { "stereoizeKnob", { 699, 396, 152, 142 } },
        { "bassMonoButton", { 554, 542, 139, 28 } }, { "inMeter", { 885, 396, 97, 16 } },
        { "outMeter", { 885, 416, 97, 16 } },       { "monoButton", { 883, 442, 101, 30 } },
        { "mixKnob", { 992, 396, 97, 174 } },       { "outputKnob", { 1089, 396, 97, 174 } },
    };
    const auto actual = ed.inspect.bounds();
    // Equal sizes together with the lookup by name make the two sets match; expected.at throws on
    // a name not listed, which also fails the test.
    ASSERT_EQ (actual.size(), expected.size());
    for (const auto& [name, rect] : actual)
        EXPECT_EQ (rect, expected.at (name)) << name;
}

TEST (Editor, ChildrenInOrderWithThePresetBarFirst)
{
    Editor ed;
    // The panel holds the controls; the tooltip window joins the editor first
    // but stays on top, invisible until a tip shows.
    ASSERT_EQ (ed.editor->getNumChildComponents(), 2);
    EXPECT_NE (dynamic_cast<juce::TooltipWindow*> (ed.editor->getChildComponent (1)), nullptr);
    EXPECT_EQ (ed.editor->getChildComponent (0), &ed.inspect.panel());
    EXPECT_FALSE (ed.editor->getChildComponent (1)->isVisible());

    auto& panel = ed.inspect.panel();
    // These are the 22 entries of bounds() less the four sections, which are only rectangles and
    // not components.
    ASSERT_EQ (panel.getNumChildComponents(), 18);
    EXPECT_EQ (panel.getChildComponent (0), &ed.inspect.presetBar());
    EXPECT_EQ (panel.getChildComponent (1), &ed.inspect.compare());
    EXPECT_EQ (panel.getChildComponent (2), &ed.inspect.gainMatch());
    EXPECT_EQ (panel.getChildComponent (3), &ed.inspect.scope());
    EXPECT_EQ (panel.getChildComponent (16), &ed.inspect.inMeter());
    EXPECT_EQ (panel.getChildComponent (17), &ed.inspect.outMeter());
    for (auto* child : panel.getChildren())
    {
        EXPECT_TRUE (child->isVisible());
        // Children without a look of their own inherit the editor's through their parents, so a
        // mismatch means that one was given its own.
        EXPECT_EQ (&child->getLookAndFeel(), &ed.editor->getLookAndFeel());
    }
    EXPECT_NE (dynamic_cast<ui::TandemLook*> (&ed.editor->getLookAndFeel()), nullptr);
}

TEST (Editor, TooltipsWhereListedAndNowhereElse)
{
    Editor ed;
    const std::map<juce::String, juce::String> expected {
        { "compareButton", "Hear the untouched signal" },
        { "gainMatchButton", "Keep the output as loud as the input" },
        { "widthKnob", "Overall stereo width. 100% = untouched, 0% = mono, 200% = twice as wide. The mono sum never "
                       "changes." },
        { "lowKnob", "Width of the lows (below the Low Split)" },
        { "midKnob", "Width of the mids (between the splits)" },
        { "highKnob", "Width of the highs (above the High Split)" },
        { "lowSplitKnob", "Where the low band ends and the mid band begins" },
        { "highSplitKnob", "Where the mid band ends and the high band begins" },
        { "bassMonoButton", "Puts everything below the frequency in the centre: tighter low end, safer for clubs and "
                            "vinyl" },
        { "belowKnob", "Bass Mono frequency" },
        { "stereoizeKnob", "Adds width to mono or narrow sources. Disappears completely when played in mono." },
        { "monoButton", "Listen in mono to check the mix still holds up" },
        { "mixKnob", "" },
        { "outputKnob", "" },
    };
    // The empty strings for Mix and Output are expectations too: a tip added to either knob fails
    // here.
    for (const auto& [name, tip] : ed.inspect.tooltips())
        EXPECT_EQ (tip, expected.at (name)) << name;

    // Meters and scope carry no tooltip of their own.
    for (auto* child : ed.inspect.panel().getChildren())
    {
        if (dynamic_cast<ui::LevelMeter*> (child) != nullptr || dynamic_cast<WidthScope*> (child) != nullptr)
        {
            // JUCE's tooltip window asks only components that are TooltipClients, so failing this
            // cast means no tip can come from them.
            EXPECT_EQ (dynamic_cast<juce::TooltipClient*> (child), nullptr);
        }
    }
}

TEST (Editor, MetersRiseAtOnceAndFallByATickStep)
{
    Editor ed;
    auto& meter = ed.inspect.inMeter();
    auto& reading = ed.readings.inputLevelDb;
    EXPECT_FLOAT_EQ (meter.levelDb, -60.0f);

    // Silence reads -100: shown level alternates between -60 and -61.2.
    reading = -100.0f;
    // One tick takes 1.2 dB off the resting -60, and the following tick brings the level back to
    // the floor.
    ed.inspect.tick();
    EXPECT_FLOAT_EQ (meter.levelDb, -61.2f);
    ed.inspect.tick();
    EXPECT_FLOAT_EQ (meter.levelDb, -60.0f);

    reading = -6.0f;
    ed.inspect.tick();
    // The jump from the floor to -6 happens within a single tick; only the way down is gradual.
    EXPECT_FLOAT_EQ (meter.levelDb, -6.0f);

    reading = -100.0f;
    int ticks = 0;
    // The small tolerance absorbs rounding from repeated subtraction, which could otherwise cost
    // an extra tick. The limit of 100 ends the loop should the meter stop falling.
    while (meter.levelDb > -60.0f + 1.0e-3f && ticks < 100)
    {
        ed.inspect.tick();
        ++ticks;
    }
    // From -6 to -60 is 54 dB, and 54 / 1.2 gives 45 ticks.
    EXPECT_EQ (ticks, 45);

    ed.readings.outputLevelDb = 12.0f;
    ed.inspect.tick();
    // A reading of 12 dB is shown as 6, the top of the meter's range.
    EXPECT_FLOAT_EQ (ed.inspect.outMeter().levelDb, 6.0f);
}

TEST (Editor, LampCaptionsFollowTheirParameters)
{
    Editor ed;
    // Captions are brought up to date by a refresh, so even the resting ones are read after a
    // tick.
    ed.inspect.tick();
    EXPECT_EQ (ed.inspect.compare().getButtonText(), "COMPARE");
    EXPECT_EQ (ed.inspect.gainMatch().getButtonText(), "GAIN MATCH");
    EXPECT_EQ (ed.inspect.mono().getButtonText(), "MONO");

    fixture::setParam (*ed.processor, "mono", 1.0f);
    fixture::setParam (*ed.processor, "gain_match", 1.0f);
    struct Case { float correction; const char* caption; };
    // The cases fix the format: a sign is always shown, even for zero, and one decimal is kept, so
    // -3.04 becomes -3.0 and 12.26 becomes +12.3.
    for (auto c : { Case { 2.5f, "MATCH +2.5 dB" }, Case { -0.8f, "MATCH -0.8 dB" }, Case { 0.0f, "MATCH +0.0 dB" },
                    Case { -3.04f, "MATCH -3.0 dB" }, Case { 12.26f, "MATCH +12.3 dB" } })
    {
        ed.readings.gainMatchDb = c.correction;
        ed.inspect.tick();
        EXPECT_EQ (ed.inspect.gainMatch().getButtonText(), c.caption);
    }
    EXPECT_EQ (ed.inspect.mono().getButtonText(), "IN MONO");

    // Switching gain match off restores the plain caption although the last correction, 12.26, is
    // still in the readings.
    fixture::setParam (*ed.processor, "gain_match", 0.0f);
    ed.inspect.tick();
    EXPECT_EQ (ed.inspect.gainMatch().getButtonText(), "GAIN MATCH");

    // Host automation of "compare" from another thread: the button follows
    // asynchronously, and the next tick updates the caption.
    std::thread host ([&] { fixture::setParam (*ed.processor, "compare", 1.0f); });
    // The order matters: join makes sure the value is set, settle delivers the pending update to
    // the button, and the tick then rewrites the caption.
    host.join();
    settle();
    ed.inspect.tick();
    EXPECT_EQ (ed.inspect.compare().getButtonText(), "HEARING DRY");
}

TEST (Editor, BelowKnobDimsWhileBassMonoIsOff)
{
    Editor ed;
    // Off comes both first and last, so the test covers the dimmed start, the change to full
    // opacity and the way back.
    for (auto [on, alpha] : { std::pair { 0.0f, 0.4f }, { 1.0f, 1.0f }, { 0.0f, 0.4f } })
    {
        fixture::setParam (*ed.processor, "bass_mono", on);
        ed.inspect.tick();
        EXPECT_FLOAT_EQ (ed.inspect.below().getAlpha(), alpha);
        // Dimming is only visual: the knob stays enabled, so the frequency can be set while Bass
        // Mono is off.
        EXPECT_TRUE (ed.inspect.below().isEnabled());
    }
}

TEST (Editor, EveryEditorInstallsTheSameSkin)
{
    auto processor = fixture::makeProcessor();
    for (int i = 0; i < 2; ++i)
    {
        // Each editor is destroyed at the end of its pass, before the next is created, while the
        // processor outlives both.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        EXPECT_EQ (ui::plateInk(), juce::Colour (0xffeef2fa));
        EXPECT_EQ (ui::plateInkDim(), juce::Colour (0xffaab6cc));
    }
    // No editor exists any more at this point, so the skin has to outlast the editors that
    // installed it.
    EXPECT_EQ (ui::plateInk(), juce::Colour (0xffeef2fa));
    EXPECT_EQ (ui::skin().pointer, juce::Colour (0xff1d2024));
}

// A real window: open the preset menu, close the editor, and the menu goes too.
TEST (Editor, ClosingTheWindowClosesThePresetMenu)
{
    // Has to be in place before addToDesktop creates the native window, since that is when the X
    // errors can occur.
    desktop::ignoreXErrorsLikeAHost();
    Editor ed;
    ed.editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    ed.editor->setVisible (true);
    settle (100);

    // Counted with the editor's window already open, so this number includes it.
    const auto before = juce::Desktop::getInstance().getNumComponents();
    auto& bar = ed.inspect.presetBar();
    const auto centre = bar.getLocalBounds().getCentre().toFloat();
    // Calls the handler directly instead of going through the display's pointer; the menu then
    // needs the message loop to appear.
    bar.mouseDown (desktop::mouseAt (bar, centre));
    settle (200);
    // Stops the test if no menu opened, as the closing check would then prove nothing about it.
    ASSERT_GT (juce::Desktop::getInstance().getNumComponents(), before);

    // From here on bar and the inspector refer to a destroyed editor and must not be used.
    ed.editor.reset();
    settle (200);
    // Less than before, not equal to it: if the editor was the only window, the count goes from 1
    // to 2 with the menu and must end at 0. A menu left behind would keep it at 1.
    EXPECT_LT (juce::Desktop::getInstance().getNumComponents(), before);
}

// The whole window paints, and a region repaint gives the same pixels there.
TEST (Editor, RegionRepaintMatchesFullRepaint)
{
    Editor ed;
    const auto full = ed.editor->createComponentSnapshot (ed.editor->getLocalBounds(), true, 1.0f);
    // The rectangle cuts through the scope, the Width and Below knobs and several section borders,
    // so clipping is tested in the middle of controls.
    const juce::Rectangle<int> region (500, 300, 200, 120);
    const auto part = ed.editor->createComponentSnapshot (region, true, 1.0f);
    // Clip edges may round the last bit of an antialiased pixel differently.
    auto near = [] (juce::Colour a, juce::Colour b) {
        // The channels are promoted to int before subtracting, so a negative difference does not
        // wrap. Alpha is not compared.
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
            && std::abs (a.getBlue() - b.getBlue()) <= 2;
    };
    int differing = 0;
    // Pixel (0, 0) of the part is (500, 300) in the full picture, hence the offset. All 24,000
    // pixels are counted before the check, so a failure tells how far the damage spreads.
    for (int y = 0; y < region.getHeight(); ++y)
        for (int x = 0; x < region.getWidth(); ++x)
            differing += ! near (full.getPixelAt (region.getX() + x, region.getY() + y), part.getPixelAt (x, y));
    EXPECT_EQ (differing, 0);
}
