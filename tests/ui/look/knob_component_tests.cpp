/*
 * Drives a knob bound to a processor parameter by handing synthetic mouse events straight to its
 * slider, then checks the slider, the parameter and the painted caption. A gesture changes the
 * slider first and reaches the parameter through the knob's binding; a change made on the
 * parameter's side waits for poll(). Tests that depend on the look put the knob in a panel that
 * carries it, and the panel has to let go of the look before the look is destroyed. The last tests
 * read colours and the label font from the look itself, without a knob.
 */
#include "Desktop.h"
#include "LookCanvas.h"
#include "ProcessorFixture.h"
#include "ui/Knob.h"
#include "ui/TandemLook.h"

#include <string>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// A knob on a parent that carries the look, as on the editor's panel.
struct KnobBench
{
    explicit KnobBench (const juce::String& id, bool bipolar = false, int width = 80, int height = 120)
        : knob (processor.apvts, id, "Width", juce::Colour (0xff7fb8ff), bipolar)
    {
        look::installEditorSkin();
        // Only the panel is given the look; the knob, its slider and the value box find it by
        // walking up their parents, so the knob has to be a child of the panel.
        panel.setLookAndFeel (&lookAndFeel);
        panel.setSize (width, height);
        panel.addAndMakeVisible (knob);
        knob.setBounds (0, 0, width, height);
    }

    // Runs before any member is destroyed, so the panel no longer refers to the look when the look
    // goes.
    ~KnobBench() { panel.setLookAndFeel (nullptr); }

    // The slider keeps its text box as a private child, so it is found by type among the children.
    // Returns null when there is none; callers have to check.
    juce::Label* valueBox()
    {
        for (auto* child : knob.slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    }

    // The order of these members matters: the knob is built from processor.apvts, and destruction
    // runs backwards, so the knob goes first and the processor last.
    WidthProcessor processor;
    ui::TandemLook lookAndFeel;
    juce::Component panel;
    ui::Knob knob;
};

// The default arguments give a plain single click. Note that desktop::mouseAt takes the modifiers
// before the press position.
juce::MouseEvent mouse (juce::Component& target, juce::Point<float> at, juce::Point<float> downAt,
                        juce::ModifierKeys mods = {}, int clicks = 1)
{
    return desktop::mouseAt (target, at, mods, downAt, clicks);
}

// Presses in the middle of the slider, moves by (dx, dy) and lets go.
void drag (juce::Slider& slider, float dx, float dy)
{
    // Every event carries the press position as well, so the distance dragged is the full (dx, dy)
    // even though there is only one move. Screen y grows downwards, so a negative dy is a drag up.
    const auto from = slider.getLocalBounds().toFloat().getCentre();
    const auto to = from + juce::Point<float> (dx, dy);
    slider.mouseDown (mouse (slider, from, from));
    slider.mouseDrag (mouse (slider, to, from));
    slider.mouseUp (mouse (slider, to, from));
}

// Press and release at the same point, so that a value change can only come from the modifiers,
// not from movement.
void click (juce::Slider& slider, juce::ModifierKeys mods)
{
    const auto at = slider.getLocalBounds().toFloat().getCentre();
    slider.mouseDown (mouse (slider, at, at, mods));
    slider.mouseUp (mouse (slider, at, at, mods));
}

// A plain click comes first, as it does with a real mouse; the events of the second press then
// carry a click count of 2.
void doubleClick (juce::Slider& slider)
{
    const auto at = slider.getLocalBounds().toFloat().getCentre();
    click (slider, {});
    slider.mouseDown (mouse (slider, at, at, {}, 2));
    slider.mouseDoubleClick (mouse (slider, at, at, {}, 2));
    slider.mouseUp (mouse (slider, at, at, {}, 2));
}

// In plain units, such as 250 for bass_hz, where the parameter's own getValue() runs from 0 to 1.
float plainOf (WidthProcessor& processor, const char* id) { return fixture::getParam (processor, id); }
} // namespace

