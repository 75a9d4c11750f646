/*
 * Holds the process-wide skin and turns embedded image bytes into the surfaces of the editor. An
 * image is found by its file name, decoded through the framework's cache, then stretched in nine
 * cells, tiled or drawn directly. The painters read the skin store on each call, so setSkin() has
 * to run before a paint that should show its colours. The store and its change counter are plain
 * statics without a lock, which is why one thread must do all of this.
 */
#include "ui/UiKit.h"

#include "ZovraArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Built on first use, so it doesn't depend on the start-up order of other statics. Until setSkin()
// runs, its colours are the default transparent black.
ui::RackSkin& skinStore()
{
    static ui::RackSkin store;
    return store;
}

int& skinChanges()
{
    static int changes = 0;
    return changes;
}

// The juce::uint8 parameter lets callers pass a bare literal such as 0x80, which would be
// ambiguous between the overloads of Colour::withAlpha().
juce::Colour withAlpha (juce::Colour colour, juce::uint8 alpha)
{
    return colour.withAlpha (alpha);
}

struct Embedded
{
    const char* data = nullptr;
    int size = 0;
};

// The embedded bytes of a table row, found by the file they were made from.
Embedded embedded (const art::SkinImage& image)
{
    // The two name lists run in parallel, so the index of a matching file name also gives the
    // resource name. The match is exact, including case.
    for (int i = 0; i < ZovraArt::namedResourceListSize; ++i)
        if (std::strcmp (ZovraArt::originalFilenames[i], image.file) == 0)
        {
            Embedded found;
            // The call writes the byte count into found.size through a reference.
            found.data = ZovraArt::getNamedResource (ZovraArt::namedResourceList[i], found.size);
            return found;
        }
    return {};
}

// The plate texture at the size it is drawn on a 1x context, made once with the
// very fill the tiled drawing uses and kept in the framework's image cache.
// Filling with it from a whole-pixel origin gives the same pixels without
// resampling the whole window on every paint (most of a full repaint's cost
// otherwise).
juce::Image halvedPlate()
{
    const auto bytes = embedded (art::rackPlate);
    // The image cache files a decoded image under the address of its bytes. Mixing in a constant
    // gives the half-size copy a key of its own, so it isn't mistaken for the full plate.
    const auto key = (juce::int64) reinterpret_cast<std::uintptr_t> (bytes.data) ^ 0x68616c66;
    if (auto cached = juce::ImageCache::getFromHashCode (key); cached.isValid())
        return cached;

    const auto plate = art::load (bytes.data, bytes.size);
    // An odd side has no whole half, and the repeat would drift from the tiled drawing. The
    // invalid image sends fillWithPlate() to the full art instead.
    if (! plate.isValid() || plate.getWidth() % 2 != 0 || plate.getHeight() % 2 != 0)
        return {};

    juce::Image half (plate.getFormat(), plate.getWidth() / 2, plate.getHeight() / 2, false, juce::SoftwareImageType());
    {
        // The inner scope destroys the context, and so completes the drawing, before the image is
        // put in the cache.
        juce::Graphics g (half);
        art::tile (g, plate, half.getBounds().toFloat(), {});
    }
    juce::ImageCache::addImageToCache (half, key);
    return half;
}

// On any other scale the half-size copy would be resampled up and come out
// soft, so the full art is tiled: at 2x each art pixel lands on one physical
// pixel and the renderer copies it without resampling.
void fillWithPlate (juce::Graphics& g, juce::Rectangle<float> area, juce::Point<float> origin)
{
    const auto oneToOne = juce::exactlyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    // A fractional origin would make the renderer interpolate the copy. paintRack() offsets
    // integer coordinates by whole numbers, so it passes this test.
    const auto wholePixels = origin == origin.roundToInt().toFloat();
    const auto half = oneToOne && wholePixels ? halvedPlate() : juce::Image();
    if (! half.isValid())
    {
        art::tile (g, art::load (art::rackPlate), area, origin);
        return;
    }
    g.setFillType (juce::FillType (half, juce::AffineTransform::translation (origin)));
    g.fillRect (area);
}

