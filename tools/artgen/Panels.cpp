// Flat panel parts: recess frame, button caps, display bezel, and the glass
// and glow overlays. Recess and caps are drawn nine-slice by the editor, so
// their shading depends only on the distance to the nearest straight edge and
// fades out before the slice border: the middle stretches without smearing.

#include "ArtKit.h"
#include "Painters.h"

namespace artgen
{

juce::Image paintRecess()
{
    constexpr int size = 320;
    constexpr float rim = 9.0f, reach = 28.0f - rim;
    const RoundRect opening { rim, rim, float (size) - rim, float (size) - rim, 6.0f };
    const auto rimColour = hex (0x232222);

    // Shadow cast by each wall, strongest from the top; zero at the slice border.
    const auto fromWall = [] (float distance, float strength)
    {
        return strength * std::pow (clamp01 (1.0f - distance / reach), 1.6f);
    };

    auto canvas = supersampled (size, size, 4, [&] (float x, float y)
    {
        float nx, ny;
        const auto d = opening.distance (x, y, nx, ny);
        if (d > 0.0f)
            return solid (rimColour);

        const auto lit = 1.0f - (1.0f - fromWall (y - rim, 0.72f)) * (1.0f - fromWall (float (size) - rim - y, 0.36f))
                              * (1.0f - fromWall (x - rim, 0.55f)) * (1.0f - fromWall (float (size) - rim - x, 0.45f));
        const auto shadow = Rgba { 0, 0, 0, lit };

        // The lip just inside the rim catches light, most along the bottom.
        const auto lip = mix (hex (0x353434), hex (0x4a4848), 0.5f + 0.5f * ny);
        const auto lipCoverage = 1.0f - smoothstep (0.9f, 1.7f, -d);
        return over (solid (lip, lipCoverage), shadow);
    });

    return toImage (canvas, true);
}

namespace
{
    struct CapStyle
    {
        Rgb body;
        float top, bottom;       // cap edges; the pressed cap sits a pixel lower
        float pillow;            // rounded face: lighter top, darker bottom
        float edgeLight, edgeDark;
        float lineLight;         // a crisp line along the top edge
        float shadowOpacity, shadowDrop, shadowSpread;
    };

    juce::Image paintCap (const CapStyle& style)
    {
        constexpr int w = 200, h = 64;
        const RoundRect cap { 4.0f, style.top, float (w) - 4.0f, style.bottom, 11.0f };
        const RoundRect footprint { cap.left, cap.top + style.shadowDrop, cap.right, cap.bottom + style.shadowDrop, cap.radius };

        auto canvas = supersampled (w, h, 4, [&] (float x, float y)
        {
            float nx, ny;
            const auto d = cap.distance (x, y, nx, ny);
            if (d > 0.0f)
            {
                const auto s = footprint.distance (x, y);
                const auto a = style.shadowOpacity * std::pow (1.0f - smoothstep (-1.0f, style.shadowSpread, s), 1.5f);
                return Rgba { 0, 0, 0, a };
            }

            // All of this fades out within 14 px of the edge, before the 22 px border.
            const auto depth = -d;
            const auto facing = -ny;   // +1 along the top edge, -1 along the bottom
            const auto rounded = 1.0f - smoothstep (0.0f, 2.8f, depth);
            const auto pillow = std::pow (1.0f - smoothstep (0.0f, 14.0f, depth), 1.6f);
            const auto line = smoothstep (0.3f, 0.9f, depth) * (1.0f - smoothstep (1.4f, 2.2f, depth));

            auto colour = style.body * (1.0f + style.pillow * pillow * facing);
            colour = colour * (1.0f - style.edgeDark * rounded * std::max (0.0f, -facing) - 0.18f * rounded * std::abs (nx));
            colour = colour + hex (0xffffff) * (style.edgeLight * rounded * std::max (0.0f, facing)
                                                + style.lineLight * line * std::max (0.0f, facing));
            return solid (colour);
        });

        return toImage (canvas, true);
    }
}

juce::Image paintButtonUp()
{
    return paintCap ({ hex (0x2d2d2f), 3.0f, 57.0f, 0.16f, 0.13f, 0.55f, 0.05f, 0.60f, 2.0f, 4.5f });
}

juce::Image paintButtonDown()
{
    return paintCap ({ hex (0x272728), 4.0f, 58.0f, -0.05f, 0.02f, 0.35f, 0.17f, 0.38f, 1.0f, 3.0f });
}

juce::Image paintBezel()
{
    constexpr int w = 240, h = 180;
    const RoundRect outer { 5.0f, 4.0f, float (w) - 5.0f, float (h) - 8.0f, 20.0f };
    const RoundRect inner { 23.0f, 22.0f, float (w) - 23.0f, float (h) - 26.0f, 9.0f };
    const auto light = panelLight();
    const auto graphite = hex (0x34373d);
    const PeriodicNoise brush (0xbe2e1u, 3, 90, 3);

    juce::Path frame;
    frame.addRoundedRectangle (outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top, outer.radius);
    frame.addRoundedRectangle (inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top, inner.radius);
    frame.setUsingNonZeroWinding (false);
    auto canvas = shadowOf (coverage (frame, w, h), 2.6f, 0.0f, 2.2f, 0.65f);

    const auto body = supersampled (w, h, 3, [&] (float x, float y)
    {
        float ox, oy, ix, iy;
        const auto dOuter = outer.distance (x, y, ox, oy);
        const auto dInner = inner.distance (x, y, ix, iy);
        if (dOuter > 0.0f)
            return Rgba {};

        if (dInner < 0.0f)
        {
            // Shadow the frame casts onto the display, deepest under the top edge.
            const auto a = 0.55f * (1.0f - smoothstep (0.0f, 9.0f, -dInner)) * (0.45f + 0.55f * std::max (0.0f, -iy));
            return Rgba { 0, 0, 0, a };
        }

        // Rounded outer edge, flat brushed face, chamfer down into the opening.
        Vec3 n { 0, 0, 1 };
        const auto outerTilt = 1.2f * (1.0f - smoothstep (0.0f, 4.0f, -dOuter));
        const auto innerTilt = 0.85f * (1.0f - smoothstep (1.0f, 4.5f, dInner));
        if (outerTilt > 0.0f) n = { ox * std::sin (outerTilt), oy * std::sin (outerTilt), std::cos (outerTilt) };
        if (innerTilt > 0.0f) n = { -ix * std::sin (innerTilt), -iy * std::sin (innerTilt), std::cos (innerTilt) };

        const auto diffuse = std::max (0.0f, dot (n, light));
        const auto specular = std::pow (std::max (0.0f, dot (n, halfVector (light))), 20.0f);
        const auto grain = brush.at (x / float (w), y / float (h));
        auto colour = graphite * (0.45f + 0.75f * diffuse + 0.06f * grain - 0.12f * (y / float (h)));
        colour = colour + hex (0xd8dde6) * (0.28f * specular);
        if (dInner < 1.0f)
            colour = colour * (0.25f + 0.75f * clamp01 (dInner));
        return solid (colour);
    });

    canvas.paintOver (body);
    return toImage (canvas, true, 0.5f, 31);
}

juce::Image paintGlass()
{
    constexpr int w = 512, h = 320;

    // Drawn with JUCE gradients and paths as alpha, then softened.
    const auto sharp = alphaFromGraphics (w, h, [] (juce::Graphics& g)
    {
        // Broad sheen over the upper left, bounded by a gentle curve.
        juce::Path sheen;
        sheen.startNewSubPath (0.0f, 0.0f);
        sheen.lineTo (410.0f, 0.0f);
        sheen.quadraticTo (250.0f, 95.0f, 0.0f, 215.0f);
        sheen.closeSubPath();
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.24f), 0.0f, 0.0f,
                             juce::Colours::white.withAlpha (0.03f), 260.0f, 170.0f, false });
        g.fillPath (sheen);