TEST (Knob, ConfiguresItsSliderAsARotaryControl)
{
    // The bipolar flag may change nothing but the property checked last; all the other settings
    // are the same in both modes.
    for (bool bipolar : { false, true })
    {
        WidthProcessor processor;
        ui::Knob knob (processor.apvts, "width", "Width", juce::Colour (0xff7fb8ff), bipolar);
        auto& s = knob.slider;

        EXPECT_EQ (knob.caption, "Width");
        EXPECT_NE (knob.binding, nullptr);
        EXPECT_EQ (s.getParentComponent(), &knob);
        EXPECT_TRUE (s.isVisible());
        EXPECT_EQ (s.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        const auto rotary = s.getRotaryParameters();
        // Angles run clockwise from 12 o'clock: 1.25 pi is 225 degrees, at the lower left, and
        // 2.75 pi is 495, or 135 after a full turn, at the lower right. The sweep is 270 degrees
        // with the gap at the bottom.
        EXPECT_FLOAT_EQ (rotary.startAngleRadians, 1.25f * pi);
        EXPECT_FLOAT_EQ (rotary.endAngleRadians, 2.75f * pi);
        EXPECT_TRUE (rotary.stopAtEnd);
        EXPECT_EQ (s.findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (0xff7fb8ff));
        EXPECT_EQ (s.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
        EXPECT_FALSE (s.getVelocityBasedMode());
        EXPECT_EQ (s.getMouseDragSensitivity(), 220);
        EXPECT_EQ (s.getProperties()["bipolar"], juce::var (bipolar));
    }
}

// The binding hands the slider the parameter's range, value and texts, and
// keeps them in step both ways: a host's move shows when the window's timer polls.
TEST (Knob, FollowsItsParameterBothWays)
{
    WidthProcessor processor;
    // Set before the knob exists, so that the first value check shows the knob picking up the
    // current value and not the default.
    fixture::setParam (processor, "bass_hz", 200.0f);
    ui::Knob knob (processor.apvts, "bass_hz", "Bass", juce::Colours::white, false);
    auto& s = knob.slider;

    EXPECT_DOUBLE_EQ (s.getMinimum(), 40.0);
    EXPECT_DOUBLE_EQ (s.getMaximum(), 300.0);
    EXPECT_DOUBLE_EQ (s.getValue(), 200.0);
    EXPECT_EQ (s.getTextFromValue (120.0), processor.apvts.getParameter ("bass_hz")->getText (
                                               processor.apvts.getParameter ("bass_hz")->convertTo0to1 (120.0f), 0));

    // The old value must still show until poll() runs. The other direction needs no poll: setting
    // the slider synchronously reaches the parameter at once.
    fixture::setParam (processor, "bass_hz", 80.0f);
    EXPECT_DOUBLE_EQ (s.getValue(), 200.0);
    knob.poll();
    EXPECT_DOUBLE_EQ (s.getValue(), 80.0);
    s.setValue (250.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plainOf (processor, "bass_hz"), 250.0f);
}

// Each row: parameter, starting proportion, drag in pixels, proportion after.
TEST (Knob, DragOf220PixelsCrossesTheWholeRange)
{
    struct Case
    {
        const char* id;
        double from;
        float dx, dy;
        double to;
    };
    // Right and up both add, and 220 px is the whole range. From 1.0, 55 px to the left takes off
    // 55 / 220 = 0.25 and leaves 0.75. From 0.5, 80 px right and 80 px up add 160 / 220 = 0.73,
    // which is held at 1.0; dragging down from 0.0 stays at 0.0.
    const Case cases[] = {
        { "width", 0.0, 0, -220, 1.0 },  { "width", 0.0, 0, -110, 0.5 }, { "width", 0.0, 110, 0, 0.5 },
        { "width", 1.0, 0, 220, 0.0 },   { "width", 1.0, -55, 0, 0.75 }, { "width", 0.5, 80, -80, 1.0 },
        { "width", 0.0, 0, 400, 0.0 },   { "bass_hz", 0.0, 0, -110, 0.5 }, { "output", 0.0, 0, -220, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " from " + std::to_string (c.from) + " by " + std::to_string (c.dx) + ", "
                      + std::to_string (c.dy));
        WidthProcessor processor;
        ui::Knob knob (processor.apvts, c.id, "", juce::Colours::white, false);
        knob.setSize (80, 120);
        auto& s = knob.slider;
        // The synchronous notification moves the parameter to the starting point too, so both
        // begin the drag in step.
        s.setValue (s.proportionOfLengthToValue (c.from), juce::sendNotificationSync);

        drag (s, c.dx, c.dy);
        // The tolerance is a little less than one pixel of drag, 1 / 220 = 0.0045, so being a
        // pixel off fails.
        EXPECT_NEAR (s.valueToProportionOfLength (s.getValue()), c.to, 0.004);
        auto* parameter = processor.apvts.getParameter (c.id);
        EXPECT_NEAR (parameter->getValue(), c.to, 0.004) << "the parameter follows the drag";
    }
}

// Defaults in plain units; a skewed range and a zero default catch a normalised
// default passed through unconverted.
TEST (Knob, DoubleClickAndAltClickReturnToTheDefault)
{
    struct Case
    {
        const char* id;
        float away, defaultValue;
    };
    // Each away value differs from its default, so a reset that does nothing cannot pass.
    const Case cases[] = { { "width", 180.0f, 100.0f }, { "bass_hz", 260.0f, 120.0f }, { "output", -12.0f, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        WidthProcessor processor;
        ui::Knob knob (processor.apvts, c.id, "", juce::Colours::white, false);
        knob.setSize (80, 120);
        auto& s = knob.slider;
        EXPECT_TRUE (s.isDoubleClickReturnEnabled());

        s.setValue (c.away, juce::sendNotificationSync);
        doubleClick (s);
        EXPECT_FLOAT_EQ ((float) s.getValue(), c.defaultValue);
        EXPECT_FLOAT_EQ (plainOf (processor, c.id), c.defaultValue);

        s.setValue (c.away, juce::sendNotificationSync);
        click (s, juce::ModifierKeys::altModifier);
        EXPECT_FLOAT_EQ ((float) s.getValue(), c.defaultValue);
        EXPECT_FLOAT_EQ (plainOf (processor, c.id), c.defaultValue);

        // Other modifiers are no reset.
        s.setValue (c.away, juce::sendNotificationSync);
        // The press lands on the middle of the slider and still must not move the value.
        click (s, juce::ModifierKeys::shiftModifier);
        EXPECT_FLOAT_EQ ((float) s.getValue(), c.away);
    }
}

// With an id the processor does not have, the knob gets no binding but still works as a slider
// with the same drag distance. There is no default to return to, so neither reset gesture may act.
TEST (Knob, UnknownParameterLeavesAFreeSliderWithoutReset)
{
    WidthProcessor processor;
    ui::Knob knob (processor.apvts, "no_such_id", "Free", juce::Colours::white, true);
    knob.setSize (80, 120);
    auto& s = knob.slider;

    EXPECT_EQ (knob.binding, nullptr);
    EXPECT_FALSE (s.isDoubleClickReturnEnabled());
    EXPECT_EQ (s.getMouseDragSensitivity(), 220);

    s.setValue (s.getMinimum(), juce::sendNotificationSync);
    drag (s, 0, -110);
    EXPECT_NEAR (s.valueToProportionOfLength (s.getValue()), 0.5, 0.004);

    // The drag left the value in mid-range, away from both ends, so a jump to either end would
    // show. The comparisons are exact because nothing should write the value at all.
    const double moved = s.getValue();
    doubleClick (s);
    EXPECT_EQ (s.getValue(), moved);
    click (s, juce::ModifierKeys::altModifier);
    EXPECT_EQ (s.getValue(), moved);
}

// Each row: knob size and the slider bounds below the caption strip.
TEST (Knob, LaysOutTheSliderBelowTheCaptionWithAValueBox)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> slider;
    };
    // The caption strip takes 18 px: 120 - 18 leaves 102 for the slider. A knob lower than that
    // gives its whole height to the strip, so at 17 px the slider starts at 17 with height 0,
    // never a negative one.
    const Case cases[] = {
        { 80, 120, { 0, 18, 80, 102 } }, { 70, 106, { 0, 18, 70, 88 } }, { 60, 18, { 0, 18, 60, 0 } },
        { 60, 17, { 0, 17, 60, 0 } },    { 60, 10, { 0, 10, 60, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.width) + " x " + std::to_string (c.height));
        KnobBench bench ("width", false, c.width, c.height);
        auto& s = bench.knob.slider;
        EXPECT_EQ (s.getBounds(), c.slider);
        EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (s.isTextBoxEditable());
        EXPECT_EQ (s.getTextBoxWidth(), c.width);
        EXPECT_EQ (s.getTextBoxHeight(), 18);
    }

    // The text box follows a resize.
    KnobBench bench ("width", false, 80, 120);
    // Only the size changes here, so the knob itself has to lay out the slider again: 100 - 18 =
    // 82.
    bench.knob.setSize (64, 100);
    EXPECT_EQ (bench.knob.slider.getTextBoxWidth(), 64);
    EXPECT_EQ (bench.knob.slider.getBounds(), juce::Rectangle<int> (0, 18, 64, 82));
}

TEST (Knob, ValueBoxIsCentredPlateInkInTheLabelFontAndEditable)
{
    KnobBench bench ("width");
    auto* box = bench.valueBox();
    ASSERT_NE (box, nullptr);

    // The box fills the bottom 18 px of the 102 px slider, so it starts at 84 in the slider's
    // coordinates.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (0, 102 - 18, 80, 18));
    EXPECT_EQ (box->getJustificationType(), juce::Justification (juce::Justification::centred));
    // A cooler, slightly translucent ink, not the 0xffeee2c9 that the look's own table holds for
    // labels.
    EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colour (0xd9eef2fa));
    EXPECT_EQ (box->getLookAndFeel().getLabelFont (*box), ui::uiFont (12.5f, false));
    EXPECT_TRUE (box->isEditableOnSingleClick());
    EXPECT_EQ (box->getText(), widthText (100.0f));

    // Typed text goes back through the parameter.
    box->setText ("42", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plainOf (bench.processor, "width"), 42.0f);
}

