/*
 * Draws a level as a row of segments beside a caption. Geometry derives the layout from the size
 * alone, so painting and counting agree on where each segment lies and which level lights it. The
 * caption and trough come from a StillLayer if one was given and are drawn directly otherwise; the
 * segments are painted afresh each time.
 */
#include "ui/LevelMeter.h"

#include "ui/StillLayer.h"
#include "ui/UiKit.h"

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

// At width 148 the bar is 120 px and holds 20 segments of 6 px, each spanning 3.3 dB; their
// centres run from -58.35 to 4.35 dB. At width 28 or less the bar has no width but still counts 8
// segments.
struct Geometry
{
    float captionWidth, barX, barY, barWidth, barHeight;
    int segments;
    float segmentWidth;

    Geometry (float W, float H)
    {
        captionWidth = juce::jmin (W, 28.0f);
        barWidth = W - captionWidth;
        barHeight = juce::jmin (9.0f, H);
        barX = captionWidth;
        barY = (H - barHeight) / 2.0f;
        segments = juce::jmax (8, (int) (barWidth / 6.0f));
        segmentWidth = barWidth / (float) segments;
    }

    // Each segment is judged at its centre.
    float levelOf (int segment) const { return ((float) segment + 0.5f) * 66.0f / (float) segments - 60.0f; }
};
} // namespace

LevelMeter::LevelMeter (juce::String captionText) : caption (std::move (captionText)) {}

LevelMeter::~LevelMeter() = default;

void LevelMeter::holdStillPartIn (StillLayer& stillLayer)
{
    layer = &stillLayer;
    layer->holdStillPart (*this, [this] (juce::Graphics& g) { paintStill (g); });
    setOpaque (true);
}

void LevelMeter::resized()
{
    // The picture in the layer was drawn for the old size, so it must be redrawn at the next
    // paint.
    if (layer != nullptr)
        layer->invalidate (*this);
}

int LevelMeter::litSegments (float width, float db) noexcept
{
    // The segment count depends on width alone, so any height will do.
    const Geometry geometry (width, 0.0f);
    int lit = 0;
    for (int i = 0; i < geometry.segments; ++i)
        if (db >= geometry.levelOf (i)) // NaN compares false and stays dark
            ++lit;
    return lit;
}

bool LevelMeter::showLevel (float db)
{
    // Counted before levelDb is overwritten. At width 148, going from -50 to -49 dB keeps 3
    // segments lit and returns false.
    const auto before = litSegments ((float) getWidth(), levelDb);
    levelDb = db;
    return litSegments ((float) getWidth(), levelDb) != before;
}

void LevelMeter::paint (juce::Graphics& g)
{
    if (layer != nullptr)
        layer->paintStillPart (g, *this);
    else
        paintStill (g);
    paintSegments (g);
}

// The caption does not reach the bar, so it may go down before the segments.
void LevelMeter::paintStill (juce::Graphics& g) const
{
    const float H = (float) getHeight();
    const Geometry m ((float) getWidth(), H);

    g.setColour (trough);
    g.fillRoundedRectangle (m.barX - 1.0f, m.barY - 1.0f, juce::jmax (m.barWidth + 2.0f, 0.0f),
                            juce::jmax (m.barHeight + 2.0f, 0.0f), 2.0f);

    plateText (g, caption, { 0.0f, 0.0f, m.captionWidth, H }, juce::Justification::centredLeft,
               engraved (9.5f, true, 0.12f), plateInkDim());
}

void LevelMeter::paintSegments (juce::Graphics& g) const
{
    const Geometry m ((float) getWidth(), (float) getHeight());
    for (int i = 0; i < m.segments; ++i)
    {
        const float db = m.levelOf (i);
        // The colour follows the segment's own level, not the current one. With 20 segments, the
        // last two are red, the two before them amber and the rest green.
        const auto colour = db > -0.5f ? red : (db > -6.0f ? amber : green);
        // Must stay the same test as in litSegments, or showLevel would misjudge when a repaint is
        // needed.
        g.setColour (levelDb >= db ? colour : unlit (colour));
        // Leaves 0.8 px free on each side, so a 6 px segment is filled 4.4 px wide.
        g.fillRect (m.barX + (float) i * m.segmentWidth + 0.8f, m.barY + 1.0f, juce::jmax (0.0f, m.segmentWidth - 1.6f),
                    juce::jmax (0.0f, m.barHeight - 2.0f));
    }
}
} // namespace ui
