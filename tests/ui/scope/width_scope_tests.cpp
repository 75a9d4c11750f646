#include "Canvas.h"
#include "ProcessorFixture.h"
#include "editor/EditorColours.h"
#include "editor/WidthScope.h"
#include "plugin/PluginProcessor.h"
#include "ui/UiKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace
{
using canvas::installEditorSkin;

int distance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

// What a fill of this colour looks like over a bar trough.
juce::Colour overTrack (juce::Colour fill) { return ui::colours::track.overlaidWith (fill); }

// Readings the tests write directly, as the audio thread would, and the width
// settings at their defaults. The scope opens on the first render, showing the
// readings as they are then; each later render is a tick and a paint.
struct Scope : testing::Test
{
    Readings readings;
    std::atomic<float> overall { 100.0f }, low { 100.0f }, mid { 100.0f }, high { 100.0f };
    std::optional<WidthScope> scope;

    WidthScope::Widths widths() { return { &overall, { &low, &mid, &high } }; }

    void SetUp() override
    {
        installEditorSkin();
        quiet();
    }

    void quiet()
    {
        for (auto& v : readings.bandSideDb)
            v = -100.0f;
        ring ([] (int) { return std::pair { 0.0f, 0.0f }; });
    }

    // Fills the whole ring from left/right sample values, oldest pair at position 0.
    void ring (const std::function<std::pair<float, float> (int)>& leftRight)
    {
        for (int i = 0; i < Readings::scopeSize; ++i)
        {
            const auto [l, r] = leftRight (i);
            readings.scopeMid[(size_t) i] = 0.5f * (l + r);
            readings.scopeSide[(size_t) i] = 0.5f * (l - r);
        }
        readings.scopeWrite = 0;
    }

    void open()
    {
        scope.emplace (readings, widths());
        scope->setVisible (true);
    }

    juce::Image render (int width = 442, int height = 452)
    {
        if (scope)
            scope->repaintWhatChanged();
        else
            open();
        scope->setSize (width, height);
        juce::Image image (juce::Image::ARGB, juce::jmax (width, 1), juce::jmax (height, 1), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        scope->paint (g);
        return image;
    }
};

constexpr float near = 0.01f;

void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), near) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), near) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), near) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), near) << what;
}
} // namespace

TEST (ScopeLayout, GeometryAtTheEditorSize)
{
    const auto l = WidthScope::layoutFor (442.0f, 452.0f);

    expectRect (l.plot, { 14, 59, 288, 288 }, "plot square");
    EXPECT_NEAR (l.centre.x, 158.0f, near);
    EXPECT_NEAR (l.centre.y, 203.0f, near);
    EXPECT_NEAR (l.radius, 138.24f, near);

    expectRect (l.bandColumn, { 310, 12, 118, 382 }, "band column");
    EXPECT_NEAR (l.bandWidth, 39.333f, near);
    for (size_t i = 0; i < 3; ++i)
        expectRect (l.bandBars[i], { 310.0f + (float) i * 39.333f + 8.0f, 32, 23.333f, 346 }, "band bar");

    expectRect (l.monoStrip, { 14, 402, 414, 38 }, "mono strip");
    expectRect (l.monoBar, { 14, 421, 414, 14 }, "mono bar");
    expectRect (l.readoutCaption, { 16, 12, 110, 14 }, "readout caption");
    expectRect (l.readoutNumber, { 16, 26, 110, 26 }, "readout number");
}

