#include "LookCanvas.h"
#include "ui/TandemLook.h"

#include <string>

namespace
{
const juce::Colour tick { 0xffff6b5b };
// The tick mixed 55 % toward the lamp colour.
const juce::Colour lampColour { 0xffff9553 };

struct LampCanvas
{
    LampCanvas() { look::installEditorSkin(); }

    juce::Image draw (int width, int height, bool on, bool highlighted = false, bool down = false,
                      const juce::String& text = {})
    {
        juce::ToggleButton button (text);
        button.setColour (juce::ToggleButton::tickColourId, tick);
        button.setSize (width, height);
        button.setToggleState (on, juce::dontSendNotification);
        button.setEnabled (enabled);
        return look::paint (width + 2 * margin, height + 2 * margin,
                            [&] (juce::Graphics& g)
                            {
                                g.setOrigin (margin, margin);
                                lookAndFeel.drawToggleButton (g, button, highlighted, down);
                            },
                            juce::Colours::black);
    }

    ui::TandemLook lookAndFeel;
    bool enabled = true;
    // Room around the button, so that a halo larger than the button shows whole.
    int margin = 0;
};

struct Lamp
{
    int height;
    float x, y, diameter;
    float side() const { return diameter / 0.468f; }
};

// Button height, lamp centre and lamp diameter; the short button has both limits in play.
const Lamp lamps[] = { { 28, 15.3f, 14.0f, 9.36f }, { 40, 21.9f, 20.0f, 11.0f }, { 16, 13.0f, 8.0f, 7.0f } };
constexpr int buttonWidth = 120;

// How much of the lamp colour lies over what the unlit button shows, from its red
// channel: the lamp colour and the specular spot are both full red, so the spot
// leaves this map round.
juce::Image lightMap (const juce::Image& on, const juce::Image& off)
{
    juce::Image map (juce::Image::SingleChannel, on.getWidth(), on.getHeight(), true, juce::SoftwareImageType());
    for (int y = 0; y < on.getHeight(); ++y)
        for (int x = 0; x < on.getWidth(); ++x)
        {
            const int below = off.getPixelAt (x, y).getRed();
            const int above = on.getPixelAt (x, y).getRed();
            const float alpha = below >= 250 ? 0.0f : (float) (above - below) / (float) (255 - below);
            map.setPixelAt (x, y, juce::Colour::greyLevel (0.0f).withAlpha (juce::jlimit (0.0f, 1.0f, alpha)));
        }
    return map;
}

struct Moments
{
    float x = 0, y = 0, spread = 0;
};

Moments momentsOf (const juce::Image& map)
{
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < map.getHeight(); ++y)
        for (int x = 0; x < map.getWidth(); ++x)
        {
            const double w = map.getPixelAt (x, y).getFloatAlpha();
            sum += w;
            sx += w * (x + 0.5);
            sy += w * (y + 0.5);
        }
    Moments m { (float) (sx / sum), (float) (sy / sum), 0 };
    double sr = 0;
    for (int y = 0; y < map.getHeight(); ++y)
        for (int x = 0; x < map.getWidth(); ++x)
            sr += map.getPixelAt (x, y).getFloatAlpha() * (juce::square (x + 0.5 - m.x) + juce::square (y + 0.5 - m.y));
    m.spread = (float) std::sqrt (sr / sum);
    return m;
}
} // namespace