// One rack-ear slot: a dark rounded slot with a lip and its screw below the centre.
void rackSlot (juce::Graphics& g, juce::Point<float> centre)
{
    // The slot is 15 by 24 px, and the 7.5 px corner radius makes its ends half circles. A centre
    // of (18, 30) covers x 10.5 to 25.5 and y 18 to 42.
    const auto slotLeft = centre.x - 7.5f;
    const auto slotTop = centre.y - 12.0f;

    g.setColour (withAlpha (juce::Colours::black, 0x80));
    g.fillRoundedRectangle (slotLeft, slotTop - 1.0f, 15.0f, 24.0f, 7.5f);
    g.setColour (juce::Colour (0xff060607));
    g.fillRoundedRectangle (slotLeft, slotTop, 15.0f, 24.0f, 7.5f);

    g.setColour (withAlpha (juce::Colours::white, 0x1f));
    g.drawLine (centre.x - 4.5f, centre.y + 12.5f, centre.x + 4.5f, centre.y + 12.5f, 1.0f);

    // The head covers 33 % of the art's width and shows 6 px across. Drawn
    // at the lip colour's opacity, so it reads as a faint glint in the slot.
    const auto screw = art::load (art::screw);
    if (screw.isValid())
    {
        const auto side = 6.0f / 0.33f;
        g.drawImage (screw, juce::Rectangle<float> (side, side).withCentre ({ centre.x, centre.y + 2.0f }));
    }
}
} // namespace

