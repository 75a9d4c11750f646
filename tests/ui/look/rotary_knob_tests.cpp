#include "LookCanvas.h"
#include "ui/TandemLook.h"

#include <set>
#include <string>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float startAngle = 1.25f * pi;
constexpr float endAngle = 2.75f * pi;

const juce::Colour accent { 0xffff0000 };
const juce::Colour pointerInk { 0xff1d2024 };

// Draws the rotary knob straight through the look into a black image.
struct RotaryCanvas
{
    RotaryCanvas() { look::installEditorSkin(); }

    juce::Image draw (juce::Rectangle<int> area, float position, bool bipolar = false, bool enabled = true,
                      juce::Colour background = juce::Colours::black)
    {
        slider.setColour (juce::Slider::rotarySliderFillColourId, accent);
        slider.getProperties().set ("bipolar", bipolar);
        slider.setEnabled (enabled);
        return look::paint (
            area.getRight() + 2, area.getBottom() + 2,
            [&] (juce::Graphics& g)
            {
                lookAndFeel.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), position,
                                              startAngle, endAngle, slider);
            },
            background);
    }

    ui::TandemLook lookAndFeel;
    juce::Slider slider;
};

struct Ring
{
    juce::Point<float> centre;
    float radius; // of the dot centres
    int dots;

    explicit Ring (juce::Rectangle<int> area)
        : centre (area.toFloat().getCentre()),
          radius ((float) juce::jmin (area.getWidth(), area.getHeight()) / 2.0f - 4.5f),
          dots (radius + 1.5f > 34.0f ? 21 : 11)
    {
    }

    juce::Point<float> at (float t, float outward = 0.0f) const
    {
        return look::polar (centre, radius + outward, startAngle + t * (endAngle - startAngle));
    }

    float t (int i) const { return (float) i / (float) (dots - 1); }
};

// The lit colour (the accent mixed 55 % toward the lamp) and the unlit ink on black.
const juce::Colour litDot { 0xffff652a };
const juce::Colour unlitDot = juce::Colours::black.overlaidWith (juce::Colour (0xffeef2fa).withAlpha ((juce::uint8) 0x73));

// A dot is judged by the pixel around its centre that best matches each ink, so
// that partial pixel coverage and the knob's shadow over its inner edge do not
// matter; lit and unlit inks lie more than 70 apart.
int bestMatch (const juce::Image& image, juce::Point<float> p, juce::Colour ink)
{
    int best = 255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            best = juce::jmin (best, look::distance (look::pixel (image, p + juce::Point<float> ((float) dx, (float) dy)), ink));
    return best;
}

bool isLit (const juce::Image& image, juce::Point<float> p) { return bestMatch (image, p, litDot) <= 45; }
bool isUnlit (const juce::Image& image, juce::Point<float> p) { return bestMatch (image, p, unlitDot) <= 30; }

std::set<int> litDots (const juce::Image& image, const Ring& ring)
{
    std::set<int> lit;
    for (int i = 0; i < ring.dots; ++i)
    {
        const auto p = ring.at (ring.t (i));
        if (isLit (image, p))
            lit.insert (i);
        else
            EXPECT_TRUE (isUnlit (image, p)) << "dot " << i << " is neither lit nor unlit";
    }
    return lit;
}

// Red light in the outer half of a ring 2 … 4.5 px around a lit dot: its glow
// past the dot itself.
float glowAround (const juce::Image& image, const Ring& ring, int i)
{
    const auto dot = ring.at (ring.t (i));
    float sum = 0;
    for (int y = (int) dot.y - 5; y <= (int) dot.y + 5; ++y)
        for (int x = (int) dot.x - 5; x <= (int) dot.x + 5; ++x)
        {
            const juce::Point<float> p ((float) x + 0.5f, (float) y + 0.5f);
            const float fromDot = p.getDistanceFrom (dot);
            if (fromDot > 2.0f && fromDot < 4.5f && p.getDistanceFrom (ring.centre) > ring.radius)
                sum += (float) image.getPixelAt (x, y).getRed();
        }
    return sum;
}

std::set<int> range (int first, int last)
{
    std::set<int> s;
    for (int i = first; i <= last; ++i)
        s.insert (i);
    return s;
}
} // namespace

