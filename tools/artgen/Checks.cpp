#include "Checks.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

namespace artgen
{

namespace
{
    std::uint32_t bigEndian32 (const std::uint8_t* p)
    {
        return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3];
    }

    int paeth (int a, int b, int c)
    {
        const auto p = a + b - c;
        const auto pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
        return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
    }
}

std::uint32_t PngFile::argb (int x, int y) const
{
    const auto* p = pixels.data() + (size_t (y) * size_t (width) + size_t (x)) * size_t (channels());
    const std::uint32_t a = channels() == 4 ? p[3] : 0xffu;
    return (a << 24) | (std::uint32_t (p[0]) << 16) | (std::uint32_t (p[1]) << 8) | p[2];
}

PngFile readPng (const juce::File& file)
{
    PngFile png;
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || bytes.getSize() < 33)
    {
        png.error = "unreadable";
        return png;
    }

    const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
    const std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    if (std::memcmp (data, signature, 8) != 0 || std::memcmp (data + 12, "IHDR", 4) != 0)
    {
        png.error = "not a PNG";
        return png;
    }

    png.width = int (bigEndian32 (data + 16));
    png.height = int (bigEndian32 (data + 20));
    png.bitDepth = data[24];
    png.colourType = data[25];
    png.interlace = data[28];

    if (png.bitDepth != 8 || (png.colourType != 2 && png.colourType != 6) || png.interlace != 0)
    {
        png.error = "unexpected format";
        return png;
    }

    juce::MemoryBlock compressed;
    for (size_t at = 8; at + 12 <= bytes.getSize();)
    {
        const auto length = bigEndian32 (data + at);
        if (std::memcmp (data + at + 4, "IDAT", 4) == 0)
            compressed.append (data + at + 8, length);
        at += 12 + length;
    }

    juce::MemoryInputStream source (compressed, false);
    juce::GZIPDecompressorInputStream inflater (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::MemoryBlock raw;
    inflater.readIntoMemoryBlock (raw);

    const auto stride = size_t (png.width) * size_t (png.channels());
    if (raw.getSize() != (stride + 1) * size_t (png.height))
    {
        png.error = "image data has the wrong length";
        return png;
    }

    // Undo the per-row filters.
    png.pixels.resize (stride * size_t (png.height));
    const auto* in = static_cast<const std::uint8_t*> (raw.getData());
    const auto bpp = size_t (png.channels());
    for (size_t y = 0; y < size_t (png.height); ++y)
    {
        const auto filter = in[y * (stride + 1)];
        const auto* row = in + y * (stride + 1) + 1;
        auto* out = png.pixels.data() + y * stride;
        const auto* up = y > 0 ? out - stride : nullptr;

        for (size_t i = 0; i < stride; ++i)
        {
            const int a = i >= bpp ? out[i - bpp] : 0;
            const int b = up != nullptr ? up[i] : 0;
            const int c = (up != nullptr && i >= bpp) ? up[i - bpp] : 0;
            int predictor = 0;
            switch (filter)
            {
                case 0: predictor = 0; break;
                case 1: predictor = a; break;
                case 2: predictor = b; break;
                case 3: predictor = (a + b) / 2; break;
                case 4: predictor = paeth (a, b, c); break;
                default: png.error = "bad row filter"; return png;
            }
            out[i] = std::uint8_t (row[i] + predictor);
        }
    }

    return png;
}

namespace
{
    juce::String hexColour (std::uint32_t argb) { return "0x" + juce::String::toHexString ((juce::int64) argb).paddedLeft ('0', 8); }
    juce::String fixed (double v, int places = 1) { return juce::String (v, places); }

