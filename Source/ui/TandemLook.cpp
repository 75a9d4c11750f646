/*
 * Paints toggle buttons and rotary knobs by layering skin images from the art namespace with
 * circles, lines and text. The constructor fixes the default colours once, while the two draw
 * methods read the component's state, its own colours and the current skin afresh on each paint.
 * Both depend on the order of drawing, since later layers cover earlier ones and an image takes
 * the opacity that the last colour or opacity call left in the context.
 */
#include "ui/TandemLook.h"

#include "ui/UiKit.h"

#include <cmath>

namespace ui
{
namespace
{
// Angles run clockwise from twelve o'clock, as the slider's do, and y grows downwards. With centre
// (50, 50), radius 10 and a quarter turn, sin is 1 and cos is 0, which gives (60, 50).
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
}

juce::Rectangle<float> square (juce::Point<float> centre, float side)
{
    return juce::Rectangle<float> (side, side).withCentre (centre);
}
} // namespace

TandemLook::TandemLook()
{
    const auto clear = juce::Colours::transparentBlack;
    // The cast picks the 0 to 255 overload; a plain int would be ambiguous between it and the
    // float one. 0x4c is 76 of 255, about 30 %.
    const auto copperWash = colours::copper.withAlpha ((juce::uint8) 0x4c);

    setColour (juce::Slider::textBoxTextColourId, colours::text);
    setColour (juce::Slider::textBoxOutlineColourId, clear);
    setColour (juce::Slider::textBoxBackgroundColourId, clear);
    setColour (juce::Slider::textBoxHighlightColourId, copperWash);
    setColour (juce::Label::textColourId, colours::text);
    setColour (juce::TextEditor::textColourId, colours::text);
    setColour (juce::TextEditor::backgroundColourId, colours::well);
    setColour (juce::TextEditor::outlineColourId, clear);
    setColour (juce::TextEditor::focusedOutlineColourId, clear);
    setColour (juce::CaretComponent::caretColourId, colours::text);
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff111112));
    setColour (juce::ComboBox::outlineColourId, juce::Colours::black);
    setColour (juce::ComboBox::textColourId, colours::text);
    setColour (juce::ComboBox::arrowColourId, colours::copper);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff1a1a1b));
    setColour (juce::PopupMenu::textColourId, colours::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, copperWash);
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xff1a1a1b));
    setColour (juce::TooltipWindow::textColourId, colours::text);
    setColour (juce::TooltipWindow::outlineColourId, colours::copper.withAlpha ((juce::uint8) 0x80));
}

TandemLook::~TandemLook() = default;

void TandemLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto tick = button.findColour (juce::ToggleButton::tickColourId);
    const bool on = button.getToggleState();
    // Taking 1 px off here and adding 1.5 px for the art puts the art's edge half a pixel outside
    // the component on each side.
    const auto b = button.getLocalBounds().toFloat().reduced (1.0f);

    art::nine (g, on || down ? art::buttonDown : art::buttonUp, b.expanded (1.5f));

    // A lit button already stands out; only an unlit one answers the mouse.
    if (highlighted && ! on)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0a));
        g.fillRoundedRectangle (b.reduced (1.5f), 5.0f);
    }

    // The lamp follows the button's height within limits. A 30 px button leaves b 28 px high, so d
    // is 10.08 and the lamp's centre lies 15.4 px from b's left edge.
    const float d = juce::jlimit (7.0f, 11.0f, 0.36f * b.getHeight());
    const juce::Point<float> lamp { b.getX() + juce::jmax (12.0f, 0.55f * b.getHeight()), b.getCentreY() };
    const float r = d / 2.0f;
    const auto lampColour = tick.interpolatedWith (colours::lamp, 0.55f);

    // The glass is the central 46.8 % of the lamp art; the rest is its rim.
    const float side = d / 0.468f;

    // The hover wash may have left a colour of about 4 % opacity, and the lens would be drawn that
    // faintly without this reset.
    g.setOpacity (1.0f);
    const auto lens = art::load (art::lampOff);
    if (lens.isValid())
        g.drawImage (lens, square (lamp, side));

    if (on)
    {
        const auto glow = art::load (art::lampGlow);
        if (glow.isValid())
        {
            // The final true makes the image a mask filled with the current colour, so one piece
            // of art serves each tick colour. The wide, weak pass goes first as a halo, and the
            // tight, full one on top.
            g.setColour (lampColour.withAlpha ((juce::uint8) 0x73));
            g.drawImage (glow, square (lamp, 1.7f * side), juce::RectanglePlacement::stretchToFit, true);
            g.setColour (lampColour);
            g.drawImage (glow, square (lamp, side), juce::RectanglePlacement::stretchToFit, true);
        }

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
        fillCircle (g, { lamp.x - 0.08f * d, lamp.y - 0.10f * d }, 0.28f * d);
    }

    const float textLeft = lamp.x + r + 4.0f;
    // The clamps keep a narrow button from giving plateText() a negative width.
    const float captionWidth = juce::jmax (0.0f, juce::jmax (0.0f, b.getRight() - textLeft) - 6.0f);
    plateText (g, button.getButtonText().toUpperCase(), { textLeft, b.getY(), captionWidth, b.getHeight() },
               juce::Justification::centred, engraved (10.5f, true, 0.14f), on ? colours::text : colours::dim);
}