// The light of a lit lamp is centred on the lamp and scales with the lamp's
// diameter; the pressed unlit button serves as the reference (same cap).
TEST (LampButton, LitLampSitsAtItsCentreAndScalesWithItsDiameter)
{
    LampCanvas canvas;
    canvas.margin = 24;
    const float m = 24.0f;
    float spreadPerSide = 0;
    for (const auto& lamp : lamps)
    {
        SCOPED_TRACE (lamp.height);
        const auto on = canvas.draw (buttonWidth, lamp.height, true);
        const auto off = canvas.draw (buttonWidth, lamp.height, false, false, true);
        const juce::Point<float> centre { m + lamp.x, m + lamp.y };

        const auto light = momentsOf (lightMap (on, off));
        EXPECT_NEAR (light.x, centre.x, 0.25f);
        EXPECT_NEAR (light.y, centre.y, 0.25f);

        // Same shape of light at every size: its spread is a fixed part of the lamp art's side.
        if (juce::exactlyEqual (spreadPerSide, 0.0f))
            spreadPerSide = light.spread / lamp.side();
        else
            EXPECT_NEAR (light.spread / lamp.side(), spreadPerSide, 0.03f * spreadPerSide);

        // Near the centre the lens shows the lamp colour (the tick mixed toward the
        // lamp), at most darkened by the glass beneath; the spot is up and left.
        for (auto offset : { juce::Point<float> (0.15f, 0.15f), juce::Point<float> (0.2f, 0.0f), juce::Point<float> (0.0f, 0.2f) })
        {
            const auto c = look::pixel (on, centre + offset * lamp.diameter);
            EXPECT_GT (c.getRed(), 150) << c.toDisplayString (true);
            EXPECT_NEAR ((float) c.getGreen() / (float) c.getRed(), (float) lampColour.getGreen() / 255.0f, 0.04f) << c.toDisplayString (true);
            EXPECT_NEAR ((float) c.getBlue() / (float) c.getRed(), (float) lampColour.getBlue() / 255.0f, 0.04f) << c.toDisplayString (true);
        }

        // The halo reaches past the lens but not past its own square, 1.7 times the lens art.
        const int row = (int) centre.y;
        const int inside = (int) (centre.x + 0.6f * lamp.side());
        EXPECT_NE (on.getPixelAt (inside, row), off.getPixelAt (inside, row));
        const int beyond = (int) std::ceil (centre.x + 0.85f * lamp.side());
        for (int x = beyond; x < beyond + 4; ++x)
            EXPECT_EQ (on.getPixelAt (x, row), off.getPixelAt (x, row)) << "column " << x;
    }
}

// The unlit lens art is stretched to lamp.side() about the lamp centre: its rim,
// found on the art's middle row, lands where that square maps it.
TEST (LampButton, UnlitLensArtIsCentredOnTheLamp)
{
    const auto art = art::load (art::lampOff);
    ASSERT_TRUE (art.isValid());
    const int artRow = art.getHeight() / 2;
    int artRim = 0;
    while (artRim < art.getWidth() && art.getPixelAt (artRim, artRow).getAlpha() < 250)
        ++artRim;

    LampCanvas canvas;
    for (const auto& lamp : lamps)
    {
        SCOPED_TRACE (lamp.height);
        const auto off = canvas.draw (buttonWidth, lamp.height, false);
        const float left = lamp.x - lamp.side() / 2.0f + (float) artRim * lamp.side() / (float) art.getWidth();

        // The rim is the brightest thing on the unlit cap.
        const int row = (int) lamp.y;
        int first = 0;
        while (first < buttonWidth && off.getPixelAt (first, row).getBrightness() < 0.3f)
            ++first;
        int last = (int) (2.0f * lamp.x) + 2;
        while (last > 0 && off.getPixelAt (last, row).getBrightness() < 0.3f)
            --last;

        EXPECT_NEAR ((float) first, left, 1.0f);
        EXPECT_NEAR ((float) first + (float) last + 1.0f, 2.0f * lamp.x, 1.0f);
    }
}

// Each row: on, highlighted, down, and which cap and hover the button shows.
TEST (LampButton, CapAndHoverFollowTheState)
{
    LampCanvas canvas;
    const auto upCap = canvas.draw (buttonWidth, 28, false);
    const auto downCap = canvas.draw (buttonWidth, 28, false, false, true);
    const juce::Point<int> capPixel { buttonWidth - 8, 7 };
    ASSERT_NE (upCap.getPixelAt (capPixel.x, capPixel.y), downCap.getPixelAt (capPixel.x, capPixel.y));

    struct Case
    {
        bool on, highlighted, down, downCapShown, hover;
    };
    const Case cases[] = {
        { false, false, false, false, false }, { false, true, false, false, true }, { false, false, true, true, false },
        { false, true, true, true, true },     { true, false, false, true, false },  { true, true, false, true, false },
        { true, true, true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.on ? "on" : "off") + (c.highlighted ? " highlighted" : "") + (c.down ? " down" : ""));
        const auto image = canvas.draw (buttonWidth, 28, c.on, c.highlighted, c.down);
        const auto& cap = c.downCapShown ? downCap : upCap;
        const auto actual = image.getPixelAt (capPixel.x, capPixel.y);
        const auto plain = cap.getPixelAt (capPixel.x, capPixel.y);

        if (c.hover)
        {
            EXPECT_LE (look::distance (actual, plain.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x0a))), 1)
                << actual.toDisplayString (true) << " over " << plain.toDisplayString (true);
            EXPECT_GE (look::distance (actual, plain), 6);
        }
        else
            EXPECT_EQ (actual, plain);

        // The hover stays 1.5 px inside the button's inset bounds.
        EXPECT_EQ (image.getPixelAt (1, 14), cap.getPixelAt (1, 14));
        EXPECT_EQ (image.getPixelAt (buttonWidth - 2, 14), cap.getPixelAt (buttonWidth - 2, 14));
    }
}

