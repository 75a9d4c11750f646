/*
 * Paints the level meter off screen at fixed widths and levels and compares single pixels with the
 * colours expected there. drawMeter() supplies the images, while scaleOf() and segmentCentre()
 * restate the expected colours and positions apart from the component, so a change to the meter's
 * scale or geometry has to be repeated in them.
 */
#include "LookCanvas.h"
#include "ui/LevelMeter.h"

#include <limits>
#include <string>
#include <vector>

namespace
{
const juce::Colour trough { 0xff070707 };

struct Segment
{
    // The unlit colours have an alpha of 0x8c, about 55 %, so they must be laid over the trough
    // before a painted pixel can be compared with them.
    juce::Colour lit, unlit;
};
const Segment green { juce::Colour (0xff9be06a), juce::Colour (0x8c26381a) };
const Segment amber { juce::Colour (0xffffb84d), juce::Colour (0x8c3f2e13) };
const Segment red { juce::Colour (0xffff4b3a), juce::Colour (0x8c3f120e) };

// Meters 20 px high: the bar is 9 px, segments span rows 6.5 … 13.5.
constexpr int meterHeight = 20;
constexpr int row = 10;

juce::Image drawMeter (int width, float levelDb, const juce::String& caption = {})
{
    look::installEditorSkin();
    ui::LevelMeter meter (caption);
    meter.setSize (width, meterHeight);
    meter.levelDb = levelDb;
    return look::paintComponent (meter);
}

// Scale colours per segment for the two meter widths the editor uses.
std::vector<const Segment*> scaleOf (int width)
{
    std::vector<const Segment*> scale;
    if (width == 108)
    {
        scale.assign (11, &green);
        scale.push_back (&amber);
        scale.push_back (&red);
    }
    else
    {
        // Any width other than 108 ends up here, which suits 60; the 200 px case states its own
        // count of 28.
        scale.assign (7, &green);
        scale.push_back (&red);
    }
    return scale;
}

float segmentCentre (int width, int index)
{
    // The caption takes the first 28 px and the segments share the rest evenly. At width 108 that
    // is 80 px for 13 segments, so segment 0 is centred at 28 + 0.5 * 80 / 13 = 31.08 and sampled
    // in column 31.
    const float bar = (float) width - 28.0f;
    return 28.0f + ((float) index + 0.5f) * bar / (float) scaleOf (width).size();
}
} // namespace

TEST (LevelMeter, StartsAtMinus60WithItsCaptionAsGiven)
{
    ui::LevelMeter meter ("in");
    EXPECT_EQ (meter.levelDb, -60.0f);
    EXPECT_EQ (meter.caption, "in");
}

// Segments are found as runs of bright pixels along the middle row of a fully lit
// bar: their number and centres must follow from the bar width alone.
TEST (LevelMeter, BarIsCutIntoEqualSegmentsAfterTheCaption)
{
    for (int width : { 108, 60, 200 })
    {
        SCOPED_TRACE (width);
        const auto image = drawMeter (width, 6.0f);
        const int expected = width == 200 ? 28 : (int) scaleOf (width).size();

        std::vector<float> centres;
        int runStart = -1;
        // x runs one past the last column, where bright is false before any pixel is read, so a
        // run touching the right edge is still closed.
        for (int x = 0; x <= width; ++x)
        {
            const bool bright = x < width && x >= 28 && look::distance (image.getPixelAt (x, row), trough) > 90;
            if (bright && runStart < 0)
                runStart = x;
            if (! bright && runStart >= 0)
            {
                // x is the first column after the run: columns 28 to 32 give (28 + 33) / 2 = 30.5.
                centres.push_back (((float) runStart + (float) x) / 2.0f);
                runStart = -1;
            }
        }

        ASSERT_EQ ((int) centres.size(), expected);
        const float step = ((float) width - 28.0f) / (float) expected;
        for (int i = 0; i < expected; ++i)
            EXPECT_NEAR (centres[(size_t) i], 28.0f + ((float) i + 0.5f) * step, 0.6f) << "segment " << i;
    }
}

