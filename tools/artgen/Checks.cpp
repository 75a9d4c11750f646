#include "Checks.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace art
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

    // Nine-slice drawing stretches the edge strips along their length and the
    // centre both ways, so those must be single rows and columns repeated.
    void checkStretchable (const PngFile& png, int border, juce::StringArray& problems)
    {
        for (int y = 0; y < png.height; ++y)
            for (int x = border; x < png.width - border; ++x)
                if (png.argb (x, y) != png.argb (border, y))
                    return problems.add ("row " + juce::String (y) + " varies between the borders at x " + juce::String (x));

        for (int x = 0; x < png.width; ++x)
            for (int y = border; y < png.height - border; ++y)
                if (png.argb (x, y) != png.argb (x, border))
                    return problems.add ("column " + juce::String (x) + " varies between the borders at y " + juce::String (y));
    }

    float luma (std::uint32_t argb)
    {
        return 0.3f * float ((argb >> 16) & 0xff) + 0.59f * float ((argb >> 8) & 0xff) + 0.11f * float (argb & 0xff);
    }

    // The step across the wrap-around edge must look like any step inside.
    void checkSeamless (const PngFile& png, juce::StringArray& problems)
    {
        for (const bool horizontal : { true, false })
        {
            const auto along = horizontal ? png.width : png.height;
            const auto across = horizontal ? png.height : png.width;
            const auto at = [&] (int i, int j) { return luma (horizontal ? png.argb (i, j) : png.argb (j, i)); };

            double inside = 0, seam = 0;
            for (int j = 0; j < across; ++j)
            {
                for (int i = 0; i + 1 < along; ++i)
                    inside += std::abs (at (i + 1, j) - at (i, j));
                seam += std::abs (at (0, j) - at (along - 1, j));
            }
            inside /= double (across) * double (along - 1);
            seam /= double (across);

            if (seam > 1.5 * inside + 0.25)
                problems.add (juce::String (horizontal ? "left/right" : "top/bottom") + " seam steps "
                              + juce::String (seam, 2) + " against " + juce::String (inside, 2) + " inside");
        }
    }

    void checkColour (const PngFile& png, int x, int y, std::uint32_t expected, juce::StringArray& problems)
    {
        if (png.argb (x, y) != expected)
            problems.add ("pixel (" + juce::String (x) + ", " + juce::String (y) + ") is " + hexColour (png.argb (x, y))
                          + ", not " + hexColour (expected));
    }

    void checkRecess (const PngFile& png, juce::StringArray& problems)
    {
        // 9 px opaque rim of one exact grey, transparent from 28 px in.
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x)
            {
                const auto fromEdge = std::min (std::min (x, y), std::min (png.width - 1 - x, png.height - 1 - y));
                if (fromEdge < 9 && png.argb (x, y) != 0xff232222u)
                    return checkColour (png, x, y, 0xff232222u, problems);
                if (fromEdge >= 28 && (png.argb (x, y) >> 24) != 0)
                    return problems.add ("pixel (" + juce::String (x) + ", " + juce::String (y) + ") is not transparent");
            }

        checkColour (png, 4, 160, 0xff232222u, problems);
        checkColour (png, 160, 160, 0, problems);
        const auto shadow = png.argb (20, 160) >> 24;
        if (shadow == 0 || shadow == 255)
            problems.add ("no partial shadow 20 px in (alpha " + juce::String (shadow) + ")");
        checkStretchable (png, 28, problems);
    }

    void checkCap (const PngFile& png, std::uint32_t body, juce::StringArray& problems)
    {
        checkColour (png, png.width / 2, png.height / 2, body, problems);
        checkStretchable (png, 22, problems);
    }

    void checkGlow (const PngFile& png, juce::StringArray& problems)
    {
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x)
                if ((png.argb (x, y) >> 24) != 0 && (png.argb (x, y) & 0xffffffu) != 0xffffffu)
                    return problems.add ("pixel (" + juce::String (x) + ", " + juce::String (y) + ") is not white");

        if ((png.argb (24, 24) >> 24) < 240 || png.argb (0, 0) >> 24 != 0)
            problems.add ("alpha does not fall from the centre to nothing");
    }

    struct Rule
    {
        const char* file;
        std::function<void (const PngFile&, juce::StringArray&)> check;
    };

    const Rule rules[] = {
        { "rack_plate.png",  checkSeamless },
        { "powder.png",      checkSeamless },
        { "recess2.png",     checkRecess },
        { "button_up.png",   [] (auto& png, auto& problems) { checkCap (png, 0xff2d2d2fu, problems); } },
        { "button_down.png", [] (auto& png, auto& problems) { checkCap (png, 0xff272728u, problems); } },
        { "lamp_glow.png",   checkGlow },
    };
}

juce::StringArray checkArtwork (const juce::File& file, int width, int height, bool withAlpha)
{
    juce::StringArray problems;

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
        return problems;
    }

    if (png.width != width || png.height != height)
        problems.add ("header says " + juce::String (png.width) + " x " + juce::String (png.height));
    if (png.colourType != (withAlpha ? 6 : 2))
        problems.add ("colour type " + juce::String (png.colourType));

    const auto limit = file.getFileName() == "powder.png" ? 1536 * 1024 : 1024 * 1024;
    if (file.getSize() > limit)
        problems.add ("file is " + juce::String (file.getSize() / 1024) + " KiB");

    for (const auto& rule : rules)
        if (file.getFileName() == rule.file)
            rule.check (png, problems);

    return problems;
}

} // namespace art
