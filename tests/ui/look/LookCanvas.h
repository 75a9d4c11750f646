#pragma once

// Paints look-and-feel calls and components into software images and reads the
// pixels back, with the editor's skin installed.
#include "Canvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace look
{
using canvas::installEditorSkin;
using canvas::paint;

inline juce::Image paintComponent (juce::Component& component, juce::Colour background = juce::Colours::black)
{
    return paint (component.getWidth(), component.getHeight(),
                  [&] (juce::Graphics& g) { component.paintEntireComponent (g, false); }, background);
}

// Largest difference of any channel, alpha included.
inline int distance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// The point at radius r and angle a (clockwise from 12 o'clock) around a centre.
inline juce::Point<float> polar (juce::Point<float> centre, float r, float angle)
{
    return { centre.x + r * std::sin (angle), centre.y - r * std::cos (angle) };
}

inline juce::Colour pixel (const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
}
} // namespace look
