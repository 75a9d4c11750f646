/*
 * Draws a small picture of the stereo image into a pixel buffer the host can show: a cloud of
 * mid/side dots, the width as a percentage and a correlation bar. render picks a layout for the
 * space offered and calls prepare when the size changes, which draws the fixed parts and the
 * characters once through JUCE. Each frame then copies the fixed picture and blends the moving
 * parts over it by hand, from the atomics in readings. The returned surface points into pixels, so
 * it holds good until the next prepare.
 */
#include "formats/lv2/InlineDisplay.h"

#include "editor/EditorColours.h"
#include "editor/WidthScope.h"
#include "ui/UiKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace lv2
{
namespace
{
constexpr int largestSide = 2048;

// Colour channels already multiplied by alpha, as blend and scaled expect.
std::uint32_t premultiplied (juce::Colour colour) noexcept { return colour.getPixelARGB().getNativeARGB(); }

// A premultiplied pixel scaled by coverage (0 to 255).
std::uint32_t scaled (std::uint32_t pixel, std::uint32_t coverage) noexcept
{
    // Each byte is scaled on its own, and adding 127 rounds to nearest: 200 at coverage 128 gives
    // 25727 / 255, so 100. No result exceeds 255, so nothing carries into the next channel.
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((pixel >> shift) & 0xffu) * coverage + 127u) / 255u) << shift;
    return out;
}

// Keeps NaN and infinity out of the scale, the clamps and the rounding to pixels that follow.
float finiteOr (float value, float fallback) noexcept { return std::isfinite (value) ? value : fallback; }
} // namespace

InlineDisplay::InlineDisplay (const Readings& r) : readings (r) {}

// Works down from the width, then gives the plot the largest square left over. For 200 by 200 the
// margin is 5, the text 24 and the bar 12, so 51 pixels go below the plot, its side is 144 and the
// full height is used. For 100 by 400 the width limits the side to 96 and the picture is only 125
// high.
InlineDisplay::Layout InlineDisplay::layoutFor (int maxWidth, int maxHeight) noexcept
{
    Layout l;
    const int w = std::min (maxWidth, largestSide);
    const int room = std::min (maxHeight, largestSide);
    if (w < 24 || room < 24)
        return l;

    const int margin = std::max (2, w / 40);
    const int textHeight = std::clamp ((int) std::lround (w * 0.15), 9, 24);
    const int barHeight = std::clamp ((int) std::lround (w * 0.06), 4, 12);
    const int below = textHeight + barHeight + 3 * margin;
    const int side = std::min (w - 2 * margin, room - margin - below);
    if (side < 12)
        return l;

    l.width = w;
    l.height = margin + side + below;
    l.plot = { (w - side) / 2, margin, side, side };
    l.figure = { margin, l.plot.getBottom() + margin, w - 2 * margin, textHeight };
    l.bar = { margin, l.figure.getBottom() + margin, w - 2 * margin, barHeight };
    return l;
}

InlineSurface* InlineDisplay::render (std::uint32_t maxWidth, std::uint32_t maxHeight)
{
    // Limited while still unsigned, so a huge size from the host cannot turn negative as an int.
    const auto wanted = layoutFor ((int) std::min<std::uint32_t> (maxWidth, largestSide),
                                   (int) std::min<std::uint32_t> (maxHeight, largestSide));
    if (wanted.width == 0)
        return nullptr;
    if (wanted.width != layout.width || wanted.height != layout.height)
        prepare (wanted);

    // Overwrites the whole last frame, so the dots and text blended below do not pile up. Both
    // buffers have the size prepare gave them.
    std::copy (still.begin(), still.end(), pixels.begin());
    paintDots();
    paintFigure();
    paintBar();
    return &surface;
}

