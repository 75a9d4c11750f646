// Round metal parts seen from above: screw, knobs, lamp. Each is shaded per
// sample from a surface normal under the panel light, then antialiased by
// supersampling, and laid over a blurred drop shadow.

#include "ArtKit.h"
#include "Painters.h"

namespace artgen
{

namespace
{
    struct Metal
    {
        Rgb base, specular;
        float ambient, diffuse, shininess, gloss;
    };

    const Metal silver    { hex (0xb9bdc4), hex (0xffffff), 0.34f, 0.62f, 28.0f, 0.55f };
    const Metal turned    { hex (0xb9bdc4), hex (0xffffff), 0.22f, 0.46f, 28.0f, 0.40f };

    Rgb shade (const Metal& m, Vec3 normal, float glossScale = 1.0f)
    {
        const auto light = panelLight();
        const auto diffuse = std::max (0.0f, dot (normal, light));
        const auto specular = std::pow (std::max (0.0f, dot (normal, halfVector (light))), m.shininess);
        // Facets turned up towards the room catch a little more of it.
        const auto room = 0.08f * std::max (0.0f, -normal.y);
        return m.base * (m.ambient + m.diffuse * diffuse + room) + m.specular * (m.gloss * glossScale * specular);
    }

    // Normal of a surface of revolution tilted outwards by `tilt` radians.
    Vec3 radialNormal (float dx, float dy, float r, float tilt)
    {
        if (r < 1.0e-4f)
            return { 0, 0, 1 };
        const auto s = std::sin (tilt);
        return { dx / r * s, dy / r * s, std::cos (tilt) };
    }

    // Circumferential machining marks highlight along the line through the
    // light, as on a turned metal face (tangent-based highlight).
    float turnedHighlight (float dx, float dy, float r, float sharpness)
    {
        if (r < 1.0e-4f)
            return 1.0f;
        const auto h = halfVector (panelLight());
        const auto th = (-dy / r) * h.x + (dx / r) * h.y;
        return std::pow (std::sqrt (std::max (0.0f, 1.0f - th * th)), sharpness);
    }

    // An engraved groove across a surface; offset is the position across the
    // groove relative to its half width (length 0 at the centre line, 1 at a
    // wall). The wall facing the light is lit, the other lies in shadow.
    Rgb groove (Rgb surface, float offsetX, float offsetY)
    {
        const auto light = panelLight();
        const auto planar = std::sqrt (light.x * light.x + light.y * light.y);
        const auto t = -(offsetX * light.x + offsetY * light.y) / planar;

        auto colour = surface * 0.16f;
        colour = mix (colour, surface * 1.2f + hex (0xffffff) * 0.3f, smoothstep (0.5f, 1.0f, t));
        return colour * (1.0f - 0.6f * smoothstep (0.1f, 0.9f, -t));
    }

    Field disc (int size, float cx, float cy, float radius)
    {
        juce::Path path;
        path.addEllipse (cx - radius, cy - radius, radius * 2.0f, radius * 2.0f);
        return coverage (path, size, size);
    }

    // Soft ambient shadow plus a tight contact shadow.
    Canvas dropShadow (int size, float cx, float cy, float radius, float softness, float drop, float depth)
    {
        const auto shape = disc (size, cx, cy, radius);
        auto shadow = shadowOf (shape, softness, 0.0f, drop, 0.5f * depth);
        shadow.paintOver (shadowOf (shape, softness * 0.3f, 0.0f, drop * 0.35f, 0.55f * depth));
        return shadow;
    }

    // 1-D ring texture over the radius: fine lathe rings of varying depth.
    struct Rings
    {
        explicit Rings (std::uint32_t seed) : fine (seed, 240, 1, 2), broad (seed + 1, 24, 1, 2) {}