TEST_F (Scope, TroughsAndCircleLandWhereTheLayoutSays)
{
    readings.correlation = 0.0f; // a 1 px fill at the centre leaves the trough visible elsewhere
    const auto image = render();
    const auto l = WidthScope::layoutFor (442.0f, 452.0f);
    const auto track = ui::colours::track;

    // Band troughs: inside, and not a pixel above, below or beside them.
    for (const auto& bar : l.bandBars)
    {
        const int x = (int) bar.getCentreX();
        EXPECT_LE (distance (image.getPixelAt (x, 34), track), 2);
        EXPECT_LE (distance (image.getPixelAt (x, 376), track), 2);
        EXPECT_GT (distance (image.getPixelAt (x, 30), track), 2);
        EXPECT_GT (distance (image.getPixelAt (x, 380), track), 2);
        EXPECT_GT (distance (image.getPixelAt ((int) bar.getX() - 2, 200), track), 2);
    }

    // Mono trough: rows 421 to 434.
    EXPECT_LE (distance (image.getPixelAt (80, 422), track), 2);
    EXPECT_LE (distance (image.getPixelAt (80, 433), track), 2);
    EXPECT_GT (distance (image.getPixelAt (80, 419), track), 2);
    EXPECT_GT (distance (image.getPixelAt (80, 437), track), 2);

    // The outer circle is a brighter ring around the centre at radius 138.24.
    const auto brightness = [&image] (float x, float y)
    { return image.getPixelAt ((int) std::floor (x), (int) std::floor (y)).getBrightness(); };
    for (float angle : { 0.5f, 2.0f, 2.6f, 4.2f })
    {
        const float sx = std::sin (angle), cy = -std::cos (angle);
        float onRing = 0.0f;
        for (float dr : { -0.7f, 0.0f, 0.7f })
            onRing = std::max (onRing, brightness (158.0f + (138.24f + dr) * sx, 203.0f + (138.24f + dr) * cy));
        const float inside = brightness (158.0f + 130.0f * sx, 203.0f + 130.0f * cy);
        const float outside = brightness (158.0f + 146.0f * sx, 203.0f + 146.0f * cy);
        EXPECT_GT (onRing, inside + 0.04f) << "angle " << angle;
        EXPECT_GT (onRing, outside + 0.04f) << "angle " << angle;
    }
}

// Each signal lies on a ray from the centre: positive mid up, positive side
// (left louder) to the left.
struct TraceCase
{
    const char* name;
    float left, right;    // per unit of a positive envelope
    float dirX, dirY;     // unit direction on screen
    float reach;          // of the radius, with the range settled on the peak
};

static std::ostream& operator<< (std::ostream& out, const TraceCase& c) { return out << c.name; }

class ScopeTrace : public Scope, public testing::WithParamInterface<TraceCase>
{
};

TEST_P (ScopeTrace, DotsLieOnTheirRay)
{
    const auto& c = GetParam();
    ring ([&c] (int i)
    {
        const float envelope = 0.5f * std::abs (std::sin ((float) i * 0.05f));
        return std::pair { c.left * envelope, c.right * envelope };
    });

    const auto image = render();
    const auto l = WidthScope::layoutFor (442.0f, 452.0f);
    const auto readout = l.readoutCaption.getUnion (l.readoutNumber).expanded (2.0f);

    int dots = 0;
    float farthest = 0.0f;
    for (int y = (int) l.plot.getY(); y < (int) l.plot.getBottom(); ++y)
        for (int x = (int) l.plot.getX(); x < (int) l.plot.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getBlue() < 90 || p.getBlue() - p.getRed() < 50 || readout.contains ((float) x, (float) y))
                continue;
            ++dots;
            const float ox = (float) x + 0.5f - l.centre.x, oy = (float) y + 0.5f - l.centre.y;
            const float along = ox * c.dirX + oy * c.dirY;
            const float across = std::abs (ox * c.dirY - oy * c.dirX);
            EXPECT_LE (across, 2.0f) << c.name << " at " << x << ", " << y;
            EXPECT_GE (along, -2.0f) << c.name << " at " << x << ", " << y;
            farthest = std::max (farthest, along);
        }

    EXPECT_GT (dots, 20) << c.name;
    EXPECT_NEAR (farthest / l.radius, c.reach, 0.03f) << c.name;
}

constexpr float diagonal = 0.70710678f;