void InlineDisplay::prepare (const Layout& l)
{
    layout = l;
    const int w = l.width, h = l.height;
    pixels.assign ((std::size_t) (w * h), 0u);
    still.assign ((std::size_t) (w * h), 0u);
    // Taken after the assign, which may move the buffer. Anything that resizes pixels later must
    // set this pointer again.
    surface = { reinterpret_cast<unsigned char*> (pixels.data()), w, h, w * (int) sizeof (std::uint32_t) };
    dotSize = l.plot.getWidth() >= 150 ? 2 : 1;

    // What never moves, drawn once: the ground, the plot's rings and axes, the bar's track.
    juce::Image picture (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    {
        juce::Graphics g (picture);
        g.fillAll (ui::colours::well);
        const auto plot = l.plot.toFloat();
        const float r = 0.48f * plot.getWidth(), cx = plot.getCentreX(), cy = plot.getCentreY();
        const float line = dotSize > 1 ? 1.0f : 0.8f;
        g.setColour (ui::colours::border.withAlpha ((juce::uint8) 0x99));
        g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, line);
        g.drawLine (cx, cy - r, cx, cy + r, line);
        g.drawLine (cx - r, cy, cx + r, cy, line);
        // The cosine of 45 degrees, so the diagonals end on the ring.
        const float d = 0.7071f * r;
        g.setColour (ui::colours::border.withAlpha ((juce::uint8) 0x66));
        g.drawLine (cx - d, cy - d, cx + d, cy + d, line);
        g.drawLine (cx + d, cy - d, cx - d, cy + d, line);
        if (l.plot.getWidth() >= 150)
        {
            g.setColour (ui::colours::dim);
            g.setFont (ui::uiFont (10.0f, true));
            g.drawText ("M", juce::Rectangle<float> (cx - 10.0f, cy - r - 2.0f, 20.0f, 12.0f),
                        juce::Justification::centred, true);
            g.drawText ("L", juce::Rectangle<float> (cx - d - 16.0f, cy - d - 14.0f, 14.0f, 12.0f),
                        juce::Justification::centred, true);
            g.drawText ("R", juce::Rectangle<float> (cx + d + 2.0f, cy - d - 14.0f, 14.0f, 12.0f),
                        juce::Justification::centred, true);
        }
        g.setColour (ui::colours::track);
        g.fillRoundedRectangle (l.bar.toFloat(), std::min (3.0f, 0.5f * (float) l.bar.getHeight()));
    }
    {
        // Read after the Graphics above is gone, so its drawing is complete. Rows are copied one
        // by one because an image's line stride may be wider than w pixels.
        const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            std::memcpy (still.data() + (std::size_t) (y * w), data.getLinePointer (y),
                         (std::size_t) w * sizeof (std::uint32_t));
    }

    // The figure's characters, white coverage to be tinted when drawn.
    glyphHeight = l.figure.getHeight();
    const auto font = ui::uiFont ((float) glyphHeight * 0.92f, true);
    for (std::size_t i = 0; i < glyphs.size(); ++i)
    {
        const juce::String text = juce::String::charToString ((juce::juce_wchar) (unsigned char) glyphChars[i]);
        auto& glyph = glyphs[i];
        // At least one pixel, so the mask is a valid image even for a character with no width.
        glyph.width = std::max (1, (int) std::ceil (juce::GlyphArrangement::getStringWidth (font, text)));
        juce::Image mask (juce::Image::SingleChannel, glyph.width, glyphHeight, true, juce::SoftwareImageType());
        {
            juce::Graphics g (mask);
            g.setColour (juce::Colours::white);
            g.setFont (font);
            g.drawText (text, 0, 0, glyph.width, glyphHeight, juce::Justification::centred, false);
        }
        glyph.coverage.assign ((std::size_t) (glyph.width * glyphHeight), 0);
        const juce::Image::BitmapData data (mask, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < glyphHeight; ++y)
            for (int x = 0; x < glyph.width; ++x)
                glyph.coverage[(std::size_t) (y * glyph.width + x)] = *data.getPixelPointer (x, y);
    }
}

// Source over target, both premultiplied. With a source alpha of 128, 127/255 of the target stays:
// a full channel of 255 keeps 127, and adding at most 128 cannot overflow. Pixels outside the
// picture are dropped, so callers need not clip.
void InlineDisplay::blend (int x, int y, std::uint32_t source) noexcept
{
    if (x < 0 || y < 0 || x >= layout.width || y >= layout.height)
        return;
    auto& target = pixels[(std::size_t) (y * layout.width + x)];
    const std::uint32_t keep = 255u - (source >> 24);
    target = source + scaled (target, keep);
}

void InlineDisplay::fill (juce::Rectangle<int> area, juce::Colour colour) noexcept
{
    const auto source = premultiplied (colour);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            blend (x, y, source);
}

