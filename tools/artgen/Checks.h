#pragma once

// Reads the written PNGs back, byte for byte, and checks them against what the
// editor relies on: header format, size, nine-slice borders, seams, exact
// colours, and where round parts sit and how much of the image they cover.

#include "ui/SkinImages.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace artgen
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

// The round parts the editor draws stretched into computed squares.
enum class Part
{
    screwHead, // opaque, on a transparent surround
    lampGlass, // dark, inside the lighter metal rim
    lamp, // the lamp with its rim, opaque
    glowDisc, // where the glow's alpha falls through one half
    knob, // opaque, on transparency
    knobCap, // the light cap inside the dark ring
};

// A round part measured along the image's two middle rows and columns, to a
// fraction of a pixel: its centre and its diameters across and down.
struct Round
{
    double x = 0, y = 0, across = 0, down = 0;
};

// Nothing when an edge is not found where the part should be.
std::optional<Round> measure (const PngFile&, Part);

struct Verdict
{
    juce::StringArray problems; // empty when the file is as intended
    juce::StringArray measured; // what the checks found, for people to read
};

// The file is checked as the given row of the kit's table, whatever its name.
Verdict checkArtwork (const juce::File&, const art::SkinImage&);

} // namespace artgen
