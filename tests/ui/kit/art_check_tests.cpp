// The art generator's checks on small drawn fixtures: round parts measured to
// a fraction of a pixel, and screw and lamp art of the wrong proportions refused.
#include "Checks.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A folder of fixture files, gone after the test.
struct Folder
{
    juce::File path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("zovra-art-checks", {}, false);

    Folder() { path.createDirectory(); }
    ~Folder() { path.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::Image& image) const
    {
        const auto file = path.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out));
        return file;
    }
};

// An ellipse of one colour, drawn with its exact coverage of each pixel (the
// framework's rasteriser draws discs about 0.1 px narrower, which would blur
// what these tests look at).
struct Shape
{
    juce::Point<float> centre;
    float radiusX, radiusY;
    juce::Colour colour;
};

// Shapes laid over each other in order, stored premultiplied as the art is.
juce::Image layered (int size, std::initializer_list<Shape> shapes)
{
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    constexpr int n = 16;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            float r = 0, g = 0, b = 0, a = 0;
            for (const auto& shape : shapes)
            {
                int inside = 0;
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i)
                    {
                        const auto dx = ((float) x + ((float) i + 0.5f) / n - shape.centre.x) / shape.radiusX;
                        const auto dy = ((float) y + ((float) j + 0.5f) / n - shape.centre.y) / shape.radiusY;
                        inside += dx * dx + dy * dy <= 1.0f;
                    }
                const auto cover = shape.colour.getFloatAlpha() * (float) inside / (float) (n * n);
                r = shape.colour.getFloatRed() * cover + r * (1.0f - cover);
                g = shape.colour.getFloatGreen() * cover + g * (1.0f - cover);
                b = shape.colour.getFloatBlue() * cover + b * (1.0f - cover);
                a = cover + a * (1.0f - cover);
            }
            const auto byte = [] (float v) { return (juce::uint8) juce::roundToInt (255.0f * v); };
            reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))
                ->setARGB (byte (a), byte (r), byte (g), byte (b));
        }
    return image;
}

Shape circle (juce::Point<float> centre, float radius, juce::Colour colour)
{
    return { centre, radius, radius, colour };
}

// A silver head with a dark slot across it over a soft shadow showing below.
juce::Image screw (float radius, juce::Point<float> centre = { 28.0f, 28.0f })
{
    return layered (56,
                    { circle (centre.translated (0.0f, 1.0f), radius - 0.5f, juce::Colours::black.withAlpha (0.35f)),
                      circle (centre, radius, juce::Colour (0xffb9bdc4)),
                      { centre, 0.85f * radius, 0.12f * radius, juce::Colour (0xff202020) } });
}

// Dark glass in a lighter rim 36 px across, with a bright highlight in the glass.
juce::Image lamp (float glassRadius)
{
    const juce::Point<float> centre (24.0f, 24.0f);
    return layered (48, { circle (centre, 18.0f, juce::Colour (0xffa0a4aa)),
                          circle (centre, glassRadius, juce::Colour (0xff2c1509)),
                          { centre.translated (-0.35f * glassRadius, -0.5f * glassRadius), 0.25f * glassRadius,
                            0.15f * glassRadius, juce::Colours::white } });
}

// White whose alpha halves at the given radius and fades out before the edge.
// Stored premultiplied as white stays white through the PNG writer.
juce::Image glow (float halfRadius)
{
    juce::Image image (juce::Image::ARGB, 48, 48, true, juce::SoftwareImageType());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
        {
            const auto r = std::hypot ((float) x + 0.5f - 24.0f, (float) y + 0.5f - 24.0f);
            const auto fade = juce::jlimit (0.0f, 1.0f, (23.0f - r) / 5.0f);
            const auto a =
                (juce::uint8) juce::roundToInt (255.0f * std::exp2 (-std::pow (r / halfRadius, 2.0f)) * fade);
            reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))->setARGB (a, a, a, a);
        }
    return image;
}
} // namespace

TEST (ArtChecks, RoundPartsAreMeasuredToAFractionOfAPixel)
{
    struct Case
    {
        const char* what;
        juce::Image image;
        artgen::Part part;
        double diameter, x, y;
    };
    const Case cases[] = {
        { "screw head, 33 %", screw (9.24f), artgen::Part::screwHead, 18.48, 28.0, 28.0 },
        { "screw head, 77 %", screw (21.5f), artgen::Part::screwHead, 43.0, 28.0, 28.0 },
        { "screw head off centre", screw (9.24f, { 29.0f, 28.0f }), artgen::Part::screwHead, 18.48, 29.0, 28.0 },
        { "lamp glass, 46.8 %", lamp (11.232f), artgen::Part::lampGlass, 22.464, 24.0, 24.0 },
        { "lamp glass, 58 %", lamp (13.92f), artgen::Part::lampGlass, 27.84, 24.0, 24.0 },
        { "lamp with its rim", lamp (11.232f), artgen::Part::lamp, 36.0, 24.0, 24.0 },
        { "glow, 46.8 %", glow (11.232f), artgen::Part::glowDisc, 22.464, 24.0, 24.0 },
        { "glow, 26 %", glow (6.24f), artgen::Part::glowDisc, 12.48, 24.0, 24.0 },
    };

    const Folder folder;
    for (const auto& c : cases)
    {
        const auto round = artgen::measure (artgen::readPng (folder.write ("part.png", c.image)), c.part);
        ASSERT_TRUE (round.has_value()) << c.what;
        EXPECT_NEAR (round->across, c.diameter, 0.05) << c.what;
        EXPECT_NEAR (round->x, c.x, 0.05) << c.what;
        // Down the middle, the shadow showing below a screw head adds a little.
        const auto slack = c.part == artgen::Part::screwHead ? 0.3 : 0.05;
        EXPECT_NEAR (round->y, c.y, slack / 2.0) << c.what;
        EXPECT_NEAR (round->down, c.diameter, slack) << c.what;
    }
}

// The proportions the editor's drawing relies on: a screw head 33 % of the
// width, lamp glass and the glow's lit disc 46.8 %, each centred.
TEST (ArtChecks, ScrewAndLampArtOfOtherProportionsIsRefused)
{
    struct Case
    {
        const art::SkinImage& row;
        juce::Image image;
        const char* complaint; // none when the file passes
    };
    const Case cases[] = {
        { art::screw, screw (9.24f), nullptr },
        { art::screw, screw (21.5f), "head is 43.0" },
        { art::screw, screw (9.24f, { 29.0f, 28.0f }), "head is centred on (29.00, 28." },
        { art::lampOff, lamp (11.232f), nullptr },
        { art::lampOff, lamp (13.92f), "glass is 27.8" },
        { art::lampGlow, glow (11.232f), nullptr },
        { art::lampGlow, glow (6.24f), "lit disc (half alpha) is 12.5" },
    };

    const Folder folder;
    for (const auto& c : cases)
    {
        const auto verdict = artgen::checkArtwork (folder.write (c.row.file, c.image), c.row);
        const auto problems = verdict.problems.joinIntoString ("; ");
        if (c.complaint == nullptr)
            EXPECT_TRUE (problems.isEmpty()) << c.row.file << ": " << problems;
        else
            EXPECT_TRUE (problems.contains (c.complaint)) << c.row.file << ": " << problems;
        EXPECT_FALSE (verdict.measured.isEmpty()) << c.row.file;
    }
}
