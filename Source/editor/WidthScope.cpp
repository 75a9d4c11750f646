/*
 * Shows the stereo image as a dot trace, a width readout, a correlation bar and three band bars.
 * The audio thread's atomics are read in one place, takeReadings, which copies the sample ring,
 * eases the shown values and works out which area changed. Painting uses only those held copies,
 * so it can run at any time and for any clip. Each moving part is drawn by its own method, and the
 * area takeReadings reports for a part has to cover what that method draws. Fixed parts are drawn
 * separately so that a still layer can hold them.
 */
#include "editor/WidthScope.h"

#include "editor/EditorColours.h"
#include "plugin/PluginParameters.h"
#include "ui/StillLayer.h"
#include "ui/UiKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Built once, so painting the fixed captions allocates no strings.
const juce::String kLabelM { "M" }, kLabelL { "L" }, kLabelR { "R" }, kLabelPlusS { "+S" }, kLabelMinusS { "-S" };
const juce::String kSideMid { "SIDE / MID" };
const juce::String kMonoCompatibility { "MONO COMPATIBILITY" };
const juce::String kMinusOne { "-1" }, kPlusOne { "+1" };
const juce::String kSideByBand { "SIDE BY BAND" };
const std::array<juce::String, 3> kBandNames { "LOW", "MID", "HIGH" };

// The margins at the sides and at top and bottom, in the component's own units.
constexpr float kInset = 14.0f, kTop = 12.0f;
constexpr float kDot = 1.8f;

// A garbage reading leaves the shown value where it was instead of poisoning it.
float eased (float shown, float target, float amount) noexcept
{
    // The step is a share of the remaining distance: from 0 towards 100 at 0.25 the value goes 25,
    // 43.75, 57.8. An amount of 1 covers the whole distance.
    return std::isfinite (target) ? shown + (target - shown) * amount : shown;
}

// Comparing bits makes a NaN equal to itself. With ==, a NaN resting in the ring would count as a
// change on every tick and the trace would never stop repainting.
bool sameBits (float a, float b) noexcept { return std::memcmp (&a, &b, sizeof a) == 0; }

bool moves (float shown, float next) noexcept { return ! sameBits (shown, next); }

int wrappedWrite (const Readings& readings) noexcept
{
    constexpr int n = Readings::scopeSize;
    // C++ keeps the sign in %, so the second step lifts negative values into range. For a ring of
    // 8, -3 becomes 5 and 10 becomes 2; the result can always index the ring.
    return ((readings.scopeWrite.load (std::memory_order_relaxed) % n) + n) % n;
}
} // namespace

WidthScope::Widths WidthScope::widthsOf (juce::AudioProcessorValueTreeState& tree)
{
    using parameters::Id;
    // Only addresses are kept, so the parameters' atomics have to outlive the scope.
    return { &parameters::rawValue (tree, Id::width),
             { &parameters::rawValue (tree, Id::lowWidth), &parameters::rawValue (tree, Id::midWidth),
               &parameters::rawValue (tree, Id::highWidth) } };
}

WidthScope::WidthScope (const Readings& r, Widths w) : readings (r), widths (w)
{
    // A window opening shows the readings as they are, not an ease in from nothing.
    takeReadings (true);
}

WidthScope::~WidthScope() = default;