// Each row: meter width, level, and how many segments from the left are lit.
TEST (LevelMeter, LightsTheSegmentsWhoseCentreTheLevelReaches)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int width;
        float levelDb;
        int lit;
    };
    // The scale runs from -60 to 6 dB. With 13 segments the first centre is -60 + 66 * 0.5 / 13 =
    // -57.46, hence the pair -57.47 and -57.45; with 8 the last is -60 + 66 * 7.5 / 8 = 1.875,
    // hence 1.8 and 1.9. NaN must light nothing.
    const Case cases[] = {
        { 108, -60.0f, 0 },  { 108, nan, 0 },      { 108, -100.0f, 0 },  { 108, -57.47f, 0 },
        { 108, -57.45f, 1 }, { 108, -30.0f, 6 },   { 108, -3.0f, 11 },   { 108, -1.6f, 12 },
        { 108, 3.4f, 12 },   { 108, 3.5f, 13 },    { 108, 6.0f, 13 },    { 108, 40.0f, 13 },
        { 60, -60.0f, 0 },   { 60, -55.87f, 1 },   { 60, -30.0f, 4 },    { 60, -3.0f, 7 },
        { 60, 1.8f, 7 },     { 60, 1.9f, 8 },      { 60, 6.0f, 8 },      { 60, nan, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.width) + " px at " + std::to_string (c.levelDb) + " dB");
        const auto image = drawMeter (c.width, c.levelDb);
        const auto scale = scaleOf (c.width);

        for (int i = 0; i < (int) scale.size(); ++i)
        {
            const auto expected = i < c.lit ? scale[(size_t) i]->lit : trough.overlaidWith (scale[(size_t) i]->unlit);
            const auto actual = image.getPixelAt ((int) segmentCentre (c.width, i), row);
            EXPECT_LE (look::distance (actual, expected), 2)
                << "segment " << i << ": " << actual.toDisplayString (true) << " expected "
                << expected.toDisplayString (true);
        }
    }
}

TEST (LevelMeter, TroughFramesTheBarByOnePixel)
{
    // Rows 4 and 15 are only half covered by the trough, so the checks below pass over them.
    const auto image = drawMeter (108, -60.0f);
    // Bar rows are 5.5 … 14.5, the trough one pixel more on each side.
    EXPECT_EQ (image.getPixelAt (60, 5), trough);
    EXPECT_EQ (image.getPixelAt (60, 14), trough);
    EXPECT_EQ (image.getPixelAt (60, 3), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (60, 16), juce::Colours::black);
    // Left of the first segment only the trough shows.
    EXPECT_EQ (image.getPixelAt (27, row), trough);
}

TEST (LevelMeter, NarrowMeterIsAllCaptionWithATroughSliver)
{
    // The width equals the caption column, which leaves a bar of zero width even at full level.
    const auto image = drawMeter (28, 6.0f);
    // Only the left pixel of the 2-pixel trough sliver lies inside the meter.
    EXPECT_LE (look::distance (image.getPixelAt (27, row), trough), 2);
    EXPECT_EQ (image.getPixelAt (26, row), juce::Colours::black);
}

TEST (LevelMeter, CaptionIsDimPlateInkAtTheLeftAsGiven)
{
    const auto image = drawMeter (108, -60.0f, "In");
    const auto upper = drawMeter (108, -60.0f, "IN");
    EXPECT_FALSE (look::samePixels (image, upper)) << "the caption keeps its case";

    // Starting at 28 makes the check on leftmost fail when no caption pixel is bright enough.
    int leftmost = 28, brightest = 0;
    juce::Colour brightestColour;
    for (int y = 0; y < meterHeight; ++y)
        for (int x = 0; x < 28; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getBrightness() > 0.3f)
                leftmost = juce::jmin (leftmost, x);
            if (c.getGreen() > brightest)
            {
                brightest = c.getGreen();
                brightestColour = c;
            }
        }

    EXPECT_LE (leftmost, 2);
    EXPECT_LE (look::distance (brightestColour, juce::Colour (0xffaab6cc)), 24) << brightestColour.toDisplayString (true);
}
