// Tiled and strip textures: brushed rack plate, powder coat, wood.

#include "ArtKit.h"
#include "Painters.h"

namespace artgen
{

juce::Image paintRackPlate()
{
    constexpr int w = 512, h = 256;
    Random random (0x7a0c1u);

    // Streaks are noise smoothed along x only; wrapping every blur and every
    // noise lattice makes the plate repeat in both directions without a seam.
    Field micro (w, h);
    micro.fillGaussian (random);
    micro = blurred (micro, 1.2f, 0.0f, Edge::wrap);
    micro.normalise();

    Field fine (w, h);
    fine.fillGaussian (random);
    fine = blurred (fine, 7.0f, 0.0f, Edge::wrap);
    fine.normalise();

    Field longer (w, h);
    longer.fillGaussian (random);
    longer = blurred (longer, 36.0f, 0.0f, Edge::wrap);
    longer.normalise();

    std::vector<float> rowGain (static_cast<size_t> (h));
    for (auto& g : rowGain)
        g = random.gaussian();

    const PeriodicNoise cloud (0xc10du, 3, 2, 3);

    Field shade (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            shade.at (x, y) = 0.014f * micro.at (x, y)
                            + 0.045f * fine.at (x, y)
                            + 0.045f * longer.at (x, y)
                            + 0.018f * rowGain[size_t (y)]
                            + 0.060f * cloud.at (float (x) / float (w), float (y) / float (h));

    // A few longer, brighter hairlines, as the brush leaves them.
    for (int i = 0; i < 46; ++i)
    {
        const auto y = random.below (h), x0 = random.below (w);
        const auto length = 40 + random.below (260);
        const auto strength = (random.uniform() < 0.3f ? -0.8f : 1.0f) * (0.03f + 0.07f * random.uniform());
        for (int k = 0; k < length; ++k)
            shade.at ((x0 + k) % w, y) += strength * std::pow (std::sin (pi * float (k) / float (length)), 0.6f);
    }

    // Just enough vertical softening that a streak is never a hard pixel row.
    shade = blurred (shade, 0.8f, 0.55f, Edge::wrap);

    const auto navy = hex (0x1c2538);
    const auto sheen = hex (0x8a9ab8);
    Canvas canvas (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto s = shade.at (x, y);
            canvas.at (x, y) = solid (navy * (1.0f + 1.6f * s) + sheen * (0.10f * std::max (s, 0.0f)));
        }

    return toImage (canvas, false, 0.7f, 11);
}

juce::Image paintPowder()
{
    constexpr int n = 1024;
    Random random (0x90d3u);

    // Fine grain plus a broad "orange peel" relief lit from the top left.
    Field grain (n, n);
    grain.fillGaussian (random);
    grain = blurred (grain, 0.75f, 0.75f, Edge::wrap);
    grain.normalise();

    Field peel (n, n);
    peel.fillGaussian (random);
    peel = blurred (peel, 4.5f, 4.5f, Edge::wrap);
    peel.normalise();

    const auto light = panelLight();
    const PeriodicNoise mottle (0x3077u, 4, 4, 3);
    const auto base = hex (0x2b2e35);

    Canvas canvas (n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const auto dx = peel.wrapped (x + 1, y) - peel.wrapped (x - 1, y);
            const auto dy = peel.wrapped (x, y + 1) - peel.wrapped (x, y - 1);
            const auto relief = -(dx * light.x + dy * light.y);
            const auto v = 0.055f * grain.at (x, y) + 0.14f * relief
                         + 0.025f * mottle.at (float (x) / float (n), float (y) / float (n));
            canvas.at (x, y) = solid (base * (1.0f + v));
        }

    return toImage (canvas, false, 0.5f, 12);
}

juce::Image paintWood()
{
    constexpr int w = 96, h = 1600;
    Random random (0x00d5u);

    // Lattices repeat along the strip's length, so it tiles vertically too.
    const PeriodicNoise drift (0xd21fu, 2, 5, 2);
    const PeriodicNoise figure (0xf16eu, 3, 24, 3);
    const PeriodicNoise fibre (0xf1b3u, 64, 40, 2);

    Field pores (w, h);
    for (int i = 0; i < 900; ++i)
    {
        const auto x = random.below (w), y = random.below (h);
        const auto length = 5 + random.below (16);
        for (int k = 0; k < length; ++k)
            pores.at (x, (y + k) % h) += std::sin (pi * float (k) / float (length));
    }
    pores = blurred (pores, 0.45f, 0.8f, Edge::wrap);

    const auto early = hex (0x7a4a2a), late = hex (0x3a2012), dark = hex (0x24130a);

    auto canvas = supersampled (w, h, 2, [&] (float x, float y)
    {
        const auto u = x / float (w), v = y / float (h);

        // Growth rings: nearly straight lines along the strip, wandering slowly.
        const auto growth = u * 9.0f + 0.9f * drift.at (u, v) + 0.04f * figure.at (u, v);
        const auto ring = growth - std::floor (growth);
        const auto lateWood = smoothstep (0.68f, 0.93f, ring) * (1.0f - smoothstep (0.95f, 1.0f, ring));

        // Each year's ring has its own tone.
        const auto year = std::floor (growth);
        const auto tone = 0.5f + 0.5f * std::sin (year * 12.9898f + 4.1f) * std::cos (year * 3.7f);
        auto colour = mix (early, late, 0.25f + 0.75f * lateWood) * (0.9f + 0.2f * tone);
        colour = colour * (1.0f + 0.10f * fibre.at (u, v) + 0.08f * figure.at (u * 0.5f, v));
        return solid (colour);
    });

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            auto& p = canvas.at (x, y);
            const auto k = clamp01 (0.55f * pores.at (x, y));
            p = { mix (p.r, dark.r, k), mix (p.g, dark.g, k), mix (p.b, dark.b, k), 1.0f };
        }

    return toImage (canvas, false, 0.6f, 13);
}

} // namespace artgen