    // Nine-slice drawing stretches the edge strips along their length and the
    // centre both ways, so those must be single rows and columns repeated.
    void checkStretchable (const PngFile& png, int border, Verdict& verdict)
    {
        for (int y = 0; y < png.height; ++y)
            for (int x = border; x < png.width - border; ++x)
                if (png.argb (x, y) != png.argb (border, y))
                    return verdict.problems.add ("row " + juce::String (y) + " varies between the borders at x "
                                                 + juce::String (x));

        for (int x = 0; x < png.width; ++x)
            for (int y = border; y < png.height - border; ++y)
                if (png.argb (x, y) != png.argb (x, border))
                    return verdict.problems.add ("column " + juce::String (x) + " varies between the borders at y "
                                                 + juce::String (y));

        verdict.measured.add ("rows and columns repeat between " + juce::String (border) + " px borders");
    }

    float luma (std::uint32_t argb)
    {
        return 0.3f * float ((argb >> 16) & 0xff) + 0.59f * float ((argb >> 8) & 0xff) + 0.11f * float (argb & 0xff);
    }

    float alpha (std::uint32_t argb) { return float (argb >> 24); }

    // Mean luma step between neighbours along rows (horizontal) or columns,
    // inside the image and across its wrap-around edge.
    struct Steps
    {
        double inside = 0, seam = 0;
    };

    Steps stepsAlong (const PngFile& png, bool horizontal)
    {
        const auto along = horizontal ? png.width : png.height;
        const auto across = horizontal ? png.height : png.width;
        const auto at = [&] (int i, int j) { return luma (horizontal ? png.argb (i, j) : png.argb (j, i)); };

        Steps steps;
        for (int j = 0; j < across; ++j)
        {
            for (int i = 0; i + 1 < along; ++i)
                steps.inside += std::abs (at (i + 1, j) - at (i, j));
            steps.seam += std::abs (at (0, j) - at (along - 1, j));
        }
        steps.inside /= double (across) * double (along - 1);
        steps.seam /= double (across);
        return steps;
    }

    // The step across the wrap-around edge must look like any step inside.
    void checkSeamless (const PngFile& png, Verdict& verdict)
    {
        for (const bool horizontal : { true, false })
        {
            const auto steps = stepsAlong (png, horizontal);
            const juce::String edges (horizontal ? "left/right" : "top/bottom");
            if (steps.seam > 1.5 * steps.inside + 0.25)
                verdict.problems.add (edges + " seam steps " + fixed (steps.seam, 2) + " against "
                                      + fixed (steps.inside, 2) + " inside");
            verdict.measured.add (edges + " seam " + fixed (steps.seam, 2) + " (inside " + fixed (steps.inside, 2)
                                  + ")");
        }
    }

    // Brushed streaks run along the rows: neighbours in a row differ less
    // than neighbours in a column.
    void checkStreaks (const PngFile& png, Verdict& verdict)
    {
        const auto ratio = stepsAlong (png, false).inside / std::max (stepsAlong (png, true).inside, 1.0e-6);
        if (ratio < 1.5)
            verdict.problems.add ("no horizontal streaks: steps down a column only " + fixed (ratio, 2)
                                  + " x those along a row");
        verdict.measured.add ("streaks along the rows: steps down a column " + fixed (ratio, 1)
                              + " x those along a row");
    }

    void checkColour (const PngFile& png, int x, int y, std::uint32_t expected, Verdict& verdict)
    {
        if (png.argb (x, y) != expected)
            verdict.problems.add ("pixel (" + juce::String (x) + ", " + juce::String (y) + ") is "
                                  + hexColour (png.argb (x, y)) + ", not " + hexColour (expected));
    }

    // Round parts are drawn stretched into squares around their centres, so
    // nothing may reach the image's edge, where the drawing would cut it off;
    // `faint` is the most alpha that may, too little to show a cut.
    void checkClearBorder (const PngFile& png, Verdict& verdict, int faint = 0)
    {
        std::uint32_t most = 0;
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x)
                if (x == 0 || y == 0 || x == png.width - 1 || y == png.height - 1)
                    most = std::max (most, png.argb (x, y) >> 24);