INSTANTIATE_TEST_SUITE_P (Signals, ScopeTrace,
                          testing::Values (TraceCase { "left only", 1, 0, -diagonal, -diagonal, diagonal },
                                           TraceCase { "right only", 0, 1, diagonal, -diagonal, diagonal },
                                           TraceCase { "mono", 1, 1, 0, -1, 1.0f },
                                           TraceCase { "out of phase", 1, -1, -1, 0, 1.0f }),
                          [] (const testing::TestParamInfo<TraceCase>& shown)
                          { return juce::String (shown.param.name).replaceCharacter (' ', '_').toStdString(); });

TEST_F (Scope, LeftOnlyThroughTheProcessorLiesOnTheLeftDiagonal)
{
    auto real = fixture::makeProcessor();
    auto signal = fixture::sine (48000, 1000.0, 0.25f, 0.25f); // left only
    fixture::processInBlocks (*real, signal);

    WidthScope fromAudio (real->readings(), WidthScope::widthsOf (real->apvts));
    fromAudio.setSize (442, 452);
    juce::Image image (juce::Image::ARGB, 442, 452, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        fromAudio.paint (g);
    }

    const auto l = WidthScope::layoutFor (442.0f, 452.0f);
    const auto bright = [&image] (float x, float y)
    {
        const auto p = image.getPixelAt ((int) x, (int) y);
        return p.getBlue() > 90 && p.getBlue() - p.getRed() > 50;
    };
    const float d = 0.5f * l.radius; // half way to the peak of the settled range
    EXPECT_TRUE (bright (l.centre.x - d, l.centre.y - d)) << "toward L";
    EXPECT_TRUE (bright (l.centre.x + d, l.centre.y + d)) << "negative half";
    EXPECT_FALSE (bright (l.centre.x + d, l.centre.y - d)) << "toward R";
    EXPECT_FALSE (bright (l.centre.x - d, l.centre.y + d));
}

// Correlation: text, colour class and the side the bar grows to.
struct CorrelationCase
{
    float value;
    const char* text;
    juce::Colour colour;
};

static std::ostream& operator<< (std::ostream& out, const CorrelationCase& c)
{
    return out << "correlation " << c.value;
}

class ScopeCorrelation : public Scope, public testing::WithParamInterface<CorrelationCase>
{
};

TEST_P (ScopeCorrelation, NumberColourAndBar)
{
    const auto& c = GetParam();
    EXPECT_EQ (WidthScope::correlationText (c.value), juce::String (c.text));
    EXPECT_EQ (WidthScope::correlationColour (c.value), c.colour);

    readings.correlation = c.value;
    const auto image = render();
    EXPECT_FLOAT_EQ (scope->shown().correlation, c.value);

    const auto l = WidthScope::layoutFor (442.0f, 452.0f);
    const float xc = l.monoBar.getCentreX();
    const int y = (int) l.monoBar.getCentreY();
    const float grown = c.value * l.monoBar.getWidth() * 0.5f;
    const auto fill = overTrack (c.colour.withAlpha ((juce::uint8) 0xd9));
    EXPECT_LE (distance (image.getPixelAt ((int) (xc + 0.5f * grown), y), fill), 3) << "inside the fill";
    EXPECT_LE (distance (image.getPixelAt ((int) (xc + grown + (c.value < 0 ? -6.0f : 6.0f)), y), ui::colours::track), 2)
        << "past the end of the fill";
    EXPECT_LE (distance (image.getPixelAt ((int) (xc + (c.value < 0 ? 40.0f : -40.0f)), y), ui::colours::track), 2)
        << "the other side stays empty";

    // Some pixel of the number, written at the right end of the label row, is in the class colour.
    int best = 255;
    const auto row = l.monoLabels.withLeft (l.monoLabels.getRight() - 40.0f).toNearestInt();
    for (int py = row.getY(); py < row.getBottom(); ++py)
        for (int px = row.getX(); px < row.getRight(); ++px)
            best = std::min (best, distance (image.getPixelAt (px, py), c.colour));
    EXPECT_LE (best, 24);
}

INSTANTIATE_TEST_SUITE_P (Values, ScopeCorrelation,
                          testing::Values (CorrelationCase { -0.42f, "-0.42", ui::colours::compare },
                                           CorrelationCase { 0.1f, "0.10", kSafe },
                                           CorrelationCase { 0.3f, "0.30", ui::colours::tone },
                                           CorrelationCase { 0.75f, "0.75", ui::colours::tone }));