void InlineDisplay::paintDots() noexcept
{
    constexpr int n = Readings::scopeSize;
    // The second remainder handles a negative index, since % keeps the sign: -1 becomes n - 1.
    const int write = ((readings.scopeWrite.load (std::memory_order_relaxed) % n) + n) % n;
    // The largest |mid| + |side| is a bound on both coordinates of every dot. Each reading is
    // loaded once, so the peak and the dots agree even if the atomics change meanwhile.
    float peak = 0.0f;
    for (std::size_t i = 0; i < (std::size_t) n; ++i)
    {
        mid[i] = finiteOr (readings.scopeMid[i].load (std::memory_order_relaxed), 0.0f);
        side[i] = finiteOr (readings.scopeSide[i].load (std::memory_order_relaxed), 0.0f);
        peak = std::max (peak, std::abs (mid[i]) + std::abs (side[i]));
    }
    // Silence is a calm, empty plot.
    if (peak < 1.0e-5f)
        return;
    // The cloud fills the plot; a louder passage rescales at once, a quieter one slowly.
    scale = peak > scale ? peak : scale + (peak - scale) * 0.15f;

    const auto plot = layout.plot.toFloat();
    // scale is never below peak here, and silence has returned already, so this cannot divide by
    // zero. From a scale of 1, a peak of 0.5 brings it to 0.925, then to about 0.861.
    const float r = 0.48f * plot.getWidth(), k = r / scale;
    const float cx = plot.getCentreX(), cy = plot.getCentreY();
    // Starts at the write position and paints the newest last, on top. Opacity grows with the
    // square of age: 0.08 at the start, 0.23 halfway and almost 0.68 at the end.
    for (int i = 0; i < n; ++i)
    {
        const auto at = (std::size_t) ((write + i) % n);
        const float age = (float) i / (float) n;
        const auto colour = premultiplied (kAccent.withAlpha (0.08f + 0.6f * age * age));
        // Positive side goes left and positive mid goes up, so equal positive values fall on the
        // diagonal marked L. Half the dot's size is taken off to centre it on the point.
        const int x = (int) std::floor (cx - std::clamp (side[at] * k, -r, r) - 0.5f * (float) dotSize + 0.5f);
        const int y = (int) std::floor (cy - std::clamp (mid[at] * k, -r, r) - 0.5f * (float) dotSize + 0.5f);
        for (int dy = 0; dy < dotSize; ++dy)
            for (int dx = 0; dx < dotSize; ++dx)
                blend (x + dx, y + dy, colour);
    }
}

void InlineDisplay::paintFigure() noexcept
{
    // The limits keep the text well inside its 16 bytes: the longest is "-99999%". A reading of
    // 127.6 shows as "128%".
    const auto width =
        std::clamp (finiteOr (readings.widthPercent.load (std::memory_order_relaxed), 0.0f), -99999.0f, 99999.0f);
    char text[16];
    std::snprintf (text, sizeof text, "%ld%%", std::lround (width));

    // Measured first so the text can be centred. A character without a glyph is skipped here and
    // when drawing, so both passes agree on the width.
    int total = 0;
    for (const char* c = text; *c != '\0'; ++c)
        if (const char* at = std::strchr (glyphChars, *c))
            total += glyphs[(std::size_t) (at - glyphChars)].width;

    const auto colour = premultiplied (kAccent);
    int x = layout.figure.getCentreX() - total / 2;
    for (const char* c = text; *c != '\0'; ++c)
    {
        const char* at = std::strchr (glyphChars, *c);
        if (at == nullptr)
            continue;
        const auto& glyph = glyphs[(std::size_t) (at - glyphChars)];
        for (int y = 0; y < glyphHeight; ++y)
            for (int gx = 0; gx < glyph.width; ++gx)
                if (const auto coverage = glyph.coverage[(std::size_t) (y * glyph.width + gx)])
                    blend (x + gx, layout.figure.getY() + y, scaled (colour, coverage));
        x += glyph.width;
    }
}

void InlineDisplay::paintBar() noexcept
{
    // From the centre towards +1 (mono-safe) or -1 (out of phase), as on the editor.
    const float c = std::clamp (finiteOr (readings.correlation.load (std::memory_order_relaxed), 1.0f), -1.0f, 1.0f);
    const auto bar = layout.bar;
    const int xc = bar.getX() + bar.getWidth() / 2;
    // Maps -1 to the bar's left end and +1 to its right. With a bar at 5, 190 wide, the centre is
    // 100 and a correlation of 0.5 reaches 148.
    const int xv = bar.getX() + (int) std::lround ((c + 1.0f) * 0.5f * (float) bar.getWidth());
    // The extra pixel on the right keeps a sliver visible when the correlation is 0 and both ends
    // meet.
    fill (juce::Rectangle<int>::leftTopRightBottom (std::min (xc, xv), bar.getY(), std::max (xc, xv) + 1,
                                                    bar.getBottom()),
          WidthScope::correlationColour (c).withAlpha ((juce::uint8) 0xd9));
    // The centre mark comes last so the fill cannot cover it, and stands out one pixel above and
    // below.
    fill ({ xc, bar.getY() - 1, 1, bar.getHeight() + 2 }, ui::colours::dim.withAlpha ((juce::uint8) 0xb2));
}
} // namespace lv2