        // A thinner streak further down, parallel to the first.
        juce::Path streak;
        streak.startNewSubPath (512.0f, 40.0f);
        streak.quadraticTo (300.0f, 170.0f, 60.0f, 320.0f);
        streak.lineTo (120.0f, 320.0f);
        streak.quadraticTo (330.0f, 190.0f, 512.0f, 82.0f);
        streak.closeSubPath();
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.09f), 512.0f, 40.0f,
                             juce::Colours::white.withAlpha (0.0f), 80.0f, 320.0f, false });
        g.fillPath (streak);

        // Light along the top edge of the pane.
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.22f), 0.0f, 0.0f,
                             juce::Colours::white.withAlpha (0.0f), 512.0f, 0.0f, false });
        g.fillRect (0.0f, 0.0f, 512.0f, 1.5f);
    });

    const auto edges = blurred (sharp, 2.0f, 2.0f, Edge::clamp);
    const auto haze = blurred (sharp, 14.0f, 14.0f, Edge::clamp);

    Canvas canvas (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            canvas.at (x, y) = solid (hex (0xffffff), clamp01 (0.7f * edges.at (x, y) + 0.3f * haze.at (x, y)));

    return toImage (canvas, true, 0.45f, 32);
}

juce::Image paintMeterGlow()
{
    constexpr int w = 512, h = 320;
    const auto hot = hex (0xffcf7a), warm = hex (0xff9a2e), ember = hex (0xe8611a);

    Canvas canvas (w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto px = float (x) + 0.5f, py = float (y) + 0.5f;
            const auto ex = (px - 256.0f) / 250.0f, ey = (py - 190.0f) / 175.0f;
            const auto d = std::sqrt (ex * ex + ey * ey);

            // A wide glow over a brighter source low in the middle; it falls to
            // nothing at the borders so the overlay has no edge.
            const auto cx = (px - 256.0f) / 120.0f, cy = (py - 220.0f) / 80.0f;
            const auto core = std::exp (-(cx * cx + cy * cy));
            const auto wx = (px - 256.0f) / 256.0f, wy = (py - 160.0f) / 160.0f;
            const auto window = 1.0f - smoothstep (0.45f, 1.0f, std::sqrt (wx * wx + wy * wy));
            const auto a = clamp01 ((0.62f * std::exp (-2.4f * d * d) + 0.30f * core) * window);

            const auto colour = d < 0.6f ? mix (hot, warm, d / 0.6f) : mix (warm, ember, smoothstep (0.6f, 1.4f, d));
            canvas.at (x, y) = solid (mix (colour, hot, 0.5f * core), a);
        }

    return toImage (canvas, true, 0.8f, 33);
}

} // namespace artgen