TEST (ScopeText, CorrelationBoundaries)
{
    EXPECT_EQ (WidthScope::correlationColour (-0.001f), ui::colours::compare);
    EXPECT_EQ (WidthScope::correlationColour (0.0f), kSafe);
    EXPECT_EQ (WidthScope::correlationColour (0.2999f), kSafe);
    EXPECT_EQ (WidthScope::correlationText (1.0f), "1.00");
    EXPECT_EQ (WidthScope::correlationText (-1.0f), "-1.00");
    EXPECT_EQ (WidthScope::correlationText (0.005f), "0.01");
}

// Band bars show the input side level after the band and overall width gains.
struct BandCase
{
    float levelDb, bandWidth, overallWidth;
    float shownDb; // after the first paint
};

static std::ostream& operator<< (std::ostream& out, const BandCase& c)
{
    return out << c.levelDb << " dB, band " << c.bandWidth << " %, width " << c.overallWidth << " %";
}

class ScopeBands : public Scope, public testing::WithParamInterface<BandCase>
{
};

TEST_P (ScopeBands, LevelAfterWidthGainAndItsFill)
{
    const auto& c = GetParam();
    readings.bandSideDb[0] = c.levelDb;
    low = c.bandWidth;
    overall = c.overallWidth;

    const auto image = render();
    EXPECT_NEAR (scope->shown().bandDb[0], c.shownDb, 0.05f);

    const auto bar = WidthScope::layoutFor (442.0f, 452.0f).bandBars[0];
    const int x = (int) bar.getCentreX();
    const auto fill = overTrack (kBand.withAlpha ((juce::uint8) 0xd9));
    int top = -1;
    for (int y = (int) bar.getY(); y < (int) bar.getBottom() && top < 0; ++y)
        if (distance (image.getPixelAt (x, y), fill) <= 3)
            top = y;

    const float fraction = juce::jlimit (0.0f, 1.0f, (c.shownDb + 60.0f) / 60.0f);
    if (fraction <= 0.0f)
        EXPECT_EQ (top, -1) << "an empty bar";
    else
        EXPECT_NEAR ((float) top, bar.getY() + (1.0f - fraction) * bar.getHeight(), 1.5f);
}

INSTANTIATE_TEST_SUITE_P (Gains, ScopeBands,
                          testing::Values (BandCase { 0.0f, 0.0f, 100.0f, -80.0f },   // band at 0 %
                                           BandCase { 0.0f, 100.0f, 0.0f, -80.0f },   // overall at 0 %
                                           BandCase { -30.0f, 50.0f, 100.0f, -36.02f },
                                           BandCase { 0.0f, 100.0f, 100.0f, 0.0f },
                                           BandCase { -6.0f, 200.0f, 200.0f, 6.0f }, // held at +6 dB
                                           BandCase { -200.0f, 100.0f, 100.0f, -80.0f }));

TEST_F (Scope, FirstPaintJumpsLaterPaintsEase)
{
    const auto set = [this] (float peak, float width, float correlation, float bandDb)
    {
        ring ([peak] (int i) { return std::pair { i == 500 ? peak : 0.0f, 0.0f }; });
        readings.widthPercent = width;
        readings.correlation = correlation;
        for (auto& v : readings.bandSideDb)
            v = bandDb;
    };

    set (1.0f, 80.0f, -0.5f, -20.0f);
    render();
    auto s = scope->shown();
    EXPECT_FLOAT_EQ (s.scale, 1.0f);
    EXPECT_FLOAT_EQ (s.width, 80.0f);
    EXPECT_FLOAT_EQ (s.correlation, -0.5f);
    EXPECT_NEAR (s.bandDb[2], -20.0f, 1.0e-4f);

    // Each shown value moves a fixed part of the way; the range releases slowly...
    set (0.1f, 40.0f, 0.5f, -40.0f);
    render();
    s = scope->shown();
    EXPECT_NEAR (s.scale, 1.0f - 0.9f * 0.06f, 1.0e-5f);
    EXPECT_NEAR (s.width, 70.0f, 1.0e-4f);
    EXPECT_NEAR (s.correlation, -0.3f, 1.0e-5f);
    EXPECT_NEAR (s.bandDb[1], -26.0f, 1.0e-4f);

    // ...and attacks fast.
    const float before = s.scale;
    set (3.0f, 40.0f, 0.5f, -40.0f);
    render();
    EXPECT_NEAR (scope->shown().scale, before + (3.0f - before) * 0.35f, 1.0e-5f);
}

