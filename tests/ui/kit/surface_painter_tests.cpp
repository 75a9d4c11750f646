#include "KitCanvas.h"

namespace
{
// The inside of a rack slot, above its screw: near black.
bool slotAt (const juce::Image& image, float x, float y)
{
    const auto c = image.getPixelAt ((int) x, (int) (y - 9.0f));
    return c.getRed() < 10 && c.getGreen() < 10 && c.getBlue() < 10;
}

juce::Image rack (int width, int height)
{
    kit::installEditorSkin();
    return kit::paint (width, height, [&] (juce::Graphics& g) { ui::paintRack (g, { 0, 0, width, height }); });
}

juce::Image section (int width, const juce::String& title, const juce::String& subtitle)
{
    kit::installEditorSkin();
    return kit::paint (width + 10, 60, [&] (juce::Graphics& g) {
        ui::paintSection (g, { 0, 0, width, 60 }, title, subtitle, juce::Colour (0xff7fb8ff));
    });
}

// The heading row of a section, between the accent tab and the right rim.
juce::Rectangle<int> headingRow (int sectionWidth)
{
    return { 26, 12, sectionWidth - 34, 24 };
}

// Extra kerning also follows the last letter, so ink ends that much before
// the measured width.
float inkEnd (float left, const juce::String& text, float kerning, float height)
{
    return left + ui::textWidth (text, ui::engraved (height, true, kerning)) - kerning * height;
}
} // namespace

TEST (Rack, SlotsSitInTheCornersAndAtMidHeightOnTallPanels)
{
    const auto normal = rack (1252, 600);
    for (auto [x, y] : { std::pair { 18.0f, 30.0f }, { 18.0f, 570.0f }, { 1234.0f, 30.0f }, { 1234.0f, 570.0f } })
        EXPECT_TRUE (slotAt (normal, x, y)) << x << "," << y;
    EXPECT_FALSE (slotAt (normal, 18.0f, 300.0f));
    EXPECT_FALSE (slotAt (normal, 60.0f, 30.0f));

    for (auto [height, third] : { std::pair { 640, false }, { 641, true }, { 700, true } })
    {
        const auto tall = rack (300, height);
        EXPECT_EQ (slotAt (tall, 18.0f, (float) height / 2.0f), third) << height;
        EXPECT_EQ (slotAt (tall, 282.0f, (float) height / 2.0f), third) << height;
        EXPECT_TRUE (slotAt (tall, 282.0f, (float) height - 30.0f));
    }
    // Plate texture and shading cover everything; nothing is left transparent.
    EXPECT_FALSE (kit::anyInk (normal, { 0, 0, 1252, 600 }, 255));
    for (auto [x, y] : { std::pair { 0, 0 }, { 600, 300 }, { 1251, 599 } })
        EXPECT_EQ (normal.getPixelAt (x, y).getAlpha(), 255);
}

namespace
{
// A context scaled as on a display of that pixel density, as the window's
// peer or a snapshot sets it up.
juce::Image paintAt (float scale, int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    kit::installEditorSkin();
    const auto scaled = [&] (juce::Graphics& g)
    {
        g.addTransform (juce::AffineTransform::scale (scale));
        draw (g);
    };
    return kit::paint (juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), scaled);
}

// The rack's light wash, over whatever texture is already there.
void wash (juce::Graphics& g, int width, int height)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x0d), 0.0f, 0.0f,
                                             juce::Colours::black.withAlpha ((juce::uint8) 0x4c), 0.3f * (float) width,
                                             (float) height, false));
    g.fillRect (0, 0, width, height);
}

// The rack as the tests below paint it.
void rack600x300 (juce::Graphics& g) { ui::paintRack (g, { 0, 0, 600, 300 }); }

// Compares every few pixels between the rack slot columns; the sum of the
// three channel differences stays within rounding.
void expectSamePlate (const juce::Image& painted, const juce::Image& expected, float scale, const juce::String& label)
{
    const auto from = juce::roundToInt (40.0f * scale), to = painted.getWidth() - from;
    for (int y = 10; y < painted.getHeight() - 10; y += 7)
        for (int x = from; x < to; x += 5)
        {
            const auto a = painted.getPixelAt (x, y), b = expected.getPixelAt (x, y);
            ASSERT_LE (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                           + std::abs (a.getBlue() - b.getBlue()),
                       3)
                << label << " at " << x << "," << y;
        }
}
} // namespace