TEST (LampButton, EnabledStateChangesNothing)
{
    LampCanvas canvas;
    for (bool on : { false, true })
    {
        const auto enabled = canvas.draw (buttonWidth, 28, on, true, false, "Compare");
        canvas.enabled = false;
        const auto disabled = canvas.draw (buttonWidth, 28, on, true, false, "Compare");
        canvas.enabled = true;
        EXPECT_TRUE (look::samePixels (enabled, disabled)) << (on ? "on" : "off");
    }
}

// The caption is upper-cased and centred between the lamp and the right edge,
// bright when on and dim when off.
TEST (LampButton, CaptionIsEngravedUpperCaseRightOfTheLamp)
{
    struct Case
    {
        bool on;
        juce::Colour ink;
    };
    const Case cases[] = { { true, juce::Colour (0xffeee2c9) }, { false, juce::Colour (0xffa69a87) } };

    LampCanvas canvas;
    for (const auto& lamp : lamps)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::to_string (lamp.height) + (c.on ? " on" : " off"));
            const auto bare = canvas.draw (buttonWidth, lamp.height, c.on);
            const auto lower = canvas.draw (buttonWidth, lamp.height, c.on, false, false, "gain");
            const auto upper = canvas.draw (buttonWidth, lamp.height, c.on, false, false, "GAIN");
            EXPECT_TRUE (look::samePixels (lower, upper));

            const float areaLeft = lamp.x + lamp.diameter / 2.0f + 4.0f;
            const float areaRight = (float) buttonWidth - 1.0f - 6.0f;
            int first = buttonWidth, last = -1;
            juce::Colour brightest = juce::Colours::black;
            for (int y = 0; y < lamp.height; ++y)
                for (int x = 0; x < buttonWidth; ++x)
                {
                    const auto ink = upper.getPixelAt (x, y);
                    if (look::distance (ink, bare.getPixelAt (x, y)) < 40)
                        continue;
                    first = juce::jmin (first, x);
                    last = juce::jmax (last, x);
                    if (ink.getBrightness() > brightest.getBrightness())
                        brightest = ink;
                }

            ASSERT_GE (last, first);
            EXPECT_GE ((float) first, areaLeft);
            EXPECT_NEAR (((float) first + (float) last + 1.0f) / 2.0f, (areaLeft + areaRight) / 2.0f, 1.5f);
            EXPECT_LE (look::distance (brightest, c.ink), 16) << brightest.toDisplayString (true);
        }
}

// A caption too long for its area is cut, not squeezed: its letters keep their
// height and the text ends inside the area.
TEST (LampButton, LongCaptionIsCutAtTheAreaEdge)
{
    LampCanvas canvas;
    const int width = 90;
    const auto bare = canvas.draw (width, 28, true);
    const auto image = canvas.draw (width, 28, true, false, false, "stereo width compare switch");
    const auto shortOne = canvas.draw (width, 28, true, false, false, "st");

    auto inkRows = [&] (const juce::Image& img, int& top, int& bottom, int& right)
    {
        top = 28, bottom = -1, right = -1;
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < width; ++x)
                if (look::distance (img.getPixelAt (x, y), bare.getPixelAt (x, y)) >= 40)
                {
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                    right = juce::jmax (right, x);
                }
    };

    int top, bottom, right, shortTop, shortBottom, shortRight;
    inkRows (image, top, bottom, right);
    inkRows (shortOne, shortTop, shortBottom, shortRight);
    EXPECT_EQ (top, shortTop);
    EXPECT_EQ (bottom, shortBottom);
    EXPECT_LE (right, width - 1 - 6);
}
