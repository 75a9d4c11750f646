#include "LevelMeter.h"

#include "UiKit.h"

#include <utility>

namespace ui
{
namespace
{
const juce::Colour red { 0xffff4b3a };
const juce::Colour amber { 0xffffb84d };
const juce::Colour green { 0xff9be06a };
const juce::Colour trough { 0xff070707 };

// Unlit segments keep a quarter of their colour, so the scale stays readable.
juce::Colour unlit (juce::Colour c)
{
    return juce::Colour ((juce::uint8) (c.getRed() / 4), (juce::uint8) (c.getGreen() / 4),
                         (juce::uint8) (c.getBlue() / 4), (juce::uint8) 0x8c);
}
} // namespace

LevelMeter::LevelMeter (juce::String captionText) : caption (std::move (captionText)) {}

LevelMeter::~LevelMeter() = default;

void LevelMeter::paint (juce::Graphics& g)
{
    const float W = (float) getWidth();
    const float H = (float) getHeight();
    const float cw = juce::jmin (W, 28.0f);
    const float bw = W - cw;
    const float bh = juce::jmin (9.0f, H);
    const float bx = cw;
    const float by = (H - bh) / 2.0f;

    g.setColour (trough);
    g.fillRoundedRectangle (bx - 1.0f, by - 1.0f, juce::jmax (bw + 2.0f, 0.0f), juce::jmax (bh + 2.0f, 0.0f), 2.0f);

    const int n = juce::jmax (8, (int) (bw / 6.0f));
    const float sw = bw / (float) n;

    for (int i = 0; i < n; ++i)
    {
        // Each segment is judged at its centre; NaN compares false and stays dark.
        const float db = ((float) i + 0.5f) * 66.0f / (float) n - 60.0f;
        const auto colour = db > -0.5f ? red : (db > -6.0f ? amber : green);
        g.setColour (levelDb >= db ? colour : unlit (colour));
        g.fillRect (bx + (float) i * sw + 0.8f, by + 1.0f, juce::jmax (0.0f, sw - 1.6f), juce::jmax (0.0f, bh - 2.0f));
    }

    plateText (g, caption, { 0.0f, 0.0f, cw, H }, juce::Justification::centredLeft, engraved (9.5f, true, 0.12f),
               plateInkDim());
}
} // namespace ui
