/*
 * Draws the skin section of the sheet in two parts: the embedded images laid out in rows with
 * their names and pixel sizes, then the surface painters composed into a mock-up of the editor
 * window. drawKit splits its area between the two and gives each a heading. Both parts use fixed
 * sizes that together fill most of the section's height: 480 for the images, then 24 + 600 for the
 * panel.
 */
#include "Sheet.h"

#include "ui/UiKit.h"

namespace
{
// Half size is the scale the editor draws at; the small parts are shown larger
// and the big textures smaller, so every image fits the sheet's width.
float shownScale (const art::SkinImage& image)
{
    // Images are recognised by address, so the argument must be the art object itself; a copy
    // would fall through to 0.5.
    if (&image == &art::screw || &image == &art::lampOff || &image == &art::lampGlow)
        return 1.0f;
    if (&image == &art::glass || &image == &art::meterGlow || &image == &art::bronzeKnob)
        return 0.4f;
    if (&image == &art::powder)
        return 0.17f;
    if (&image == &art::wood)
        return 0.11f;
    return 0.5f;
}

// Every embedded image on a checkerboard, so transparency shows.
void drawImages (juce::Graphics& g, juce::Rectangle<int> area)
{
    int x = area.getX() + 8, y = area.getY() + 24, rowHeight = 0;
    for (const auto* row : art::skinImages)
    {
        const auto image = art::load (*row);
        const auto scale = shownScale (*row);
        const int w = juce::roundToInt ((float) image.getWidth() * scale);
        const int h = juce::roundToInt ((float) image.getHeight() * scale);
        // Starts a new row when the image would cross the right margin. The 22 px added to the
        // tallest image hold the caption, which starts 2 px below and is 14 high.
        if (x + w > area.getRight() - 8)
        {
            x = area.getX() + 8;
            y += rowHeight + 22;
            rowHeight = 0;
        }
        const juce::Rectangle<int> box (x, y, w, h);
        g.fillCheckerBoard (box.toFloat(), 8.0f, 8.0f, juce::Colour (0xff5a5a5a), juce::Colour (0xff484848));
        g.drawImage (image, box.toFloat());
        g.setColour (juce::Colour (0xffd0d0d0));
        g.setFont (juce::FontOptions (11.0f));
        // The size in the caption is that of the image file, not the scaled size on the sheet.
        g.drawText (juce::String (row->file).upToLastOccurrenceOf (".png", false, false) + "  "
                        + juce::String (image.getWidth()) + "x" + juce::String (image.getHeight()),
                    juce::Rectangle<int> (x, y + h + 2, juce::jmax (w, 120), 14), juce::Justification::centredLeft);
        // Narrow images still take 120 px, so that their captions don't run into the next one.
        x += juce::jmax (w, 120) + 12;
        rowHeight = juce::jmax (rowHeight, h);
    }
}

// The painters at editor scale: rack, header, section plates and a screen.
void drawPanel (juce::Graphics& g, juce::Rectangle<int> area)
{
    juce::Graphics::ScopedSaveState state (g);
    // Clipped before the origin moves, because area is in sheet coordinates.
    g.reduceClipRegion (area);
    g.setOrigin (area.getPosition());
    const juce::Rectangle<int> window (0, 0, 1252, 600);
    ui::paintRack (g, window);
    ui::paintHeader (g, window, "Width", "stereo imager");
    // The plates leave 20 px at the sides and 12 px between them: 20 + 474 = 494, then 506; 506 +
    // 400 = 906, then 918.
    ui::paintSection (g, { 20, 82, 474, 500 }, "Image", "mid / side", juce::Colour (0xff7fb8ff));
    ui::paintSection (g, { 506, 82, 400, 300 }, "Width", "per band", juce::Colour (0xff9be3d0));
    ui::paintSection (g, { 506, 394, 400, 188 }, "Mono safe", {}, juce::Colour (0xffffc65c));
    ui::paintSection (g, { 918, 82, 314, 500 }, "Master", "out", juce::Colour (0xffd9b98c));
    {
        juce::Graphics::ScopedSaveState screen (g);
        g.setOrigin (36, 122);
        // Lets the painter reach 3 px beyond the 442 x 452 screen on every side: 442 + 6 = 448 and
        // 452 + 6 = 458.
        g.reduceClipRegion (-3, -3, 448, 458);
        ui::paintScreen (g, { 0, 0, 442, 452 });
    }
}
} // namespace

void sheet::drawKit (juce::Graphics& g, juce::Rectangle<int> area)
{
    heading (g, area, "Skin images (at the scale they are drawn, or smaller when large)");
    drawImages (g, area.removeFromTop (480));
    heading (g, area, "Surface painters at editor scale: rack, header, section plates, screen");
    drawPanel (g, area.withTrimmedTop (24).withTrimmedLeft (8).withSize (1252, 600));
}