WidthScope::Layout WidthScope::layoutFor (float width, float height) noexcept
{
    // Space is handed out from the bottom and the right, and the trace gets the largest square in
    // what is left. At 400 x 300 the content is 372 x 276, the mono strip takes 38 and the band
    // column 118, which leaves 246 x 230 and so a square of 230 with a radius of 110.4. Each size
    // is held at or above zero, since a scope is laid out in its constructor before it has any
    // size.
    Layout l;
    const float wa = std::max (width - 2.0f * kInset, 0.0f);
    const float ha = std::max (height - 2.0f * kTop, 0.0f);
    l.content = { kInset, kTop, wa, ha };

    const float stripH = std::min (38.0f, ha);
    l.monoStrip = { kInset, kTop + ha - stripH, wa, stripH };
    const float hr = std::max (ha - stripH - 8.0f, 0.0f);

    const float column = std::min (118.0f, wa);
    l.bandColumn = { kInset + wa - column, kTop, column, hr };
    const float wr = std::max (wa - column - 8.0f, 0.0f);

    l.plotRegion = { kInset, kTop, wr, hr };
    const float side = std::min (wr, hr);
    l.plot = { kInset + (wr - side) * 0.5f, kTop + (hr - side) * 0.5f, side, side };
    l.centre = l.plot.getCentre();
    l.radius = 0.48f * side;

    // The readout lies over the top left corner of the plot region and takes no room from the
    // square.
    const float readoutW = std::max (std::min (width - 32.0f, 110.0f), 0.0f);
    const float readoutH = std::max (std::min (height - 24.0f, 40.0f), 0.0f);
    const float captionH = std::min (14.0f, readoutH);
    l.readoutCaption = { 16.0f, kTop, readoutW, captionH };
    l.readoutNumber = { 16.0f, kTop + captionH, readoutW, readoutH - captionH };

    const float labelH = std::min (14.0f, stripH);
    l.monoLabels = { kInset, l.monoStrip.getY(), wa, labelH };
    // In a full strip of 38, the labels take 14, then 5 pixels stay free above and below a bar 14
    // high.
    l.monoBar = { kInset, l.monoStrip.getY() + labelH + 5.0f, wa, std::max (stripH - labelH - 10.0f, 0.0f) };

    const float titleH = std::min (14.0f, hr);
    // The title, gap, bar and name use up the column exactly: 14 + 6 + 194 + 16 = 230 at a scope
    // height of 300. In a low scope the bar is the first to shrink to nothing.
    const float gap = std::min (6.0f, hr - titleH);
    const float rest = hr - titleH - gap;
    const float nameH = std::min (16.0f, rest);
    const float barH = std::max (rest - nameH, 0.0f);
    l.bandTitle = { l.bandColumn.getX(), kTop, column, titleH };
    l.bandWidth = column / 3.0f;
    for (size_t i = 0; i < 3; ++i)
    {
        const float x = l.bandColumn.getX() + (float) i * l.bandWidth;
        l.bandBars[i] = { x + 8.0f, kTop + titleH + gap, std::max (l.bandWidth - 16.0f, 0.0f), barH };
        l.bandNames[i] = { x, l.bandBars[i].getBottom(), l.bandWidth, nameH };
    }
    return l;
}

juce::Colour WidthScope::correlationColour (float correlation) noexcept
{
    if (correlation < 0.0f)
        return ui::colours::compare;
    // Zero itself still counts as risky, and 0.3 is the first value shown as fine.
    if (correlation < 0.3f)
        return kSafe;
    return ui::colours::tone;
}

juce::String WidthScope::correlationText (float correlation)
{
    const bool negative = correlation < 0.0f;
    // Whole hundredths are printed as two integers, so the separator does not follow the locale:
    // -0.42 gives 42, then 0 and 42. The cap keeps the number within a 32-bit long and the text
    // within its buffer. The sign comes from the value before rounding, so it agrees with the
    // colour.
    const long hundredths = std::lround (std::min (std::abs (correlation), 1.0e6f) * 100.0f);
    char text[32];
    std::snprintf (text, sizeof (text), "%s%ld.%02ld", negative ? "-" : "", hundredths / 100, hundredths % 100);
    return juce::String (text);
}

void WidthScope::holdStillPartIn (ui::StillLayer& stillLayer)
{
    // The scope keeps a plain pointer, so the layer has to be there for as long as the scope
    // paints or is resized.
    layer = &stillLayer;
    layer->holdStillPart (
        *this, [this] (juce::Graphics& g) { paintStill (g, layoutFor ((float) getWidth(), (float) getHeight())); });
    // An opaque component promises to cover its whole bounds, and JUCE then skips what lies behind
    // it. The still part has to keep that promise.
    setOpaque (true);
}

void WidthScope::resized()
{
    // The dots move with the size, and paintTrace clips to this area, so an old one would cut dots
    // off until the next changed tick.
    tracedArea = dotsAreaNow();
    if (layer != nullptr)
        layer->invalidate (*this);
}

float WidthScope::nextScale (float peak, bool jump) const noexcept
{
    // Fast attack, slow release, so a transient does not collapse the cloud for long.
    const float target = juce::jlimit (0.02f, 4.0f, peak);
    // From 0.3 with a peak of 1, one tick gives 0.3 + 0.7 * 0.35 = 0.545. Since the scale starts
    // positive and moves only towards targets of 0.02 or more, dividing by it is always possible.
    return eased (scale, target, jump ? 1.0f : (target > scale ? 0.35f : 0.06f));
}