TEST_F (Scope, RangeIsHeldBetweenItsLimitsOnTheFirstPaint)
{
    render(); // silence
    EXPECT_NEAR (scope->shown().scale, 0.02f, 1.0e-6f);

    ring ([] (int) { return std::pair { 50.0f, -50.0f }; });
    WidthScope other (readings, widths());
    other.setSize (442, 452);
    juce::Image image (juce::Image::ARGB, 442, 452, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    other.paint (g);
    EXPECT_NEAR (other.shown().scale, 4.0f, 1.0e-5f);
}

TEST_F (Scope, GarbageReadingsDoNotStickToTheDisplay)
{
    render();
    readings.correlation = std::numeric_limits<float>::quiet_NaN();
    readings.widthPercent = std::numeric_limits<float>::infinity();
    readings.scopeMid[3] = std::numeric_limits<float>::quiet_NaN();
    render();
    readings.correlation = 0.5f;
    readings.widthPercent = 10.0f;
    render();
    const auto s = scope->shown();
    EXPECT_TRUE (std::isfinite (s.correlation));
    EXPECT_TRUE (std::isfinite (s.width));
    EXPECT_TRUE (std::isfinite (s.scale));
}

TEST_F (Scope, TinySizesCollapseToThePointAndStillPaint)
{
    ring ([] (int i) { return std::pair { std::sin ((float) i), 0.3f }; });
    for (auto [w, h] : { std::pair { 0, 0 }, { 1, 1 }, { 27, 23 }, { 20, 60 }, { 60, 20 }, { 28, 24 } })
    {
        const auto l = WidthScope::layoutFor ((float) w, (float) h);
        EXPECT_EQ (l.plot.getWidth(), 0.0f) << w << " x " << h;
        EXPECT_EQ (l.radius, 0.0f);
        for (const auto& r : { l.content, l.monoStrip, l.monoBar, l.bandColumn, l.bandBars[0], l.bandNames[2],
                               l.readoutCaption, l.readoutNumber })
        {
            EXPECT_GE (r.getWidth(), 0.0f);
            EXPECT_GE (r.getHeight(), 0.0f);
        }
        render (w, h);
    }
    EXPECT_EQ (WidthScope::layoutFor (27.0f, 23.0f).centre, juce::Point<float> (14.0f, 12.0f));
}

namespace
{
// Notes the areas a tick asks to have repainted, as a window's peer collects them.
struct RepaintedAreas : juce::CachedComponentImage
{
    juce::RectangleList<int> areas;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return false; }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}
};

// Pixels of `a` that differ from `b`, leaving out what the renderer itself
// does where a clip's edge cuts a shape: on a pixel at the edge of one of
// `clips`, an antialiased fill cut there comes out up to 2 levels off.
int differingPixels (const juce::Image& a, const juce::Image& b, const std::vector<juce::Rectangle<int>>& clips)
{
    const auto onAnEdge = [&clips] (int x, int y) {
        for (const auto& c : clips)
            if (c.contains (x, y) && ! c.reduced (1).contains (x, y))
                return true;
        return false;
    };
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int off = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                        std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            differing += off > (onAnEdge (x, y) ? 2 : 0);
        }
    return differing;
}

// A scope with several ticks of easing still ahead of it, painted whole after
// its last tick; the audio thread has written new readings since.
struct ScopeBetweenTicks : Scope
{
    const juce::Image blank = canvas::paint (
        442, 452, [] (juce::Graphics&) {}, juce::Colours::black);
    juce::Image full;