// Dots sit where the ring says and nothing (no arc) lies between them.
TEST (RotaryKnob, RingHasElevenOrTwentyOneDotsBySize)
{
    struct Case
    {
        juce::Rectangle<int> area;
        int dots;
    };
    const Case cases[] = {
        { { 0, 0, 70, 70 }, 11 },  { { 0, 0, 80, 80 }, 21 },  { { 0, 0, 74, 74 }, 11 },
        { { 0, 0, 75, 75 }, 21 },  { { 10, 5, 100, 70 }, 11 }, { { 7, 3, 80, 120 }, 21 },
    };

    RotaryCanvas canvas;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString().toStdString());
        const Ring ring (c.area);
        ASSERT_EQ (ring.dots, c.dots);

        for (float position : { 0.0f, 1.0f })
        {
            const auto image = canvas.draw (c.area, position);
            for (int i = 0; i < ring.dots; ++i)
            {
                const auto dot = ring.at (ring.t (i));
                EXPECT_TRUE (position > 0.0f ? isLit (image, dot) : isUnlit (image, dot)) << "dot " << i << " at " << position;
                if (i + 1 < ring.dots)
                {
                    EXPECT_LT (look::distance (look::pixel (image, ring.at ((ring.t (i) + ring.t (i + 1)) / 2.0f)),
                                               juce::Colours::black),
                               32)
                        << "between dots " << i << " and " << i + 1 << " at " << position;
                }
            }
        }
    }
}

// Each row: area size, bipolar, position, the dots expected lit.
TEST (RotaryKnob, LightsDotsFromTheOriginToTheValue)
{
    struct Case
    {
        int size;
        bool bipolar;
        float position;
        std::set<int> lit;
    };
    const Case cases[] = {
        { 80, false, 0.0f, {} },          { 80, false, 0.004f, {} },       { 80, false, 0.01f, { 0 } },
        { 80, false, 0.5f, range (0, 10) }, { 80, false, 1.0f, range (0, 20) }, { 70, false, 0.01f, { 0 } },
        { 70, false, 0.35f, range (0, 3) }, { 70, false, 1.0f, range (0, 10) },
        { 80, true, 0.5f, {} },           { 80, true, 0.503f, {} },        { 80, true, 0.75f, range (10, 15) },
        { 80, true, 0.25f, range (5, 10) }, { 80, true, 0.0f, range (0, 10) }, { 80, true, 1.0f, range (10, 20) },
        { 70, true, 0.75f, range (5, 7) },  { 70, true, 0.51f, { 5 } },
    };

    RotaryCanvas canvas;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.size) + (c.bipolar ? " bipolar at " : " unipolar at ") + std::to_string (c.position));
        const juce::Rectangle<int> area (0, 0, c.size, c.size);
        EXPECT_EQ (litDots (canvas.draw (area, c.position, c.bipolar), Ring (area)), c.lit);
    }
}

// The first, middle and last dots are larger, and so are their glows.
TEST (RotaryKnob, EndAndMiddleDotsAreLarger)
{
    RotaryCanvas canvas;
    for (int size : { 70, 80 })
    {
        SCOPED_TRACE (size);
        const juce::Rectangle<int> area (0, 0, size, size);
        const Ring ring (area);
        const auto image = canvas.draw (area, 1.0f);

        float smallestLarge = 1.0e9f, largestSmall = 0;
        for (int i = 0; i < ring.dots; ++i)
        {
            const float glow = glowAround (image, ring, i);
            if (i == 0 || i == ring.dots / 2 || i == ring.dots - 1)
                smallestLarge = juce::jmin (smallestLarge, glow);
            else
                largestSmall = juce::jmax (largestSmall, glow);
        }
        EXPECT_GT (smallestLarge, 2.0f * largestSmall);
    }
}