float WidthScope::bandTarget (size_t band) const noexcept
{
    // The bars show the side after the width stages, so a band at 0 % reads empty.
    const float overall = std::max (widths.overall->load (std::memory_order_relaxed), 0.0f) * 0.01f;
    const float width = std::max (widths.bands[band]->load (std::memory_order_relaxed), 0.0f) * 0.01f;
    // Widths multiply as factors: 50 % in the band and 100 % overall add about -6 dB, while 50 %
    // and 200 % cancel out. The small constant avoids the logarithm of zero; a closed band gets
    // -120 dB instead, which the limit below turns into -80 for ordinary levels.
    const float gainDb = 20.0f * std::log10 (width * overall + 0.000001f);
    return juce::jlimit (-80.0f, 6.0f, readings.bandSideDb[band].load (std::memory_order_relaxed) + gainDb);
}

namespace
{
// Where the dots of a ring land, as paintTrace places them, with a pixel of
// antialiasing around; empty when no dot is drawn.
template <typename Value>
juce::Rectangle<float> dotsArea (const Value& mid, const Value& side, juce::Point<float> centre, float r, float k)
{
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    bool any = false;
    for (size_t i = 0; i < (size_t) Readings::scopeSize; ++i)
    {
        const float dx = juce::jlimit (-r, r, (float) side[i] * k);
        const float dy = juce::jlimit (-r, r, (float) mid[i] * k);
        // Limiting brings an infinite sample to the edge but lets a NaN through, so this test is
        // still needed. paintTrace skips the same dots.
        if (! (std::isfinite (dx) && std::isfinite (dy)))
            continue;
        // Positive side goes left and positive mid goes up, hence the minus signs. The first dot
        // sets all four edges; starting from zero would always pull the centre into the area.
        left = any ? std::min (left, -dx) : -dx;
        right = any ? std::max (right, -dx) : -dx;
        top = any ? std::min (top, -dy) : -dy;
        bottom = any ? std::max (bottom, -dy) : -dy;
        any = true;
    }
    if (! any)
        return {};
    return juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom)
        .translated (centre.x, centre.y)
        .expanded (0.5f * kDot + 1.0f);
}

} // namespace

juce::Rectangle<float> WidthScope::dotsAreaNow() const
{
    const auto l = layoutFor ((float) getWidth(), (float) getHeight());
    return dotsArea (tracedMid, tracedSide, l.centre, l.radius, l.radius / scale);
}

juce::Rectangle<float> WidthScope::takeReadings (bool jump)
{
    const auto l = layoutFor ((float) getWidth(), (float) getHeight());
    // One rectangle around everything that changes: the renderer clips to a
    // list of them at a cost above the pixels it would save.
    juce::Rectangle<float> changed;
    const auto add = [&changed] (juce::Rectangle<float> area) {
        changed = changed.isEmpty() ? area : changed.getUnion (area);
    };

    // One copy per tick: the audio thread keeps writing meanwhile.
    const int write = wrappedWrite (readings);
    // A moved write position counts even if the samples are the same, because it changes each
    // dot's age and so its brightness.
    bool traceChanged = write != tracedWrite;
    float peak = 0.0001f;
    for (size_t i = 0; i < (size_t) Readings::scopeSize; ++i)
    {
        const float mid = readings.scopeMid[i].load (std::memory_order_relaxed);
        const float side = readings.scopeSide[i].load (std::memory_order_relaxed);
        traceChanged = traceChanged || ! sameBits (mid, tracedMid[i]) || ! sameBits (side, tracedSide[i]);
        tracedMid[i] = mid;
        tracedSide[i] = side;
        // The sum keeps each dot within the circle once the scale has reached the peak. Mid 0.6
        // and side 0.2 give 0.8, which puts that dot 0.75 of the radius up and 0.25 to the left.
        peak = std::max (peak, std::abs (mid) + std::abs (side));
    }
    tracedWrite = write;
    const float next = nextScale (peak, jump);
    if (traceChanged || moves (scale, next))
    {
        // The dots leave where they were and land where they are now.
        scale = next;
        // Depends on the copied ring and the new scale, so both have to be stored before this
        // call.
        const auto area = dotsAreaNow();
        add (tracedArea.getUnion (area));
        tracedArea = area;
    }

    const auto follow = [jump, &add] (float& shown, float reading, float amount, juce::Rectangle<float> where) {
        const float value = eased (shown, reading, jump ? 1.0f : amount);
        // Easing ends by itself: once a step is too small to alter the float, the bits stay equal
        // and the part is no longer repainted.
        if (moves (shown, value))
            add (where);
        shown = value;
    };
    follow (shownWidth, readings.widthPercent.load (std::memory_order_relaxed), 0.25f, l.readoutNumber);
    // The two extra pixels above and below hold the centre mark, which is taller than the bar.
    // paintMono tests the same area.
    follow (shownCorrelation, readings.correlation.load (std::memory_order_relaxed), 0.2f,
            l.monoLabels.getUnion (l.monoBar.expanded (0.0f, 2.0f)));
    for (size_t i = 0; i < 3; ++i)
        follow (shownBandDb[i], bandTarget (i), 0.3f, l.bandBars[i]);
    return changed;
}