// Under the wash, the texture is the plate tiled at half size from (-137, -61),
// at every pixel density the window may be drawn at.
TEST (Rack, PlateTextureIsTheTiledPlateAtEveryScale)
{
    const auto plate = art::load (art::rackPlate);
    const auto tiledPlate = [&] (juce::Graphics& g)
    {
        art::tile (g, plate, { 0.0f, 0.0f, 600.0f, 300.0f }, { -137.0f, -61.0f });
        wash (g, 600, 300);
    };
    for (const auto scale : { 1.0f, 2.0f, 1.5f, 1.0f, 2.0f }) // repeats use what earlier paints cached
    {
        const auto painted = paintAt (scale, 600, 300, rack600x300);
        const auto tiled = paintAt (scale, 600, 300, tiledPlate);
        expectSamePlate (painted, tiled, scale, "scale " + juce::String (scale));
    }
}

// At 2x every physical pixel is one pixel of the art, none resampled: the
// texture is as sharp as the art is.
TEST (Rack, PlateAtTwiceTheDensityShowsEveryArtPixel)
{
    const auto plate = art::load (art::rackPlate);
    ASSERT_TRUE (plate.isValid());

    auto expected = juce::Image (juce::Image::ARGB, 1200, 600, true, juce::SoftwareImageType());
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            expected.setPixelAt (x, y,
                                 plate.getPixelAt ((x + 2 * 137) % plate.getWidth(), (y + 2 * 61) % plate.getHeight()));
    {
        juce::Graphics g (expected);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        wash (g, 600, 300);
    }

    const auto painted = paintAt (2.0f, 600, 300, rack600x300);
    expectSamePlate (painted, expected, 2.0f, "scale 2");
}

// Each slot shows a screw head 6 px across, a faint glint in the dark slot:
// counted along the row through the screw's centre, 2 px below the slot's.
TEST (Rack, ScrewsShowSixPixelsAcrossInTheirSlots)
{
    const auto rack = [] (juce::Graphics& g) { ui::paintRack (g, { 0, 0, 300, 200 }); };
    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto image = paintAt (scale, 300, 200, rack);
        for (const auto slot : { juce::Point<float> { 18.0f, 30.0f }, { 282.0f, 170.0f } })
        {
            const auto y = juce::roundToInt ((slot.y + 2.0f) * scale);
            int lit = 0;
            for (auto x = juce::roundToInt ((slot.x - 6.5f) * scale); x < juce::roundToInt ((slot.x + 6.5f) * scale);
                 ++x)
            {
                const auto c = image.getPixelAt (x, y);
                lit += c.getRed() + c.getGreen() + c.getBlue() > 0x06 + 0x06 + 0x07 + 6;
            }
            EXPECT_NEAR ((float) lit, 6.0f * scale, scale)
                << "scale " << scale << ", slot at " << slot.x << "," << slot.y;
        }
    }
}

TEST (Header, BoxesCollapseAtNarrowWindows)
{
    kit::installEditorSkin();
    for (auto [headerWidth, drawn] : { std::pair { 100, false }, { 132, false }, { 1252, true } })
    {
        const int width = headerWidth; // a structured binding cannot be captured in C++17
        const auto image = kit::paint (1300, 70, [&] (juce::Graphics& g) {
            ui::paintHeader (g, { 0, 0, width, 70 }, "Width", "stereo imager");
        });
        EXPECT_EQ (kit::anyInk (image, { 0, 0, 1300, 70 }, 0), drawn) << width;
    }

    // Brand word, then the product name 14 px after it, then the tagline row.
    const auto image = kit::paint (600, 70, [&] (juce::Graphics& g) {
        ui::paintHeader (g, { 0, 0, 600, 70 }, "Width", "stereo imager");
    });
    const auto brandEnd = 66.0f + ui::textWidth ("ZOVRA", ui::engraved (28.0f, true, 0.14f));
    EXPECT_TRUE (kit::anyInk (image, { 66, 10, 20, 33 }));
    EXPECT_FALSE (kit::anyInk (image, { (int) brandEnd + 2, 10, 10, 33 }));
    EXPECT_TRUE (kit::anyInk (image, { (int) brandEnd + 14, 10, 30, 31 }));
    EXPECT_TRUE (kit::anyInk (image, { 66, 46, 100, 15 }));
    EXPECT_FALSE (kit::anyInk (image, { 0, 0, 65, 70 }, 0));
}

