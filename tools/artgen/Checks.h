#pragma once

// Reads the written PNGs back, byte for byte, and checks them against what the
// editor relies on: header format, size, nine-slice borders, seams, exact colours.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace art
{

// A PNG decoded without JUCE's image classes, so colours are exactly the
// stored, unpremultiplied bytes.
struct PngFile
{
    int width = 0, height = 0, bitDepth = 0, colourType = 0, interlace = 0;
    std::vector<std::uint8_t> pixels;   // rows of RGB or RGBA
    juce::String error;

    int channels() const { return colourType == 6 ? 4 : 3; }
    // 0xAARRGGBB; RGB files read as opaque.
    std::uint32_t argb (int x, int y) const;
};

PngFile readPng (const juce::File&);

// Empty when the file is as intended.
juce::StringArray checkArtwork (const juce::File&, int width, int height, bool withAlpha);

} // namespace art