bool WidthScope::repaintWhatChanged()
{
    const auto changed = takeReadings (false);
    if (changed.isEmpty())
        return false;
    // The margin takes in antialiased edges, and rounding outwards keeps partly covered pixels.
    repaint (changed.expanded (1.0f).getSmallestIntegerContainer().getIntersection (getLocalBounds()));
    return true;
}

void WidthScope::paint (juce::Graphics& g)
{
    const auto l = layoutFor ((float) getWidth(), (float) getHeight());

    // The still part covers the background, so it has to come before everything that moves.
    if (layer != nullptr)
        layer->paintStillPart (g, *this);
    else
        paintStill (g, l);

    paintTrace (g, l);
    paintReadout (g, l);
    paintMono (g, l);
    paintBands (g, l);
}

void WidthScope::paintStill (juce::Graphics& g, const Layout& l) const
{
    // Nothing drawn here may depend on a reading or a shown value, because a held copy would go on
    // showing the old one.
    ui::paintScreen (g, getLocalBounds());
    paintGraticule (g, l);

    g.setColour (ui::colours::dim);
    g.setFont (ui::uiFont (10.0f, true));
    g.drawText (kSideMid, l.readoutCaption, juce::Justification::centredLeft, true);
    g.drawText (kMonoCompatibility, l.monoLabels, juce::Justification::centredLeft, true);
    g.setColour (ui::colours::track);
    g.fillRoundedRectangle (l.monoBar, 4.0f);

    g.setColour (ui::colours::dim);
    g.drawText (kSideByBand, l.bandTitle, juce::Justification::centred, true);
    g.setFont (ui::uiFont (9.0f, true));
    for (size_t i = 0; i < 3; ++i)
    {
        g.setColour (ui::colours::track);
        g.fillRoundedRectangle (l.bandBars[i], 3.0f);
        g.setColour (ui::colours::dim);
        g.drawText (kBandNames[i], l.bandNames[i], juce::Justification::centred, true);
    }
}

void WidthScope::paintGraticule (juce::Graphics& g, const Layout& l) const
{
    const float cx = l.centre.x, cy = l.centre.y, r = l.radius;
    const float inner = 0.5f * r; // 0.24 of the square's side

    g.setColour (ui::colours::border.withAlpha ((juce::uint8) 0x99));
    g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 1.0f);
    g.drawEllipse (cx - inner, cy - inner, 2.0f * inner, 2.0f * inner, 0.8f);
    g.drawLine (cx, cy - r, cx, cy + r, 0.8f);
    g.drawLine (cx - r, cy, cx + r, cy, 0.8f);

    // The sine of 45 degrees, so the diagonals end on the circle. The upper left arm is where side
    // equals mid, the upper right where side is minus mid.
    const float d = 0.7071f * r;
    g.setColour (ui::colours::border.withAlpha ((juce::uint8) 0x66));
    g.drawLine (cx - d, cy - d, cx + d, cy + d, 0.8f);
    g.drawLine (cx + d, cy - d, cx - d, cy + d, 0.8f);

    g.setColour (ui::colours::dim);
    g.setFont (ui::uiFont (10.0f, true));
    g.drawText (kLabelM, juce::Rectangle<float> (cx - 10.0f, cy - r - 2.0f, 20.0f, 12.0f), juce::Justification::centred, true);
    g.drawText (kLabelL, juce::Rectangle<float> (cx - d - 16.0f, cy - d - 14.0f, 14.0f, 12.0f), juce::Justification::centred, true);
    g.drawText (kLabelR, juce::Rectangle<float> (cx + d + 2.0f, cy - d - 14.0f, 14.0f, 12.0f), juce::Justification::centred, true);
    g.drawText (kLabelPlusS, juce::Rectangle<float> (cx - r - 4.0f, cy + 2.0f, 20.0f, 12.0f), juce::Justification::centredLeft, true);
    g.drawText (kLabelMinusS, juce::Rectangle<float> (cx + r - 16.0f, cy + 2.0f, 20.0f, 12.0f), juce::Justification::centredRight, true);
}