        if (int (most) > faint)
            verdict.problems.add ("alpha " + juce::String (most) + " on the image's edge");
        verdict.measured.add (most == 0 ? juce::String ("edges transparent")
                                        : "alpha up to " + juce::String (most) + " on the edges");
    }

    //==============================================================================
    // Measuring along rays from the middle of the image. A ray runs along the
    // two middle rows (or columns) of an even-sized image, averaged, from the
    // middle line outwards; its pixel i covers distances i to i + 1.
    enum class Way
    {
        right,
        left,
        down,
        up
    };

    std::vector<float> ray (const PngFile& png, Way way, const std::function<float (std::uint32_t)>& value)
    {
        const auto horizontal = way == Way::right || way == Way::left;
        const auto forwards = way == Way::right || way == Way::down;
        const auto length = horizontal ? png.width : png.height;
        const auto middle = (horizontal ? png.height : png.width) / 2;

        std::vector<float> values;
        for (int i = 0; i < length / 2; ++i)
        {
            const auto along = forwards ? length / 2 + i : length / 2 - 1 - i;
            const auto pair = horizontal ? value (png.argb (along, middle - 1)) + value (png.argb (along, middle))
                                         : value (png.argb (middle - 1, along)) + value (png.argb (middle, along));
            values.push_back (0.5f * pair);
        }
        return values;
    }

    // Where a sharp-edged shape ends along a ray, to a fraction of a pixel. The
    // first pixel from `from` on that `beyond` accepts locates the edge. The
    // pixel before it and that pixel are shared between the levels inside
    // and beyond the shape, read one pixel further in and out, in proportion
    // to their values.
    std::optional<double> edgeAlong (const std::vector<float>& values, const std::function<bool (float)>& beyond,
                                     size_t from = 0)
    {
        auto p = from;
        while (p < values.size() && ! beyond (values[p]))
            ++p;
        if (p < 2 || p + 1 >= values.size())
            return {};

        const auto in = values[p - 2], out = values[p + 1];
        if (std::abs (in - out) < 1.0f)
            return {};
        auto covered = double (p - 1);
        for (auto i = p - 1; i <= p; ++i)
            covered += std::clamp ((values[i] - out) / (in - out), 0.0f, 1.0f);
        return covered;
    }

    // Where a smooth profile, sampled at pixel centres, falls through a level.
    std::optional<double> levelAlong (const std::vector<float>& values, float level)
    {
        for (size_t i = 1; i < values.size(); ++i)
            if (values[i - 1] >= level && values[i] < level)
                return double (i) - 0.5 + double ((values[i - 1] - level) / (values[i - 1] - values[i]));
        return {};
    }

    using Measure = std::function<std::optional<double> (const std::vector<float>&)>;

    // Distances from the middle lines to a shape's four edges.
    struct Extent
    {
        double right = 0, left = 0, down = 0, up = 0;
    };

    std::optional<Extent> extentOf (const PngFile& png, const std::function<float (std::uint32_t)>& value,
                                    const Measure& edge)
    {
        const auto right = edge (ray (png, Way::right, value)), left = edge (ray (png, Way::left, value));
        const auto down = edge (ray (png, Way::down, value)), up = edge (ray (png, Way::up, value));
        if (! right || ! left || ! down || ! up)
            return {};
        return Extent { *right, *left, *down, *up };
    }

    // A disc whose diameter is to be `share` of the image's width (within half
    // a percentage point) and whose centre the image's centre (within a
    // quarter pixel).
    void checkDisc (const PngFile& png, const juce::String& part, const std::optional<Round>& round, double share,
                    Verdict& verdict)
    {
        if (! round)
            return verdict.problems.add (part + ": no edge found");

        const auto& disc = *round;
        const auto w = double (png.width);
        for (const auto d : { disc.across, disc.down })
            if (std::abs (d / w - share) > 0.005)
                verdict.problems.add (part + " is " + fixed (d, 2) + " px, " + fixed (100.0 * d / w, 1)
                                      + " % of the width, not " + fixed (100.0 * share, 1) + " %");
        if (std::abs (disc.x - w / 2.0) > 0.25 || std::abs (disc.y - png.height / 2.0) > 0.25)
            verdict.problems.add (part + " is centred on (" + fixed (disc.x, 2) + ", " + fixed (disc.y, 2) + ")");

        verdict.measured.add (part + " " + fixed (disc.across, 2) + " x " + fixed (disc.down, 2)
                              + " px = " + fixed (100.0 * disc.across / w, 1) + " % of the width, centre ("
                              + fixed (disc.x, 2) + ", " + fixed (disc.y, 2) + ")");
    }

    std::optional<double> opaque (const std::vector<float>& values)
    {
        return edgeAlong (values, [] (float a) { return a < 255.0f; });
    }

    //==============================================================================
    void checkRecess (const PngFile& png, Verdict& verdict)
    {
        // 9 px opaque rim of one exact grey, transparent from 28 px in.
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x)
            {
                const auto fromEdge = std::min (std::min (x, y), std::min (png.width - 1 - x, png.height - 1 - y));
                if (fromEdge < 9 && png.argb (x, y) != 0xff232222u)
                    return checkColour (png, x, y, 0xff232222u, verdict);
                if (fromEdge >= 28 && (png.argb (x, y) >> 24) != 0)
                    return verdict.problems.add ("pixel (" + juce::String (x) + ", " + juce::String (y)
                                                 + ") is not transparent");
            }

        // The lighter line just inside the rim, on all four sides.
        const auto last = png.width - 1 - 9;
        for (const auto& [x, y] : { std::pair { 160, 9 }, { 160, last }, { 9, 160 }, { last, 160 } })
            if (luma (png.argb (x, y)) <= luma (0xff232222u) + 4.0f)
                verdict.problems.add ("no lighter line inside the rim at (" + juce::String (x) + ", " + juce::String (y)
                                      + ")");

        const auto shadow = png.argb (20, 160) >> 24;
        if (shadow == 0 || shadow == 255)
            verdict.problems.add ("no partial shadow 20 px in (alpha " + juce::String (shadow) + ")");
        verdict.measured.add ("rim 9 px of 0xff232222, a lighter line inside it (luma "
                              + fixed (luma (png.argb (160, 9)), 0) + " on top, "
                              + fixed (luma (png.argb (160, last)), 0) + " below), shadow alpha "
                              + juce::String (shadow) + " 20 px in, transparent from 28 px in");
        checkStretchable (png, art::recess.border, verdict);
    }

    // How many whole pixels beyond an edge along a ray anything shows.
    int shadowReach (const PngFile& png, Way way, double edge)
    {
        const auto values = ray (png, way, alpha);
        auto last = size_t (edge);
        for (auto i = last; i < values.size(); ++i)
            if (values[i] > 0.0f)
                last = i + 1;
        return int (last) - int (std::lround (edge));
    }

    void checkCap (const PngFile& png, const art::SkinImage& row, std::uint32_t body, Verdict& verdict)
    {
        checkColour (png, png.width / 2, png.height / 2, body, verdict);
        checkStretchable (png, row.border, verdict);

        // The cap's opaque body, and how far its shadow reaches beyond it
        // along the middle lines: about 4 px, heaviest below.
        const auto cap = extentOf (png, alpha, opaque);
        if (! cap)
            return verdict.problems.add ("no cap edge found");

        const auto left = png.width / 2.0 - cap->left, right = png.width / 2.0 + cap->right;
        const auto top = png.height / 2.0 - cap->up, bottom = png.height / 2.0 + cap->down;
        const auto below = shadowReach (png, Way::down, cap->down), above = shadowReach (png, Way::up, cap->up);
        const auto side = std::max (shadowReach (png, Way::left, cap->left), shadowReach (png, Way::right, cap->right));
        if (below <= above || below > 8)
            verdict.problems.add ("the shadow reaches " + juce::String (below) + " px below and " + juce::String (above)
                                  + " px above");

        verdict.measured.add ("body " + hexColour (png.argb (png.width / 2, png.height / 2)) + ", cap from x "
                              + fixed (left) + " to " + fixed (right) + ", y " + fixed (top) + " to " + fixed (bottom)
                              + "; shadow " + juce::String (below) + " px below, " + juce::String (side)
                              + " px to the sides, " + juce::String (above) + " px above");
    }

    void checkScrew (const PngFile& png, Verdict& verdict)
    {
        checkDisc (png, "head", measure (png, Part::screwHead), 0.33, verdict);
        checkClearBorder (png, verdict);
    }

    // The lamp's glass is what lies inside its metal rim. The rim is lighter
    // than the glass; so is the glass's highlight, which is why the edge is
    // looked for from the rim inwards.
    std::optional<double> glassAlong (const std::vector<float>& values)
    {
        const auto metal = [] (float l) { return l > 40.0f; };
        auto glass = values.size();
        while (glass > 0 && ! metal (values[glass - 1]))
            --glass; // the transparent surround and the shadow
        while (glass > 0 && metal (values[glass - 1]))
            --glass; // the rim
        return glass > 0 ? edgeAlong (values, metal, glass - 1) : std::nullopt;
    }

    void checkLamp (const PngFile& png, Verdict& verdict)
    {
        checkDisc (png, "glass", measure (png, Part::lampGlass), 0.468, verdict);

        if (const auto lamp = measure (png, Part::lamp))
        {
            const auto& disc = *lamp;
            if (std::abs (disc.across - 36.0) > 1.0 || std::abs (disc.down - 36.0) > 1.0)
                verdict.problems.add ("the lamp is " + fixed (disc.across) + " px across, not about 36");
            verdict.measured.add ("lamp with rim " + fixed (disc.across, 2) + " x " + fixed (disc.down, 2)
                                  + " px, centre (" + fixed (disc.x, 2) + ", " + fixed (disc.y, 2) + ")");
        }
        else
            verdict.problems.add ("no lamp edge found");
        checkClearBorder (png, verdict);
    }

    // An alpha mask: white, brightest in the middle, whose lit disc (where
    // alpha falls through one half of full) is the lamp's glass.
    void checkGlow (const PngFile& png, Verdict& verdict)
    {
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x)
                if ((png.argb (x, y) >> 24) != 0 && (png.argb (x, y) & 0xffffffu) != 0xffffffu)
                    return verdict.problems.add ("pixel (" + juce::String (x) + ", " + juce::String (y)
                                                 + ") is not white");

        const auto centre = png.argb (png.width / 2, png.height / 2) >> 24;
        if (centre < 240)
            verdict.problems.add ("alpha " + juce::String (centre) + " in the middle");
        verdict.measured.add ("white, alpha " + juce::String (centre) + " in the middle");

        checkDisc (png, "lit disc (half alpha)", measure (png, Part::glowDisc), 0.468, verdict);
        checkClearBorder (png, verdict);
    }

    // The knob fills nearly the whole image. Its cap's edge lies where the
    // pointer leaves a gap, between 0.90 and 1.04 of Rk, the knob radius the
    // image is drawn at 3.2 times.
    void checkKnob (const PngFile& png, Verdict& verdict)
    {
        const auto body = measure (png, Part::knob), cap = measure (png, Part::knobCap);
        if (! body || ! cap)
            return verdict.problems.add ("no knob edge found");

        const auto& knob = *body;
        const auto& top = *cap;
        const auto w = double (png.width), rk = w / 3.2;
        if (knob.across / w < 0.85 || std::abs (knob.x - w / 2.0) > 0.25 || std::abs (knob.y - png.height / 2.0) > 0.25)
            verdict.problems.add ("the knob is " + fixed (knob.across) + " px across, centred on (" + fixed (knob.x, 2)
                                  + ", " + fixed (knob.y, 2) + ")");
        for (const auto d : { top.across, top.down })
            if (d / 2.0 < 0.90 * rk - 0.5 || d / 2.0 > 1.04 * rk + 0.5)
                verdict.problems.add ("the cap's edge is at " + fixed (d / 2.0 / rk, 3) + " Rk");

        verdict.measured.add ("knob " + fixed (knob.across, 1) + " x " + fixed (knob.down, 1)
                              + " px = " + fixed (100.0 * knob.across / w, 1) + " % of the width, centre ("
                              + fixed (knob.x, 2) + ", " + fixed (knob.y, 2) + ")");
        verdict.measured.add ("cap edge at " + fixed (top.across / 2.0 / rk, 3) + " x " + fixed (top.down / 2.0 / rk, 3)
                              + " Rk");
        // Its soft shadow just reaches the bottom edge.
        checkClearBorder (png, verdict, 12);
    }

    struct Rule
    {
        const art::SkinImage& image;
        std::function<void (const PngFile&, Verdict&)> check;
    };

    // clang-format off
    const Rule rules[] = {
        { art::rackPlate,  [] (auto& png, auto& verdict) { checkSeamless (png, verdict); checkStreaks (png, verdict); } },
        { art::powder,     checkSeamless },
        { art::screw,      checkScrew },
        { art::recess,     checkRecess },
        { art::rackKnob,   checkKnob },
        { art::buttonUp,   [] (auto& png, auto& verdict) { checkCap (png, art::buttonUp, 0xff2d2d2fu, verdict); } },
        { art::buttonDown, [] (auto& png, auto& verdict) { checkCap (png, art::buttonDown, 0xff272728u, verdict); } },
        { art::lampOff,    checkLamp },
        { art::lampGlow,   checkGlow },
    };
    // clang-format on
}

