#pragma once

// A software image to paint into and read back, with the editor's skin installed.
#include "Canvas.h"

#include <gtest/gtest.h>

namespace kit
{
using canvas::installEditorSkin;
using canvas::paint;

// Whether any pixel of the area has alpha above the threshold.
inline bool anyInk (const juce::Image& image, juce::Rectangle<int> area, int alphaAbove = 40)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > alphaAbove)
                return true;
    return false;
}

inline int rightmostInk (const juce::Image& image, juce::Rectangle<int> area, int alphaAbove = 40)
{
    for (int x = area.getRight() - 1; x >= area.getX(); --x)
        if (anyInk (image, { x, area.getY(), 1, area.getHeight() }, alphaAbove))
            return x;
    return -1;
}
} // namespace kit