void WidthScope::paintTrace (juce::Graphics& g, const Layout& l) const
{
    constexpr int n = Readings::scopeSize;
    const int write = tracedWrite;

    const float r = l.radius;
    const float k = r / scale;

    // A repaint of other parts need not go through the dots.
    const juce::Graphics::ScopedSaveState saved (g);
    // Returns false when nothing is left to draw in. The saved state undoes the narrower clip on
    // leaving, before the other parts are painted.
    if (! g.reduceClipRegion (tracedArea.getSmallestIntegerContainer()))
        return;

    for (int i = 0; i < n; ++i)
    {
        // The oldest sample sits at the write position. Going from there draws newer dots over
        // older ones.
        const auto at = (size_t) ((write + i) % n);
        const float dx = juce::jlimit (-r, r, tracedSide[at] * k);
        const float dy = juce::jlimit (-r, r, tracedMid[at] * k);
        if (! (std::isfinite (dx) && std::isfinite (dy)))
            continue;

        const float age = (float) i / (float) n;
        // Squaring the age keeps most of the trail faint: alpha is 0.08 for the oldest dot, 0.23
        // halfway and close to 0.68 for the newest.
        g.setColour (kAccent.withAlpha (0.08f + 0.6f * age * age));
        g.fillRect (juce::Rectangle<float> (l.centre.x - dx - 0.5f * kDot, l.centre.y - dy - 0.5f * kDot, kDot, kDot));
    }
}

void WidthScope::paintReadout (juce::Graphics& g, const Layout& l) const
{
    if (! g.clipRegionIntersects (l.readoutNumber.getSmallestIntegerContainer()))
        return;

    g.setColour (kAccent);
    g.setFont (ui::uiFont (18.0f, true));
    // The limit keeps the number within what an int can hold before it is rounded.
    g.drawText (juce::String (juce::roundToInt (juce::jlimit (-1.0e9f, 1.0e9f, shownWidth))) + "%",
                l.readoutNumber, juce::Justification::centredLeft, true);
}

void WidthScope::paintMono (juce::Graphics& g, const Layout& l) const
{
    const float c = shownCorrelation;
    const auto colour = correlationColour (c);
    if (! g.clipRegionIntersects (l.monoLabels.getUnion (l.monoBar.expanded (0.0f, 2.0f)).getSmallestIntegerContainer()))
        return;

    g.setFont (ui::uiFont (10.0f, true));
    g.setColour (colour);
    g.drawText (correlationText (c), l.monoLabels, juce::Justification::centredRight, true);

    const auto bar = l.monoBar;
    const float xc = bar.getX() + bar.getWidth() * 0.5f;
    // The fill runs from the centre to the value, either way. With a bar from 14 to 386 the centre
    // is 200, and a correlation of 0.5 ends at 14 + 1.5 * 186 = 293. The extra pixel in the width
    // leaves a thin line visible at zero.
    const float xv = bar.getX() + (juce::jlimit (-1.0f, 1.0f, c) + 1.0f) * bar.getWidth() * 0.5f;
    g.setColour (colour.withAlpha ((juce::uint8) 0xd9));
    g.fillRoundedRectangle (std::min (xc, xv), bar.getY(), std::abs (xv - xc) + 1.0f, bar.getHeight(), 3.0f);

    // The centre mark and the scale go over the fill.
    const auto mark = ui::colours::dim.withAlpha ((juce::uint8) 0xb2);
    g.setColour (mark);
    // Cutting to a whole pixel keeps the one-pixel mark sharp.
    g.fillRect (juce::Rectangle<float> ((float) (int) xc, bar.getY() - 2.0f, 1.0f, bar.getHeight() + 4.0f));

    g.setFont (ui::uiFont (9.0f, true));
    g.drawText (kMinusOne, bar.withWidth (20.0f), juce::Justification::centred, true);
    g.drawText (kPlusOne, bar.withLeft (bar.getRight() - 20.0f), juce::Justification::centred, true);
}

void WidthScope::paintBands (juce::Graphics& g, const Layout& l) const
{
    for (size_t i = 0; i < 3; ++i)
    {
        // The bar spans -60 to 0 dB: -15 dB fills three quarters, anything above 0 is full, and at
        // -60 or below only the trough shows.
        const float fill = juce::jlimit (0.0f, 1.0f, (shownBandDb[i] + 60.0f) / 60.0f);
        const auto bar = l.bandBars[i];
        if (fill > 0.0f && g.clipRegionIntersects (bar.getSmallestIntegerContainer().expanded (1)))
        {
            g.setColour (kBand.withAlpha ((juce::uint8) 0xd9));
            // Moving only the top edge makes the bar grow upwards from a fixed bottom.
            g.fillRoundedRectangle (bar.withTop (bar.getY() + (1.0f - fill) * bar.getHeight()), 3.0f);
        }
    }
}
