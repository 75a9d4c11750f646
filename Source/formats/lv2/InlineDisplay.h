#pragma once

// The stereo image as Ardour draws it in a mixer strip's processor box (the
// inline-display extension): the mid/side dot cloud, the width figure and the
// mono-compatibility bar, in the editor's colours. Rendered on the host's GUI
// thread from what the audio thread publishes, without locks; memory is only
// taken when the size changes.
#include "plugin/Readings.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace lv2
{
inline constexpr const char* inlineDisplayInterfaceUri = "http://harrisonconsoles.com/lv2/inlinedisplay#interface";
inline constexpr const char* inlineDisplayQueueDrawUri = "http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw";

// The extension's types, as the host declares them.
struct InlineSurface
{
    unsigned char* data; // ARGB32, premultiplied, native byte order
    int width, height, stride;
};

struct InlineDisplayInterface
{
    InlineSurface* (*render) (void* instance, std::uint32_t width, std::uint32_t maxHeight);
};

struct InlineQueueDraw
{
    void* handle;
    void (*queueDraw) (void* handle);
};

class InlineDisplay
{
public:
    explicit InlineDisplay (const Readings& readings);

    // Null when the host offers too little room to show anything.
    InlineSurface* render (std::uint32_t maxWidth, std::uint32_t maxHeight);

    // The layout for a surface of that room: the size used and its parts.
    struct Layout
    {
        int width = 0, height = 0;
        juce::Rectangle<int> plot, figure, bar;
    };
    static Layout layoutFor (int maxWidth, int maxHeight) noexcept;

private:
    void prepare (const Layout& layout); // allocates: the pixels, the still picture and the glyphs
    void paintDots() noexcept;
    void paintFigure() noexcept;
    void paintBar() noexcept;
    void blend (int x, int y, std::uint32_t premultiplied) noexcept;
    void fill (juce::Rectangle<int> area, juce::Colour colour) noexcept;

    const Readings& readings;
    Layout layout;
    std::vector<std::uint32_t> pixels, still;
    InlineSurface surface {};

    // Coverage of the figure's characters, rendered once per size.
    static constexpr const char* glyphChars = "0123456789%-";
    struct Glyph
    {
        int width = 0;
        std::vector<std::uint8_t> coverage; // width x glyphHeight
    };
    std::array<Glyph, 12> glyphs;
    int glyphHeight = 0;

    std::array<float, Readings::scopeSize> mid {}, side {};
    float scale = 0.0f; // the cloud's full scale, eased from render to render
    int dotSize = 1;
};
} // namespace lv2