// The caption is upper-cased, sits in the top 16 pixels, and dims with the knob
// or any of its parents.
TEST (Knob, CaptionIsEngravedAndDimsWhenDisabled)
{
    auto captionImage = [] (const juce::String& caption, bool enabled)
    {
        look::installEditorSkin();
        WidthProcessor processor;
        ui::TandemLook lookAndFeel;
        juce::Component panel;
        panel.setLookAndFeel (&lookAndFeel);
        panel.setSize (80, 120);
        ui::Knob knob (processor.apvts, "width", caption, juce::Colours::white, false);
        panel.addAndMakeVisible (knob);
        knob.setBounds (panel.getLocalBounds());
        // Disables the parent and not the knob, since a component counts as disabled when any of
        // its parents is.
        panel.setEnabled (enabled);
        // Calls the knob's own paint() only, so the slider and its value box stay out of the
        // image.
        auto image = look::paint (80, 16, [&] (juce::Graphics& g) { knob.paint (g); }, juce::Colours::black);
        panel.setLookAndFeel (nullptr);
        return image;
    };

    EXPECT_TRUE (look::samePixels (captionImage ("width", true), captionImage ("WIDTH", true)));

    struct Case
    {
        bool enabled;
        juce::Colour ink;
    };
    // The inks are translucent, so they are flattened onto the black background before comparing:
    // red 0xee at alpha 0xe6 comes out near 215, and 0xaa at 0x80 near 85.
    const Case cases[] = { { true, juce::Colours::black.overlaidWith (juce::Colour (0xe6eef2fa)) },
                           { false, juce::Colours::black.overlaidWith (juce::Colour (0x80aab6cc)) } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.enabled ? "enabled" : "disabled");
        const auto image = captionImage ("width", c.enabled);
        juce::Colour brightest = juce::Colours::black;
        // Starts as an empty span, so a caption that leaves no ink keeps right below left and
        // stops at the assertion after the loop.
        int left = 80, right = -1;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 80; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Drops the faintest antialiased edges. The disabled ink still has a brightness of
                // about 0.4 and is counted.
                if (p.getBrightness() < 0.15f)
                    continue;
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                if (p.getBrightness() > brightest.getBrightness())
                    brightest = p;
            }
        ASSERT_GE (right, left);
        // Both columns are inclusive, hence the + 1: ink in columns 20 to 59 has its centre at 40,
        // the middle of the 80 px knob.
        EXPECT_NEAR ((float) (left + right + 1) / 2.0f, 40.0f, 1.5f);
        // The brightest pixel stands for full ink, since edge pixels blend with the black and come
        // out darker.
        EXPECT_LE (look::distance (brightest, c.ink), 12) << brightest.toDisplayString (true);
    }
}

