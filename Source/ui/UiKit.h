#pragma once

// The drawing vocabulary of the editor: palette, skin colours, fonts, plate
// text, the skin images and the rack-panel surface painters. Message thread only.

#include "ui/SkinImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
namespace colours
{
    // Drawn by the editor and the kit.
    const juce::Colour text { 0xffeee2c9 };
    const juce::Colour dim { 0xffa69a87 };
    const juce::Colour copper { 0xffc8925e };
    const juce::Colour well { 0xff0a0a0a };
    const juce::Colour lamp { 0xffffb84d };
    const juce::Colour master { 0xffd9b98c };
    const juce::Colour compare { 0xffff6b5b };
    const juce::Colour border { 0xff38332d };
    const juce::Colour track { 0xff2d2924 };
    const juce::Colour tone { 0xff7fdca6 };

    // The design's neutral shades, named for panels still to come.
    const juce::Colour bg { 0xff161514 };
    const juce::Colour panel { 0xff1b1a19 };
    const juce::Colour panelTop { 0xff201f1d };
    const juce::Colour meterFace { 0xfff3e2bd };
} // namespace colours

// The faceplate colours; one record per process, installed by every editor.
struct RackSkin
{
    juce::Colour ink;
    juce::Colour inkDim;
    juce::Colour headerTitle;
    juce::Colour scopeTint;
    juce::Colour pointer;
};

void setSkin (const RackSkin& skin);
const RackSkin& skin();
// Counts changes of the skin, so pictures drawn in an older one are redrawn.
int skinVersion();

juce::Colour plateInk();
juce::Colour plateInkDim();

juce::Font uiFont (float height, bool bold);
juce::Font engraved (float height, bool bold, float extraKerning);

// Text that looks engraved: a dark copy 1 px lower, then the text itself.
void plateText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                juce::Justification justification, juce::Font font, juce::Colour colour);

// Width of a single line of text in a font, rounded up to whole pixels.
float textWidth (const juce::String& text, const juce::Font& font);

void paintRack (juce::Graphics& g, juce::Rectangle<int> area);
void paintHeader (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& productName,
                  const juce::String& tagline);
void paintSection (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                   const juce::String& subtitle, juce::Colour accent);
void paintScreen (juce::Graphics& g, juce::Rectangle<int> area);
} // namespace ui

namespace art
{
// An embedded image, decoded once by the framework's cache; invalid when it
// does not decode.
juce::Image load (const void* data, int size);
juce::Image load (const SkinImage& image);

// Nine-slice: border B source pixels drawn B / 2 wide, the middle stretched.
void nine (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> destination, int border);
// A skin image with the border its row gives.
void nine (juce::Graphics& g, const SkinImage& image, juce::Rectangle<float> destination);

// Fills the area with the image at half size, a pattern corner on the origin.
void tile (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, juce::Point<float> origin);
} // namespace art
