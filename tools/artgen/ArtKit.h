#pragma once

// Small float toolkit for the skin artwork: colours, a premultiplied canvas,
// single-channel fields, blurs, periodic noise and rounded-rectangle distances.
// Everything is seeded, so every run gives the same bytes.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace artgen
{

constexpr float pi = 3.14159265358979f;

inline float clamp01 (float v)                   { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float mix (float a, float b, float t)     { return a + (b - a) * t; }
inline float smoothstep (float e0, float e1, float x)
{
    const auto t = clamp01 ((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

struct Rgb
{
    float r = 0, g = 0, b = 0;
};

inline Rgb operator+ (Rgb a, Rgb b)   { return { a.r + b.r, a.g + b.g, a.b + b.b }; }
inline Rgb operator* (Rgb a, float k) { return { a.r * k, a.g * k, a.b * k }; }
inline Rgb operator* (Rgb a, Rgb b)   { return { a.r * b.r, a.g * b.g, a.b * b.b }; }
inline Rgb mix (Rgb a, Rgb b, float t) { return { mix (a.r, b.r, t), mix (a.g, b.g, t), mix (a.b, b.b, t) }; }

// 0xRRGGBB
constexpr Rgb hex (std::uint32_t v)
{
    return { float ((v >> 16) & 0xff) / 255.0f, float ((v >> 8) & 0xff) / 255.0f, float (v & 0xff) / 255.0f };
}

// Premultiplied colour with coverage.
struct Rgba
{
    float r = 0, g = 0, b = 0, a = 0;
};

inline Rgba solid (Rgb c, float alpha = 1.0f) { return { c.r * alpha, c.g * alpha, c.b * alpha, alpha }; }

// Porter-Duff "over" on premultiplied values.
inline Rgba over (Rgba top, Rgba below)
{
    const auto k = 1.0f - top.a;
    return { top.r + below.r * k, top.g + below.g * k, top.b + below.b * k, top.a + below.a * k };
}

struct Vec3
{
    float x = 0, y = 0, z = 0;
};

inline float dot (Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 normalised (Vec3 v)
{
    const auto len = std::sqrt (dot (v, v));
    return len > 0.0f ? Vec3 { v.x / len, v.y / len, v.z / len } : Vec3 { 0, 0, 1 };
}

// Screen axes: x right, y down, z towards the viewer. The panel is lit from the top left.
inline Vec3 panelLight() { return normalised ({ -0.42f, -0.62f, 0.66f }); }

// Blinn-Phong half-vector for a viewer straight above.
inline Vec3 halfVector (Vec3 light) { return normalised ({ light.x, light.y, light.z + 1.0f }); }

class Random
{
public:
    explicit Random (std::uint32_t seed) : engine (seed) {}

    // The standard distributions are not the same on every library; these are.
    float uniform()       { return float (engine() >> 8) * (1.0f / 16777216.0f); }
    float bipolar()       { return uniform() * 2.0f - 1.0f; }
    int below (int n)     { return int (uniform() * float (n)) % n; }
    float gaussian()
    {
        const auto u1 = std::max (uniform(), 1.0e-7f);
        const auto u2 = uniform();
        return std::sqrt (-2.0f * std::log (u1)) * std::cos (2.0f * pi * u2);
    }

private:
    std::mt19937 engine;
};

// One float per pixel: heights, coverage, alpha.
class Field
{
public:
    Field (int w, int h, float value = 0.0f) : width (w), height (h), values (size_t (w * h), value) {}

    float& at (int x, int y)                  { return values[size_t (y * width + x)]; }
    float at (int x, int y) const             { return values[size_t (y * width + x)]; }
    float wrapped (int x, int y) const;

    void fillGaussian (Random&);
    // Rescales to zero mean and unit standard deviation.
    void normalise();

    int width, height;
    std::vector<float> values;
};

enum class Edge { clamp, wrap };

// Separable Gaussian; sigma 0 leaves that axis alone.
Field blurred (const Field&, float sigmaX, float sigmaY, Edge);

// Value noise on a lattice of cellsX by cellsY cells that repeats across the
// unit square, so textures sampled over [0, 1) tile without seams. Each
// further octave doubles the lattice and so repeats over the same square.
class PeriodicNoise
{
public:
    PeriodicNoise (std::uint32_t seed, int cellsX, int cellsY, int octaves = 1);

    // u, v in units of the whole period; result in about [-1, 1].
    float at (float u, float v, float gain = 0.5f) const;

private:
    struct Lattice
    {
        int cellsX, cellsY;
        std::vector<float> values;

        float sample (float u, float v) const;
    };

    std::vector<Lattice> octaves;
};

// Rounded rectangle as a distance field: negative inside, with the outward
// normal of the nearest edge. Straight stretches depend on one axis only,
// which keeps nine-slice borders uniform.
struct RoundRect
{
    float left, top, right, bottom, radius;

    float distance (float x, float y) const { float nx, ny; return distance (x, y, nx, ny); }
    float distance (float x, float y, float& normalX, float& normalY) const;
};

// Premultiplied float image.
class Canvas
{
public:
    Canvas (int w, int h) : width (w), height (h), pixels (size_t (w * h)) {}

    Rgba& at (int x, int y)             { return pixels[size_t (y * width + x)]; }
    const Rgba& at (int x, int y) const { return pixels[size_t (y * width + x)]; }

    void paintOver (const Canvas& top);

    int width, height;
    std::vector<Rgba> pixels;
};

// Evaluates shade (x, y) -> Rgba on an n by n grid inside every pixel and
// averages, which antialiases analytic shapes and fine patterns alike.
template <typename Shader>
Canvas supersampled (int width, int height, int n, Shader&& shade)
{
    Canvas canvas (width, height);
    const auto step = 1.0f / float (n);
    const auto weight = step * step;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            Rgba sum;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                {
                    const auto s = shade (float (x) + (float (i) + 0.5f) * step, float (y) + (float (j) + 0.5f) * step);
                    sum.r += s.r; sum.g += s.g; sum.b += s.b; sum.a += s.a;
                }
            canvas.at (x, y) = { sum.r * weight, sum.g * weight, sum.b * weight, sum.a * weight };
        }

    return canvas;
}

// Coverage of a path, antialiased by JUCE's own rasteriser.
Field coverage (const juce::Path&, int width, int height);

// Alpha of whatever is drawn into a single-channel JUCE image.
template <typename Draw>
Field alphaFromGraphics (int width, int height, Draw&& draw)
{
    juce::Image mask (juce::Image::SingleChannel, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (mask);
        draw (g);
    }
    Field field (width, height);
    const juce::Image::BitmapData data (mask, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            field.at (x, y) = float (*data.getPixelPointer (x, y)) / 255.0f;
    return field;
}

// Soft shadow of a shape: its coverage, blurred, shifted and scaled.
Canvas shadowOf (const Field& shape, float sigma, float offsetX, float offsetY, float opacity);

// Quantises to 8 bits; dither (in 8-bit steps, 0 = none) hides banding in
// soft gradients but would break nine-slice borders, so those pass 0.
juce::Image toImage (const Canvas&, bool withAlpha, float dither = 0.0f, std::uint32_t seed = 1);

} // namespace artgen