TEST (TandemLook, ColourTableTintsTextMenusAndTooltips)
{
    const juce::Colour text { 0xffeee2c9 }, copper { 0xffc8925e }, clear = juce::Colours::transparentBlack;
    // Compared exactly, alpha included. The copper tints use 0x4c, about 30 %, for highlights and
    // 0x80, half, for the tooltip outline. The cast to uint8 picks the integer form of withAlpha;
    // a plain int would be ambiguous with the float one.
    const std::pair<int, juce::Colour> table[] = {
        { juce::Slider::textBoxTextColourId, text },
        { juce::Slider::textBoxOutlineColourId, clear },
        { juce::Slider::textBoxBackgroundColourId, clear },
        { juce::Slider::textBoxHighlightColourId, copper.withAlpha ((juce::uint8) 0x4c) },
        { juce::Label::textColourId, text },
        { juce::TextEditor::textColourId, text },
        { juce::TextEditor::backgroundColourId, juce::Colour (0xff0a0a0a) },
        { juce::TextEditor::outlineColourId, clear },
        { juce::TextEditor::focusedOutlineColourId, clear },
        { juce::CaretComponent::caretColourId, text },
        { juce::ComboBox::backgroundColourId, juce::Colour (0xff111112) },
        { juce::ComboBox::outlineColourId, juce::Colours::black },
        { juce::ComboBox::textColourId, text },
        { juce::ComboBox::arrowColourId, copper },
        { juce::PopupMenu::backgroundColourId, juce::Colour (0xff1a1a1b) },
        { juce::PopupMenu::textColourId, text },
        { juce::PopupMenu::highlightedBackgroundColourId, copper.withAlpha ((juce::uint8) 0x4c) },
        { juce::TooltipWindow::backgroundColourId, juce::Colour (0xff1a1a1b) },
        { juce::TooltipWindow::textColourId, text },
        { juce::TooltipWindow::outlineColourId, copper.withAlpha ((juce::uint8) 0x80) },
    };

    ui::TandemLook lookAndFeel;
    for (const auto& [id, colour] : table)
        EXPECT_EQ (lookAndFeel.findColour (id), colour) << "colour id 0x" << juce::String::toHexString (id);
}

TEST (TandemLook, EveryLabelIsDrawnInThePlainLabelFont)
{
    ui::TandemLook lookAndFeel;
    juce::Label label ("any", "text");
    // Differs from the expected font in both size and weight, so a look that hands back the
    // label's own font fails.
    label.setFont (juce::FontOptions (30.0f, juce::Font::bold));
    EXPECT_EQ (lookAndFeel.getLabelFont (label), ui::uiFont (12.5f, false));
}