TEST (Section, LongTitlesTightenTheirLetterSpacing)
{
    kit::installEditorSkin();
    const juce::String title ("mono safe");
    const auto wide = ui::textWidth ("MONO SAFE", ui::engraved (14.0f, true, 0.3f));
    const auto tight = ui::textWidth ("MONO SAFE", ui::engraved (14.0f, true, 0.08f));
    ASSERT_GT (wide - tight, 6.0f);

    // Heading room G - 14 = w - 50: between the two widths the tight spacing is used.
    const auto between = (int) std::ceil (50.0f + (wide + tight) / 2.0f);
    struct Case { int width; float kerning; };
    for (auto c : { Case { between + 40, 0.3f }, Case { between, 0.08f } })
    {
        const auto image = section (c.width, title, {});
        EXPECT_NEAR ((float) kit::rightmostInk (image, headingRow (c.width)), inkEnd (30.0f, "MONO SAFE", c.kerning, 14.0f),
                     2.0f)
            << c.width;
    }
}

TEST (Section, SubtitleIsShownWholeOrNotAtAll)
{
    const auto titleEnd = 30.0f + ui::textWidth ("IMAGE", ui::engraved (14.0f, true, 0.3f));
    const auto subtitleWidth = ui::textWidth ("MID / SIDE", ui::engraved (9.0f, true, 0.22f));
    const auto fits = (int) std::ceil (titleEnd + 12.0f + subtitleWidth + 12.0f + 36.0f - 30.0f);

    const auto shown = section (fits, "image", "mid / side");
    EXPECT_TRUE (kit::anyInk (shown, { (int) titleEnd + 12, 12, (int) subtitleWidth, 24 }));

    const auto omitted = section (fits - 2, "image", "mid / side");
    EXPECT_NEAR ((float) kit::rightmostInk (omitted, headingRow (fits - 2)), inkEnd (30.0f, "IMAGE", 0.3f, 14.0f), 2.0f);

    // No title: rims only, even with a subtitle.
    const auto untitled = section (300, {}, "mid / side");
    EXPECT_FALSE (kit::anyInk (untitled, { 3, 3, 290, 50 }, 0));
    EXPECT_TRUE (kit::anyInk (untitled, { 0, 0, 300, 3 }, 0));
}

TEST (Section, NarrowAreasKeepTheirRims)
{
    for (int width : { 0, 1, 20, 35 })
    {
        const auto image = section (width, "master", "out");
        if (width > 2)
        {
            EXPECT_TRUE (kit::anyInk (image, { 0, 0, width, 2 }, 0));
        }
        // The accent tab keeps its place at x + 18 .. 22; the heading box is empty.
        const int right = std::max (width, 22) + 1;
        EXPECT_FALSE (kit::anyInk (image, { right, 0, 8, 60 }, 0)) << width;
    }
}

TEST (Screen, GlassIsDarkAndTintedWithTheBezelOutside)
{
    kit::installEditorSkin();
    const auto image = kit::paint (220, 120, [&] (juce::Graphics& g) {
        g.setOrigin (10, 10);
        ui::paintScreen (g, { 0, 0, 200, 100 });
    });
    const auto mid = image.getPixelAt (110, 60);
    EXPECT_EQ (mid.getAlpha(), 255);
    EXPECT_LT (mid.getRed() + mid.getGreen() + mid.getBlue(), 40);
    EXPECT_GT (mid.getBlue(), mid.getRed() - 4);
    EXPECT_EQ (image.getPixelAt (8, 60), juce::Colour (0xff050605));          // bezel, 2 px outside
    EXPECT_LT (image.getPixelAt (110, 11).getBrightness(), mid.getBrightness() + 0.01f); // shaded top
    EXPECT_FALSE (kit::anyInk (image, { 0, 0, 220, 6 }, 0));
}
