#pragma once

// A software image to paint into and read back, with the editor's skin installed.
#include "EditorColours.h"
#include "UiKit.h"

#include <gtest/gtest.h>

#include <functional>

namespace kit
{
inline void installEditorSkin()
{
    ui::setSkin (kEditorSkin);
}

inline juce::Image paint (int width, int height, const std::function<void (juce::Graphics&)>& draw,
                          juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    draw (g);
    return image;
}

// Columns (or rows) in [from, to) that hold any pixel with alpha above the threshold.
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