TEST (RotaryKnob, DisabledKnobIsUnlitFadedAndHasADimPointer)
{
    RotaryCanvas canvas;
    const juce::Rectangle<int> area (0, 0, 80, 80);
    EXPECT_TRUE (litDots (canvas.draw (area, 1.0f, false, false), Ring (area)).empty());
    EXPECT_TRUE (litDots (canvas.draw (area, 0.0f, true, false), Ring (area)).empty());

    // Knob top, away from the pointer, on a transparent background.
    const auto enabled = canvas.draw (area, 0.5f, false, true, juce::Colours::transparentBlack);
    const auto disabled = canvas.draw (area, 0.5f, false, false, juce::Colours::transparentBlack);
    EXPECT_EQ (enabled.getPixelAt (46, 46).getAlpha(), 255);
    EXPECT_NEAR (disabled.getPixelAt (46, 46).getAlpha(), 153, 2);
}

// At mid travel the pointer stands straight up from the centre of an 81 px area
// (centre 40.5, R 37.5, Rk 23.25), so column 40 lies wholly inside both strokes.
TEST (RotaryKnob, PointerIsTwoStrokesWithAGapOverTheRim)
{
    struct Case
    {
        bool enabled;
        juce::Colour ink;
    };
    const Case cases[] = { { true, pointerInk }, { false, juce::Colour (0xffa69a87) } };

    RotaryCanvas canvas;
    const juce::Rectangle<int> area (0, 0, 81, 81);
    const float cy = 40.5f, rk = 0.62f * 37.5f;
    auto rowAt = [&] (float radiusOverRk) { return (int) std::floor (cy - radiusOverRk * rk); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.enabled ? "enabled" : "disabled");
        const auto image = canvas.draw (area, 0.5f, false, c.enabled);
        for (float r : { 0.3f, 0.5f, 0.8f, 1.1f, 1.18f })
            EXPECT_LE (look::distance (image.getPixelAt (40, rowAt (r)), c.ink), 3) << "radius " << r << " Rk";

        // Where the pointer must not reach, the knob looks as it does with the
        // pointer turned away to the start of the travel.
        const auto turnedAway = canvas.draw (area, 0.0f, false, c.enabled);
        for (float r : { 0.08f, 0.95f, 1.34f })
            EXPECT_EQ (image.getPixelAt (40, rowAt (r)), turnedAway.getPixelAt (40, rowAt (r))) << "radius " << r << " Rk";
        for (int x : { 38, 42 })
            EXPECT_EQ (image.getPixelAt (x, rowAt (0.5f)), turnedAway.getPixelAt (x, rowAt (0.5f))) << "column " << x;

        const auto p = look::polar ({ 40.5f, 40.5f }, 0.5f * rk, startAngle);
        EXPECT_LE (look::distance (look::pixel (turnedAway, p), c.ink), 40) << "pointer at the start of the travel";
    }
}

// The knob art fills a square of 3.2 Rk about the centre: its opaque edge on the
// centre row lands where the art's own opaque edge maps to.
TEST (RotaryKnob, KnobArtIsScaledToTheRing)
{
    const auto art = art::load (art::rackKnob);
    ASSERT_TRUE (art.isValid());
    const int artRow = art.getHeight() / 2;
    int artEdge = 0;
    while (artEdge < art.getWidth() && art.getPixelAt (artEdge, artRow).getAlpha() < 250)
        ++artEdge;

    RotaryCanvas canvas;
    for (const auto& area : { juce::Rectangle<int> (0, 0, 80, 80), juce::Rectangle<int> (6, 4, 70, 100) })
    {
        SCOPED_TRACE (area.toString().toStdString());
        const auto image = canvas.draw (area, 0.5f, false, true, juce::Colours::transparentBlack);
        const auto centre = area.toFloat().getCentre();
        const float side = 3.2f * 0.62f * ((float) juce::jmin (area.getWidth(), area.getHeight()) / 2.0f - 3.0f);
        const float expectedLeft = centre.x - side / 2.0f + (float) artEdge * side / (float) art.getWidth();
        const float expectedRight = 2.0f * centre.x - expectedLeft;

        const int row = (int) centre.y;
        int left = 0, right = image.getWidth() - 1;
        while (left < image.getWidth() && image.getPixelAt (left, row).getAlpha() < 250)
            ++left;
        while (right > 0 && image.getPixelAt (right, row).getAlpha() < 250)
            --right;

        EXPECT_NEAR ((float) left, expectedLeft, 1.0f);
        EXPECT_NEAR ((float) right + 1.0f, expectedRight, 1.0f);
    }
}