std::optional<Round> measure (const PngFile& png, Part part)
{
    const auto extent = [&]
    {
        switch (part)
        {
            case Part::screwHead:
            case Part::lamp:
            case Part::knob:
                return extentOf (png, alpha, opaque);
            case Part::lampGlass:
                return extentOf (png, luma, glassAlong);
            case Part::glowDisc:
                return extentOf (png, alpha, [] (const auto& values) { return levelAlong (values, 127.5f); });
            case Part::knobCap:
                return extentOf (png, luma,
                                 [] (const auto& values)
                                 { return edgeAlong (values, [] (float l) { return l < 70.0f; }); });
        }
        return std::optional<Extent>();
    }();
    if (! extent)
        return {};

    // The two middle rows lie half a pixel either side of the centre, so each
    // chord is a little shorter than the diameter.
    const auto diameter = [] (double chord) { return 2.0 * std::sqrt (chord * chord / 4.0 + 0.25); };
    return Round { png.width / 2 + (extent->right - extent->left) / 2.0,
                   png.height / 2 + (extent->down - extent->up) / 2.0, diameter (extent->right + extent->left),
                   diameter (extent->down + extent->up) };
}

Verdict checkArtwork (const juce::File& file, const art::SkinImage& image)
{
    const auto width = image.width, height = image.height;
    Verdict verdict;
    auto& problems = verdict.problems;

    // JUCE must read it back as the editor will.
    juce::FileInputStream stream (file);
    const auto decoded = stream.openedOk() ? juce::PNGImageFormat().decodeImage (stream) : juce::Image();
    if (! decoded.isValid())
        problems.add ("JUCE cannot decode it");
    else if (decoded.getWidth() != width || decoded.getHeight() != height)
        problems.add ("JUCE reads " + juce::String (decoded.getWidth()) + " x " + juce::String (decoded.getHeight()));

    const auto png = readPng (file);
    if (png.error.isNotEmpty())
    {
        problems.add (png.error);
        return verdict;
    }

    const auto limit = &image == &art::powder ? 1536 * 1024 : 1024 * 1024;
    if (file.getSize() > limit)
        problems.add ("file is " + juce::String (file.getSize() / 1024) + " KiB");

    // The rules read pixels at places that only exist in the intended layout.
    if (png.width != width || png.height != height)
        problems.add ("header says " + juce::String (png.width) + " x " + juce::String (png.height));
    else if (png.colourType != (image.alpha ? 6 : 2))
        problems.add ("colour type " + juce::String (png.colourType));
    else
        for (const auto& rule : rules)
            if (&rule.image == &image)
                rule.check (png, verdict);

    return verdict;
}

} // namespace artgen