juce::Font TandemLook::getLabelFont (juce::Label&)
{
    return uiFont (12.5f, false);
}

void TandemLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                   float startAngle, float endAngle, juce::Slider& slider)
{
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    // A slider opts in through its "bipolar" property; without it the lit arc grows from the start
    // of the range rather than from the middle.
    const bool bipolar = static_cast<bool> (slider.getProperties().getWithDefault ("bipolar", false));
    const bool enabled = slider.isEnabled();

    const juce::Point<float> centre { (float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f };
    const float R = (float) juce::jmin (width, height) / 2.0f - 3.0f;
    const float span = endAngle - startAngle;

    // Both counts are odd, so dot N / 2 sits exactly at t = 0.5, the origin of a bipolar knob. An
    // 80 px slider has R = 37 and gets 21 dots; a 70 px one has R = 32 and gets 11.
    const int N = R > 34.0f ? 21 : 11;
    const float origin = bipolar ? 0.5f : 0.0f;
    // The margin keeps a dot that lies right on the position or origin from being lost to
    // rounding. A bipolar knob at 0.75 with 11 dots has the range 0.499 to 0.751, which lights t =
    // 0.5, 0.6 and 0.7.
    const float low = juce::jmin (position, origin) - 0.001f;
    const float high = juce::jmax (position, origin) + 0.001f;
    // At rest the range still holds the origin's own dot; this test keeps that dot dark.
    const bool away = std::abs (position - origin) > 0.004f;
    const auto lit = fill.interpolatedWith (colours::lamp, 0.55f);

    for (int i = 0; i < N; ++i)
    {
        const float t = (float) i / (float) (N - 1);
        const auto dot = onCircle (centre, R - 1.5f, startAngle + t * span);
        const float s = (i == 0 || i == N - 1 || i == N / 2) ? 2.8f : 2.0f;

        if (enabled && away && t >= low && t <= high)
        {
            g.setColour (lit.withAlpha ((juce::uint8) 0x59));
            fillCircle (g, dot, 2.6f * s);
            // Sets the colour for the fillCircle() after the branch, which draws the dot over its
            // halo.
            g.setColour (lit);
        }
        else
        {
            g.setColour (plateInk().withAlpha ((juce::uint8) 0x73));
        }
        fillCircle (g, dot, s);
    }

    const float angle = startAngle + position * span;
    const float Rk = 0.62f * R;

    // drawImage() has no colour of its own to dim, so a disabled knob is faded through the
    // context's opacity.
    g.setOpacity (enabled ? 1.0f : 0.6f);
    const auto knob = art::load (art::rackKnob);
    if (knob.isValid())
        g.drawImage (knob, square (centre, 3.2f * Rk));
    g.setOpacity (1.0f);

    // Two strokes with a gap, so the knob's machined rim shows through.
    const float thickness = juce::jmax (0.07f * Rk, 1.8f);
    g.setColour (enabled ? skin().pointer : colours::dim);
    g.drawLine ({ onCircle (centre, 0.14f * Rk, angle), onCircle (centre, 0.90f * Rk, angle) }, thickness);
    g.drawLine ({ onCircle (centre, 1.04f * Rk, angle), onCircle (centre, 1.24f * Rk, angle) }, 0.85f * thickness);
}

juce::Label* TandemLook::createSliderTextBox (juce::Slider& slider)
{
    // The base class builds the label with the slider's text colour, so the ink has to be set
    // afterwards. The ink is read once, here: a box that already exists keeps its colour when
    // setSkin() installs another skin.
    auto* box = juce::LookAndFeel_V4::createSliderTextBox (slider);
    box->setColour (juce::Label::textColourId, plateInk().withAlpha ((juce::uint8) 0xd9));
    box->setJustificationType (juce::Justification::centred);
    return box;
}
} // namespace ui
