#include "KitCanvas.h"
#include "ZovraArt.h"

namespace
{
bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// Vertical stripes (or horizontal ones): red in the first B source pixels,
// green in the middle, blue in the last B, so each drawn cell shows its colour.
juce::Image stripes (int width, int height, int border, bool vertical)
{
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int p = vertical ? x : y;
            const int size = vertical ? width : height;
            image.setPixelAt (x, y, p < border ? juce::Colours::red : p >= size - border ? juce::Colours::blue
                                                                                         : juce::Colours::lime);
        }
    return image;
}

// Counts the run of pixels along a line that are mostly of one primary colour.
int countDominant (const juce::Image& image, bool alongX, int fixed, int from, int to, int channel)
{
    int count = 0;
    for (int p = from; p < to; ++p)
    {
        const auto c = alongX ? image.getPixelAt (p, fixed) : image.getPixelAt (fixed, p);
        const int rgb[] = { c.getRed(), c.getGreen(), c.getBlue() };
        count += rgb[channel] > 180 && rgb[(channel + 1) % 3] < 80 && rgb[(channel + 2) % 3] < 80;
    }
    return count;
}
} // namespace

// Every row of the kit's table is embedded and nothing else is; each decodes
// at its row's size and channels, and a nine-slice border fits inside it.
TEST (SkinImages, EmbeddedImagesDecodeWithTheirSizesAndChannels)
{
    EXPECT_EQ (std::size (art::skinImages), (size_t) ZovraArt::namedResourceListSize);
    for (const auto* row : art::skinImages)
    {
        const auto image = art::load (*row);
        ASSERT_TRUE (image.isValid()) << row->file;
        EXPECT_EQ (image.getWidth(), row->width) << row->file;
        EXPECT_EQ (image.getHeight(), row->height) << row->file;
        EXPECT_EQ (image.hasAlphaChannel(), row->alpha) << row->file;
        EXPECT_LT (2 * row->border, std::min (row->width, row->height)) << row->file;
        // The cache hands out the same decoded pixels on every call.
        EXPECT_EQ (art::load (*row), image) << row->file;
    }
    EXPECT_FALSE (art::load ("not a png", 9).isValid());
    EXPECT_FALSE (art::load (art::SkinImage { "missing.png", 8, 8, true }).isValid());
}

// The 200 x 64 cap on a 100 x 30 button: 11-pixel borders on every side.
TEST (NineSlice, BorderCellsShowHalfTheSourceBorder)
{
    const juce::Rectangle<float> destination (10.0f, 10.0f, 100.0f, 30.0f);
    const auto across = kit::paint (120, 50, [&] (juce::Graphics& g) {
        art::nine (g, stripes (200, 64, 22, true), destination, 22);
    });
    const auto down = kit::paint (120, 50, [&] (juce::Graphics& g) {
        art::nine (g, stripes (200, 64, 22, false), destination, 22);
    });

    for (int row : { 11, 25, 38 })
    {
        EXPECT_EQ (countDominant (across, true, row, 0, 120, 0), 11);
        EXPECT_EQ (countDominant (across, true, row, 0, 120, 1), 78);
        EXPECT_EQ (countDominant (across, true, row, 0, 120, 2), 11);
    }
    for (int column : { 12, 60, 108 })
    {
        EXPECT_EQ (countDominant (down, false, column, 0, 50, 0), 11);
        EXPECT_EQ (countDominant (down, false, column, 0, 50, 1), 8);
        EXPECT_EQ (countDominant (down, false, column, 0, 50, 2), 11);
    }
    EXPECT_FALSE (kit::anyInk (across, { 0, 0, 120, 10 }, 0));
    EXPECT_FALSE (kit::anyInk (across, { 110, 0, 10, 50 }, 0));
    EXPECT_FALSE (kit::anyInk (across, { 0, 40, 120, 10 }, 0));
}

// Drawn at half its size, the framed image comes out as the whole image halved:
// only the 0.75-pixel overlaps differ, which a smooth image barely shows.
TEST (NineSlice, HalfSizeDestinationReproducesTheImage)
{
    juce::Image smooth (juce::Image::ARGB, 200, 64, false, juce::SoftwareImageType());
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 200; ++x)
            smooth.setPixelAt (x, y, juce::Colour ((juce::uint8) x, (juce::uint8) (y * 4), (juce::uint8) 128));

    const auto sliced = kit::paint (100, 32, [&] (juce::Graphics& g) {
        art::nine (g, smooth, { 0.0f, 0.0f, 100.0f, 32.0f }, 22);
    });
    const auto halved = kit::paint (100, 32, [&] (juce::Graphics& g) {
        g.drawImageTransformed (smooth, juce::AffineTransform::scale (0.5f));
    });
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_TRUE (near (sliced.getPixelAt (x, y), halved.getPixelAt (x, y), 6)) << x << "," << y;
}

// Narrower than the border: the middle column is dropped and the two border
// columns overlap, keeping their full size.
TEST (NineSlice, DestinationSmallerThanTheBorderOverlapsTheBorders)
{
    const auto image = kit::paint (40, 50, [&] (juce::Graphics& g) {
        art::nine (g, stripes (200, 64, 22, true), { 10.0f, 10.0f, 16.0f, 30.0f }, 22);
    });
    EXPECT_EQ (countDominant (image, true, 25, 0, 40, 1), 0);
    EXPECT_EQ (countDominant (image, true, 25, 0, 40, 0), 5);  // 10 .. 15, then covered by the right border
    EXPECT_EQ (countDominant (image, true, 25, 0, 40, 2), 11); // 15 .. 26
    EXPECT_FALSE (kit::anyInk (image, { 26, 0, 14, 50 }, 0));

    const auto invalid = kit::paint (40, 50, [&] (juce::Graphics& g) {
        art::nine (g, juce::Image(), { 0.0f, 0.0f, 40.0f, 50.0f }, 22);
    });
    EXPECT_FALSE (kit::anyInk (invalid, { 0, 0, 40, 50 }, 0));
}

// An 8 x 8 texture whose top-left 2 x 2 source pixels are red: at half size the
// red pixel marks each pattern corner, which must fall on origin + 4k.
TEST (Tile, PatternCornersFallOnTheOriginAndTheAreaIsFilled)
{
    juce::Image texture (juce::Image::RGB, 8, 8, true, juce::SoftwareImageType());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texture.setPixelAt (x, y, x < 2 && y < 2 ? juce::Colours::red : juce::Colours::black);

    const auto image = kit::paint (40, 30, [&] (juce::Graphics& g) {
        art::tile (g, texture, { 5.0f, 5.0f, 30.0f, 20.0f }, { -137.0f, -61.0f });
    });
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 35; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            ASSERT_EQ (c.getAlpha(), 255) << x << "," << y;
            const bool corner = (x + 137) % 4 == 0 && (y + 61) % 4 == 0;
            ASSERT_EQ (c.getRed() > 128, corner) << x << "," << y;
        }
    EXPECT_FALSE (kit::anyInk (image, { 0, 0, 40, 5 }, 0));
}