    void cloud (int seed, float centreX, float centreY, float spread)
    {
        juce::Random random (seed);
        ring ([&] (int) {
            return std::pair { centreX + spread * (random.nextFloat() - 0.5f),
                               centreY + spread * (random.nextFloat() - 0.5f) };
        });
    }

    void SetUp() override
    {
        Scope::SetUp();
        cloud (1, 0.3f, 0.1f, 0.4f);
        readings.widthPercent = 140.0f;
        readings.correlation = -0.3f;
        readings.bandSideDb[0] = -12.0f;
        readings.bandSideDb[2] = -30.0f;
        render();
        render();

        cloud (2, -0.2f, 0.3f, 0.2f);
        readings.widthPercent = 60.0f;
        readings.correlation = 0.8f;
        readings.bandSideDb[1] = -6.0f;
        scope->repaintWhatChanged();
        full = paintOver (blank);
        moveOn();
    }

    // What the audio thread writes meanwhile: another cloud, other levels.
    void moveOn()
    {
        cloud (3, 0.0f, -0.4f, 0.6f);
        readings.scopeWrite = 517;
        readings.widthPercent = 100.0f;
        readings.correlation = 0.1f;
        readings.bandSideDb[2] = 0.0f;
    }

    juce::Image paintOver (const juce::Image& under, juce::Rectangle<int> clip = { 0, 0, 442, 452 })
    {
        auto image = under.createCopy();
        juce::Graphics g (image);
        if (g.reduceClipRegion (clip))
            scope->paint (g);
        return image;
    }
};

// Where a paint may be clipped to: inside the dot cloud, across its edge, one
// pixel, the plot's edge with a band bar, the bars, the readout, the mono bar,
// the edges, and a menu closing over the middle.
const juce::Rectangle<int> clips[] = { { 150, 195, 8, 8 },    { 60, 120, 120, 60 },  { 157, 202, 1, 1 },
                                       { 290, 90, 40, 40 },   { 300, 20, 142, 380 }, { 20, 28, 60, 20 },
                                       { 200, 405, 242, 40 }, { 0, 0, 442, 4 },      { 0, 448, 442, 4 },
                                       { 0, 0, 3, 452 },      { 439, 0, 3, 452 },    { 100, 100, 250, 250 } };
} // namespace

// A paint draws what the last tick settled on, whatever it is clipped to and
// however often it comes: a window repainting any part of itself between ticks
// looks as one full repaint draws it.
TEST_F (ScopeBetweenTicks, APaintClippedAnywhereDrawsWhatAFullPaintDraws)
{
    for (const auto& clip : clips)
        EXPECT_EQ (differingPixels (paintOver (full, clip), full, { clip }), 0) << "clipped to " << clip.toString();
    EXPECT_EQ (differingPixels (paintOver (blank), full, {}), 0) << "a second full paint";
}

// After a paint clipped to part of the trace, the next tick asks to repaint
// every pixel that changes: where the dots were and where they go.
TEST_F (ScopeBetweenTicks, TheNextTickRepaintsAroundWhatAClippedPaintDrew)
{
    for (const auto& clip : { juce::Rectangle<int> { 150, 195, 8, 8 }, juce::Rectangle<int> { 100, 100, 250, 250 } })
    {
        auto screen = paintOver (full, clip);
        std::vector<juce::Rectangle<int>> painted { clip };
        auto* areas = new RepaintedAreas();
        scope->setCachedComponentImage (areas);
        scope->repaintWhatChanged();
        for (const auto& area : areas->areas)
        {
            screen = paintOver (screen, area);
            painted.push_back (area);
        }
        scope->setCachedComponentImage (nullptr);

        full = paintOver (blank);
        EXPECT_EQ (differingPixels (screen, full, painted), 0) << "after a paint clipped to " << clip.toString();
        cloud (4, 0.4f, 0.4f, 0.1f);
    }
}