namespace ui
{
// The fields are compared one by one, so a field added to RackSkin must be added here too, or a
// change to it alone is neither stored nor counted. Installing an equal skin leaves the version as
// it is, and pictures drawn earlier stay valid.
void setSkin (const RackSkin& newSkin)
{
    auto& current = skinStore();
    const auto same = current.ink == newSkin.ink && current.inkDim == newSkin.inkDim
                      && current.headerTitle == newSkin.headerTitle && current.scopeTint == newSkin.scopeTint
                      && current.pointer == newSkin.pointer;
    if (! same)
    {
        current = newSkin;
        ++skinChanges();
    }
}

int skinVersion() { return skinChanges(); }
// The reference is to the store itself, so one that is kept shows the colours of later setSkin()
// calls.
const RackSkin& skin() { return skinStore(); }

juce::Colour plateInk() { return skinStore().ink; }
juce::Colour plateInkDim() { return skinStore().inkDim; }

juce::Font uiFont (float height, bool bold)
{
    return juce::Font (juce::FontOptions (height, bold ? juce::Font::bold : juce::Font::plain));
}

// The kerning is a share of the font's height: 0.14 at height 28 adds about 3.9 px to each
// character.
juce::Font engraved (float height, bool bold, float extraKerning)
{
    return uiFont (height, bold).withExtraKerningFactor (extraKerning);
}

// The dark copy must come first, or it would cover the text. Text too long for the area is cut
// without an ellipsis.
void plateText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                juce::Justification justification, juce::Font font, juce::Colour colour)
{
    g.setFont (font);
    g.setColour (withAlpha (juce::Colours::black, 0x8c));
    g.drawText (text, area.translated (0.0f, 1.0f), justification, false);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

float textWidth (const juce::String& text, const juce::Font& font)
{
    return std::ceil (juce::GlyphArrangement::getStringWidth (font, text));
}

void paintRack (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto x = (float) area.getX();
    const auto y = (float) area.getY();
    const auto w = (float) area.getWidth();
    const auto h = (float) area.getHeight();
    const juce::Rectangle<float> whole (x, y, w, h);

    // The origin moves with the area, so the grain stays fixed to the panel wherever the panel
    // lies.
    fillWithPlate (g, whole, { x - 137.0f, y - 61.0f });

    // Runs from about 5 % white at the top left to 30 % black at the bottom, tilted because its
    // end lies 0.3 of the width to the right.
    g.setGradientFill (juce::ColourGradient (withAlpha (juce::Colours::white, 0x0d), x, y,
                                             withAlpha (juce::Colours::black, 0x4c), x + 0.3f * w, y + h, false));
    g.fillRect (whole);

    g.setColour (withAlpha (juce::Colours::white, 0x2e));
    g.fillRect (x, y, w, 1.5f);
    g.setColour (withAlpha (juce::Colours::black, 0x8c));
    g.fillRect (x, y + h - 2.0f, w, 2.0f);
    g.setColour (withAlpha (juce::Colours::black, 0x59));
    g.fillRect (x, y, 1.0f, h);
    g.fillRect (x + w - 1.0f, y, 1.0f, h);

    for (const auto column : { x + 18.0f, x + w - 18.0f })
    {
        rackSlot (g, { column, y + 30.0f });
        rackSlot (g, { column, y + h - 30.0f });
        // A tall panel gets a third slot per side. At 641 px the centres lie 30, 320.5 and 611 px
        // down.
        if (area.getHeight() >= 641)
            rackSlot (g, { column, y + h / 2.0f });
    }
}

void paintHeader (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& productName,
                  const juce::String& tagline)
{
    const auto x = (float) area.getX();
    const auto y = (float) area.getY();
    // From 132 px up this equals the width less 66 px on each side: 600 gives 468. Below that the
    // inner max holds it at zero rather than letting it go negative.
    const auto columnWidth = (float) (std::max (area.getWidth() - 72, 60) - 60);
    const auto left = x + 66.0f;

    const auto brandFont = engraved (28.0f, true, 0.14f);
    const juce::String brand ("ZOVRA");
    plateText (g, brand, { left, y + 10.0f, columnWidth, 32.0f }, juce::Justification::bottomLeft, brandFont,
               plateInk());

    // The brand must be measured in the font it was drawn with. If it is 120 px wide in a 468 px
    // column, the name starts 134 px in and has 334 px left.
    const auto nameLeft = left + textWidth (brand, brandFont) + 14.0f;
    const auto nameWidth = std::max (columnWidth + left - nameLeft, 0.0f);
    plateText (g, productName.toUpperCase(), { nameLeft, y + 10.0f, nameWidth, 30.0f },
               juce::Justification::bottomLeft, engraved (17.0f, true, 0.42f), skin().headerTitle);

    plateText (g, tagline.toUpperCase(), { left, y + 46.0f, columnWidth, 14.0f }, juce::Justification::centredLeft,
               engraved (9.5f, true, 0.3f), plateInkDim());
}

void paintSection (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                   const juce::String& subtitle, juce::Colour accent)
{
    const auto x = (float) area.getX();
    const auto y = (float) area.getY();
    const auto w = (float) area.getWidth();
    const auto h = (float) area.getHeight();
    // Offset by half a pixel and 1 px shorter than the area, a 1 px stroke covers whole pixels.
    // The dark rim stays inside the area, while the light one beneath it reaches 1 px below.
    const auto rimWidth = std::max (w - 1.0f, 0.0f);
    const auto rimHeight = std::max (h - 1.0f, 0.0f);

    g.setColour (withAlpha (juce::Colours::white, 0x1a));
    g.drawRoundedRectangle (x + 0.5f, y + 1.5f, rimWidth, rimHeight, 6.0f, 1.0f);
    g.setColour (withAlpha (juce::Colours::black, 0x8c));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, rimWidth, rimHeight, 6.0f, 1.0f);

    if (title.isEmpty())
        return;

    const auto heading = title.toUpperCase();
    const auto headingRoom = std::max (w - 36.0f, 0.0f);
    auto font = engraved (14.0f, true, 0.3f);
    // A heading that comes within 14 px of the room is set with tighter letters at the same
    // height. With w = 200 the room is 164, so a heading wider than 150 px is tightened. It isn't
    // measured again here, and one that is still too long is cut by plateText().
    if (textWidth (heading, font) > headingRoom - 14.0f)
        font = engraved (14.0f, true, 0.08f);

    g.setColour (accent.interpolatedWith (plateInk(), 0.15f));
    g.fillRoundedRectangle (x + 18.0f, y + 17.5f, 4.0f, 13.0f, 1.5f);

    const auto titleWidth = std::max (headingRoom - 12.0f, 0.0f);
    plateText (g, heading, { x + 30.0f, y + 12.0f, titleWidth, 24.0f }, juce::Justification::centredLeft, font,
               plateInk());

    if (subtitle.isEmpty())
        return;

    const auto small = subtitle.toUpperCase();
    const auto smallFont = engraved (9.0f, true, 0.22f);
    // Measures with the font chosen above, so a tightened heading leaves the subtitle more room.
    // With w = 200 and an 80 px heading, this is x + 122 and the right end x + 182; a subtitle of
    // 60 px is drawn and one of 61 px is not.
    const auto subtitleLeft = x + 30.0f + textWidth (heading, font) + 12.0f;
    const auto right = x + 30.0f + titleWidth;
    // A subtitle is shown whole or not at all.
    if (right >= subtitleLeft + textWidth (small, smallFont))
        plateText (g, small, { subtitleLeft, y + 12.0f, std::max (right - subtitleLeft, 0.0f), 24.0f },
                   juce::Justification::centredLeft, smallFont, plateInkDim());
}