        // About [0, 1] for r in pixels, up to 240 px.
        float at (float r) const
        {
            const auto u = r / 240.0f;
            const auto wobble = 2.2f * broad.at (u, 0.5f);
            const auto ridges = std::sin (2.0f * pi * r / 1.7f + wobble);
            return clamp01 (0.5f + 0.28f * ridges + 0.35f * fine.at (u, 0.5f) + 0.2f * broad.at (u, 0.5f));
        }

        PeriodicNoise fine, broad;
    };
}

// The rack slot draws this image 6 / 0.33 px wide so that the head, 33 % of
// the width, shows 6 px across. The head is shaded in model units of a 21.5
// unit radius, so its dome, bevel, slot and rings keep their proportions.
juce::Image paintScrew()
{
    constexpr int size = 56;
    constexpr float c = 28.0f, radius = 0.33f * float (size) / 2.0f;
    constexpr float unit = 21.5f / radius; // model units per pixel
    constexpr float bevel = 3.2f, slotHalf = 2.5f, slotAngle = -0.62f, edge = 21.5f;
    const Rings rings (0x5c3e4u);

    const auto slotAcrossX = -std::sin (slotAngle), slotAcrossY = std::cos (slotAngle);

    const auto shadeHead = [&] (float x, float y)
    {
        const auto dx = (x - c) * unit, dy = (y - c) * unit;
        const auto r = std::sqrt (dx * dx + dy * dy);
        if (r > edge)
            return Rgba {};

        // Low dome, then a rounded edge falling away steeply.
        const auto domeEdge = edge - bevel;
        const auto tilt = r < domeEdge ? 0.42f * r / domeEdge
                                       : mix (0.42f, 1.35f, std::pow ((r - domeEdge) / bevel, 1.4f));
        auto colour = shade (silver, radialNormal (dx, dy, r, tilt));
        colour = colour * (0.97f + 0.06f * rings.at (r * 2.0f));

        const auto across = dx * slotAcrossX + dy * slotAcrossY;
        if (std::abs (across) < slotHalf)
        {
            const auto o = across / slotHalf;
            colour = groove (colour * 0.9f, o * slotAcrossX, o * slotAcrossY);
        }

        return solid (colour);
    };
    const auto head = supersampled (size, size, 6, shadeHead);

    // The head sits in a countersink: its shadow is tucked under it and shows
    // only below, so the head's edge is where the image turns transparent.
    auto canvas = dropShadow (size, c, c, radius - 0.5f, 0.6f, 0.9f, 1.0f);
    canvas.paintOver (head);
    return toImage (canvas, true, 0.4f, 21);
}

namespace
{
    struct KnobStyle
    {
        int size;
        float capRadius, bevel, ringOuter, skirtRadius;
        Metal cap;
        Rgb ring, skirt;
        int flutes;
        float dome;
        bool pointer;
        std::uint32_t seed;
    };

