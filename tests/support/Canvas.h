#pragma once

// Software images to paint into and read back, with the editor's skin installed.
#include "editor/EditorColours.h"
#include "ui/UiKit.h"

#include <functional>

namespace canvas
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
} // namespace canvas