// The bezel is drawn outside the area: 3 px to the left, right and top, and 4 px below, where the
// light copy shows under the dark one. The caller has to leave that margin free.
void paintScreen (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto x = (float) area.getX();
    const auto y = (float) area.getY();
    const auto w = (float) area.getWidth();
    const auto h = (float) area.getHeight();

    g.setColour (withAlpha (juce::Colours::white, 0x1a));
    g.fillRoundedRectangle (x - 3.0f, y - 2.0f, w + 6.0f, h + 6.0f, 8.0f);
    g.setColour (juce::Colour (0xff050605));
    g.fillRoundedRectangle (x - 3.0f, y - 3.0f, w + 6.0f, h + 6.0f, 8.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0b0807).interpolatedWith (skin().scopeTint, 0.05f), x,
                                             y, juce::Colour (0xff030303), x, y + h, false));
    g.fillRoundedRectangle (x, y, w, h, 6.0f);

    // A shadow under the top edge, from 70 % black down to nothing over 12 px, laid over the
    // finished screen.
    g.setGradientFill (juce::ColourGradient (withAlpha (juce::Colours::black, 0xb2), x, y,
                                             juce::Colours::black.withAlpha ((juce::uint8) 0), x, y + 12.0f, false));
    g.fillRoundedRectangle (x, y, w, 12.0f, 6.0f);
}
} // namespace ui

namespace art
{
// A cached image is found again by the address of its bytes, so the data must stay in place and
// unchanged, as the embedded arrays do.
juce::Image load (const void* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

juce::Image load (const SkinImage& image)
{
    const auto bytes = embedded (image);
    return bytes.data != nullptr ? load (bytes.data, bytes.size) : juce::Image();
}

// Opacity is reset because the images would otherwise take it from the caller's last colour. It
// stays at 1 afterwards, even when nothing is drawn.
void nine (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> destination, int border)
{
    g.setOpacity (1.0f);
    if (! image.isValid() || border <= 0)
        return;

    struct Cell
    {
        float start, size, scale;
        int sourceStart, sourceSize;
    };

    // Border cells show B source pixels B / 2 wide. The first and middle cells
    // are stretched by 0.75 px so each overlaps its neighbour and no seam shows;
    // the last ends exactly on the edge. A destination narrower than 2 * (B / 2)
    // drops the middle and lets the borders overlap rather than shrink them.
    const auto edge = (float) border / 2.0f;
    // Works on one axis, so columns and rows share it. A border of 20, a 60 px image and a
    // destination from 0 to 100 give edge 10: the first cell scales by 10.75 / 20, the middle
    // starts at 10 and scales by 80.75 / 20, and the last starts at 90 and scales by 0.5.
    auto cells = [edge, border] (float start, float size, int imageSize) {
        const auto middle = size - 2.0f * edge;
        const int sourceMiddle = imageSize - 2 * border;
        return std::array<Cell, 3> { {
            { start, edge, (edge + 0.75f) / (float) border, 0, border },
            { start + edge, middle, sourceMiddle > 0 ? (middle + 0.75f) / (float) sourceMiddle : 0.0f, border,
              sourceMiddle },
            { start + size - edge, edge, edge / (float) border, imageSize - border, border },
        } };
    };

    const auto columns = cells (destination.getX(), destination.getWidth(), image.getWidth());
    const auto rows = cells (destination.getY(), destination.getHeight(), image.getHeight());

    for (const auto& row : rows)
    {
        // Drops the middle of a short destination: with size 15 and edge 10 it would be -5, and
        // the last cell starts at 5, over the end of the first.
        if (row.size <= 0.0f || row.sourceSize <= 0)
            continue;

        for (const auto& column : columns)
        {
            if (column.size <= 0.0f || column.sourceSize <= 0)
                continue;

            // Refers to the image's own pixels rather than copying them, and limits the drawing to
            // this cell's part of the art.
            const auto source = image.getClippedImage ({ column.sourceStart, row.sourceStart, column.sourceSize,
                                                         row.sourceSize });
            // Scaling comes before moving; the other way round, the cell's start would be scaled
            // as well.
            g.drawImageTransformed (source, juce::AffineTransform::scale (column.scale, row.scale)
                                                .translated (column.start, row.start));
        }
    }
}

void nine (juce::Graphics& g, const SkinImage& image, juce::Rectangle<float> destination)
{
    nine (g, load (image), destination, image.border);
}

// An image fill repeats in both directions, so a 512 px image recurs every 256 units. The scale is
// applied first, which keeps the origin in the caller's units.
void tile (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, juce::Point<float> origin)
{
    g.setFillType (juce::FillType (image, juce::AffineTransform::scale (0.5f).translated (origin)));
    g.fillRect (area);
}
} // namespace art