    juce::Image paintKnob (const KnobStyle& style)
    {
        const auto c = float (style.size) * 0.5f;
        const Rings rings (style.seed);
        const auto light = panelLight();
        const auto capFace = style.capRadius - style.bevel;

        const Metal ringMetal { style.ring, hex (0x9fb0d0), 0.55f, 0.55f, 30.0f, 0.20f };
        const Metal skirtMetal { style.skirt, style.cap.specular * 0.7f, 0.30f, 0.85f, 18.0f, 0.45f };

        auto knob = supersampled (style.size, style.size, 3, [&] (float x, float y)
        {
            const auto dx = x - c, dy = y - c;
            const auto r = std::sqrt (dx * dx + dy * dy);
            if (r > style.skirtRadius)
                return Rgba {};

            const auto angle = std::atan2 (dy, dx);
            const auto sweep = -(dx * light.x + dy * light.y) / style.skirtRadius;

            if (r > style.ringOuter)
            {
                // Skirt: a rounded shoulder falling away to the panel.
                const auto t = (r - style.ringOuter) / (style.skirtRadius - style.ringOuter);
                auto n = radialNormal (dx, dy, r, mix (0.30f, 1.40f, std::pow (t, 1.3f)));
                auto occlusion = 1.0f;
                if (style.flutes > 0)
                {
                    // Grip flutes tilt the normal along the circumference.
                    const auto phase = angle * float (style.flutes);
                    const auto slope = 0.55f * std::sin (phase);
                    n = normalised ({ n.x - dy / r * slope, n.y + dx / r * slope, n.z });
                    occlusion = 0.78f + 0.22f * std::cos (phase);
                }
                const auto rim = 1.0f - 0.35f * smoothstep (0.82f, 1.0f, t);
                return solid (shade (skirtMetal, n) * (occlusion * rim));
            }

            if (r > style.capRadius)
            {
                // Anodised ring, slightly dished, with fine seams at both sides.
                const auto t = (r - style.capRadius) / (style.ringOuter - style.capRadius);
                const auto n = radialNormal (dx, dy, r, -0.25f * (t - 0.5f));
                auto colour = shade (ringMetal, n) + style.ring * (0.35f * sweep);
                colour = colour + hex (0x8090b0) * (0.10f * turnedHighlight (dx, dy, r, 30.0f));
                const auto seams = smoothstep (0.0f, 1.6f, r - style.capRadius) * smoothstep (0.0f, 1.6f, style.ringOuter - r);
                return solid (colour * (0.35f + 0.65f * seams));
            }

            // Cap: turned face (flat or domed) and a chamfer down to the ring.
            const auto tilt = r < capFace ? style.dome * r / capFace
                                          : mix (0.55f, 0.95f, (r - capFace) / style.bevel);
            const auto n = radialNormal (dx, dy, r, tilt);
            const auto ringTexture = rings.at (r);
            const auto streak = turnedHighlight (dx, dy, r, r < capFace ? 70.0f : 25.0f);

            auto colour = shade (style.cap, n, 0.6f) * (0.96f + 0.08f * ringTexture);
            const auto glow = turnedHighlight (dx, dy, r, 8.0f);
            colour = colour + style.cap.specular * (0.55f * streak * (0.45f + 0.55f * ringTexture) + 0.12f * glow);
            colour = colour + style.cap.base * (0.10f * sweep);
            if (r < 2.5f)
                colour = colour * (0.75f + 0.1f * r);

            if (style.pointer)
            {
                // Engraved index line at twelve o'clock with rounded ends.
                const auto halfWidth = float (style.size) * 0.0075f;
                const auto from = capFace * 0.40f, to = capFace * 0.86f;
                const auto along = std::clamp (-dy, from, to);
                const auto ox = dx / halfWidth, oy = (dy + along) / halfWidth;
                if (ox * ox + oy * oy < 1.0f)
                    colour = groove (colour, ox, oy);
            }

            return solid (colour);
        });

        auto canvas = dropShadow (style.size, c, c, style.skirtRadius,
                                  float (style.size) * 0.018f, float (style.size) * 0.016f, 1.0f);
        canvas.paintOver (knob);
        return toImage (canvas, true, 0.5f, style.seed);
    }
}

juce::Image paintRackKnob()
{
    return paintKnob ({ 320, 104.0f, 7.0f, 122.0f, 146.0f,
                        turned, hex (0x1a1d24), hex (0x2c2f35),
                        0, 0.0f, false, 0x4b0b1u });
}

juce::Image paintBronzeKnob()
{
    const Metal bronze { hex (0xb07a45), hex (0xffe2b8), 0.26f, 0.52f, 26.0f, 0.5f };
    return paintKnob ({ 400, 128.0f, 10.0f, 146.0f, 182.0f,
                        bronze, hex (0x2a1c14), hex (0x6a4528),
                        36, 0.22f, true, 0xb40a5u });
}

// The lamp button draws both lamp images d / 0.468 wide so that the central
// 46.8 % of the width, the glass, comes out d wide; the metal rim lies outside
// it. The glow's alpha falls through one half exactly at the glass's edge.
constexpr int lampSize = 48;
constexpr float lampCentre = 24.0f, glassRadius = 0.468f * float (lampSize) / 2.0f;

juce::Image paintLampOff()
{
    constexpr float c = lampCentre, outer = 18.0f;
    constexpr float unit = 13.4f / glassRadius; // lens model units per pixel
    const auto glass = hex (0x2c1509);
    const auto light = panelLight();

    const auto shadeLamp = [&] (float x, float y)
    {
        const auto dx = x - c, dy = y - c;
        const auto r = std::sqrt (dx * dx + dy * dy);
        if (r > outer)
            return Rgba {};

        if (r >= glassRadius)
        {
            // Turned bezel: a conical chamfer down to the glass, a flat crest
            // with a machined sheen, and a rounded outer edge.
            const auto t = (r - glassRadius) / (outer - glassRadius);
            const auto chamfer = -0.85f * (1.0f - smoothstep (0.3f, 0.45f, t));
            const auto rounded = 1.3f * std::pow (smoothstep (0.6f, 1.0f, t), 1.3f);
            auto colour = shade (silver, radialNormal (dx, dy, r, chamfer + rounded));
            const auto crest = smoothstep (0.4f, 0.5f, t) * (1.0f - smoothstep (0.6f, 0.8f, t));
            colour = colour + hex (0xffffff) * (0.10f * crest * turnedHighlight (dx, dy, r, 12.0f));
            return solid (colour);
        }

        // Unlit lens, shaped in model units of a 13.4 unit radius: darker
        // towards its edge, faint Fresnel rings, a glossy highlight up left and
        // light bounced inside it down right.
        const auto u = dx * unit, v = dy * unit, ru = r * unit;
        const auto t = r / glassRadius;
        const auto n = radialNormal (u, v, ru, 0.75f * t);
        auto colour = glass * (0.35f + 0.65f * (1.0f - t * t)) * (1.0f + 0.06f * std::sin (ru * 2.2f));
        const auto bounce = -(u * light.x + v * light.y) / 13.4f;
        colour = colour + hex (0xff9a40) * (0.10f * smoothstep (0.55f, 0.95f, t) * smoothstep (0.2f, -0.7f, bounce));
        colour = colour + hex (0xffffff) * (0.9f * std::pow (std::max (0.0f, dot (n, halfVector (light))), 90.0f));

        const auto hx = (u + 4.2f) / 5.0f, hy = (v + 6.4f) / 2.6f;
        colour = colour + hex (0xffffff) * (0.16f * (1.0f - smoothstep (0.5f, 1.0f, std::sqrt (hx * hx + hy * hy))));
        return solid (colour);
    };
    const auto lamp = supersampled (lampSize, lampSize, 8, shadeLamp);

    auto canvas = dropShadow (lampSize, c, c, outer, 1.5f, 1.3f, 0.9f);
    canvas.paintOver (lamp);
    return toImage (canvas, true, 0.4f, 24);
}

juce::Image paintLampGlow()
{
    Canvas canvas (lampSize, lampSize);

    for (int y = 0; y < lampSize; ++y)
        for (int x = 0; x < lampSize; ++x)
        {
            const auto dx = float (x) + 0.5f - lampCentre, dy = float (y) + 0.5f - lampCentre;
            const auto r = std::sqrt (dx * dx + dy * dy);
            // Full over the glass, one half at its edge, then a soft spill over
            // the rim, gone well before the image's edge: the halo is drawn
            // 1.7 times larger and must stay on the button.
            const auto disc = 1.0f / (1.0f + std::pow (r / glassRadius, 8.0f));
            const auto a = disc * (1.0f - smoothstep (15.0f, 21.0f, r));
            canvas.at (x, y) = solid (hex (0xffffff), a);
        }

    return toImage (canvas, true);
}

} // namespace artgen
