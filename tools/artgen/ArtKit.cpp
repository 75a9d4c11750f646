/*
 * Makes the building blocks of generated artwork out of float grids and ends in 8-bit JUCE images.
 * Noise and path coverage come as scalar values, which blurring and normalising reshape; shadows
 * turn a coverage field into a canvas, canvases are layered over each other, and the last step
 * dithers one into an image. Canvas colours are premultiplied by their alpha throughout, and only
 * the conversion to bytes divides it out again. Random content depends on the generator or seed
 * passed in, so the order of draws is part of the result.
 */
#include "ArtKit.h"

#include <algorithm>

namespace artgen
{

float Field::wrapped (int x, int y) const
{
    // The remainder keeps the sign of x, so negatives need one width added: with width 8, -1 stays
    // -1 and becomes 7.
    x %= width;  if (x < 0) x += width;
    y %= height; if (y < 0) y += height;
    return at (x, y);
}

void Field::fillGaussian (Random& random)
{
    for (auto& v : values)
        v = random.gaussian();
}

// Shifts and scales the values to mean 0 and deviation 1, summing in double so that large fields
// keep their precision.
void Field::normalise()
{
    double sum = 0, squares = 0;
    for (auto v : values) { sum += v; squares += double (v) * v; }

    const auto n = double (values.size());
    const auto mean = sum / n;
    // Rounding can push the variance of a nearly flat field below zero; the floor keeps the root
    // real and the division below finite.
    const auto deviation = std::sqrt (std::max (squares / n - mean * mean, 1.0e-12));

    for (auto& v : values)
        v = float ((v - mean) / deviation);
}

namespace
{
    std::vector<float> gaussianKernel (float sigma)
    {
        // Three sigmas to each side, at least one sample: sigma 1.5 gives radius 5 and 11 weights.
        // Sigma must be above zero, which the caller checks.
        const auto radius = std::max (1, int (std::ceil (sigma * 3.0f)));
        std::vector<float> kernel (size_t (2 * radius + 1));
        float sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += kernel[size_t (i + radius)] = std::exp (-0.5f * float (i * i) / (sigma * sigma));
        // Weights that sum to 1 leave a flat field at its level.
        for (auto& k : kernel)
            k /= sum;
        return kernel;
    }

    int edgeIndex (int i, int size, Edge edge)
    {
        // The second remainder brings any distance into range, even when the kernel is wider than
        // the field: for size 8, -1 reads 7 and -9 reads 7.
        if (edge == Edge::wrap)
            return ((i % size) + size) % size;
        return std::clamp (i, 0, size - 1);
    }

    // One pass along rows (horizontal) or columns.
    Field blurPass (const Field& in, float sigma, bool horizontal, Edge edge)
    {
        Field out (in.width, in.height);
        const auto kernel = gaussianKernel (sigma);
        const auto radius = int (kernel.size() / 2);

        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x)
            {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k)
                {
                    const auto w = kernel[size_t (k + radius)];
                    sum += w * (horizontal ? in.at (edgeIndex (x + k, in.width, edge), y)
                                           : in.at (x, edgeIndex (y + k, in.height, edge)));
                }
                out.at (x, y) = sum;
            }

        return out;
    }
}

// A Gaussian separates, so a pass per axis gives the two-dimensional blur at far less cost. A
// sigma of zero or less leaves its axis untouched.
Field blurred (const Field& in, float sigmaX, float sigmaY, Edge edge)
{
    Field out = in;
    if (sigmaX > 0.0f) out = blurPass (out, sigmaX, true, edge);
    if (sigmaY > 0.0f) out = blurPass (out, sigmaY, false, edge);
    return out;
}

PeriodicNoise::PeriodicNoise (std::uint32_t seed, int cellsX, int cellsY, int octaveCount)
{
    Random random (seed);
    for (int o = 0; o < octaveCount; ++o)
    {
        // Each octave doubles the cells, 4, 8, 16, so all of them repeat over the same unit
        // period. They are drawn in turn from one generator, so adding an octave leaves the
        // coarser ones as they were.
        Lattice lattice { cellsX << o, cellsY << o, {} };
        lattice.values.resize (size_t (lattice.cellsX * lattice.cellsY));
        for (auto& v : lattice.values)
            v = random.bipolar();
        octaves.push_back (std::move (lattice));
    }
}

float PeriodicNoise::Lattice::sample (float u, float v) const
{
    const auto fx = u * float (cellsX), fy = v * float (cellsY);
    const auto x0 = int (std::floor (fx)), y0 = int (std::floor (fy));
    const auto tx = fx - float (x0), ty = fy - float (y0);

    // Quintic fade: no visible lattice creases in the shading.
    const auto fade = [] (float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); };
    const auto value = [this] (int ix, int iy)
    {
        // Wrapping the corners makes the noise tile: at u = 1 the cell index equals cellsX and
        // reads column 0, as u = 0 does.
        ix = ((ix % cellsX) + cellsX) % cellsX;
        iy = ((iy % cellsY) + cellsY) % cellsY;
        return values[size_t (iy * cellsX + ix)];
    };

    const auto sx = fade (tx), sy = fade (ty);
    const auto top = mix (value (x0, y0), value (x0 + 1, y0), sx);
    const auto bottom = mix (value (x0, y0 + 1), value (x0 + 1, y0 + 1), sx);
    return mix (top, bottom, sy);
}

float PeriodicNoise::at (float u, float v, float gain) const
{
    float sum = 0, amplitude = 1, total = 0;
    for (auto& lattice : octaves)
    {
        sum += amplitude * lattice.sample (u, v);
        total += amplitude;
        amplitude *= gain;
    }
    // Dividing by the summed weights (1.75 for three octaves at gain 0.5) keeps the level
    // independent of the octave count. At least one octave is needed.
    return sum / total;
}

// Signed distance to the outline, negative inside, with the outward normal. For a box of 100 by 40
// from the origin with radius 10, the point (93, 34) has qx 3 and qy 4, so it lies 5 - 10 = -5
// from the edge with normal (0.6, 0.8).
float RoundRect::distance (float x, float y, float& normalX, float& normalY) const
{
    const auto cx = 0.5f * (left + right), cy = 0.5f * (top + bottom);
    const auto px = x - cx, py = y - cy;
    const auto qx = std::abs (px) - (0.5f * (right - left) - radius);
    const auto qy = std::abs (py) - (0.5f * (bottom - top) - radius);
    const auto sx = px < 0.0f ? -1.0f : 1.0f, sy = py < 0.0f ? -1.0f : 1.0f;

    if (qx > 0.0f && qy > 0.0f)
    {
        const auto len = std::sqrt (qx * qx + qy * qy);
        normalX = sx * qx / len;
        normalY = sy * qy / len;
        return len - radius;
    }

    // Outside the corner zones the nearer straight side decides; a tie goes to top or bottom.
    if (qx > qy)
    {
        normalX = sx; normalY = 0;
        return qx - radius;
    }

    normalX = 0; normalY = sy;
    return qy - radius;
}

// Pixels are paired by index, so both canvases must have the same size.
void Canvas::paintOver (const Canvas& top)
{
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = over (top.pixels[i], pixels[i]);
}

Field coverage (const juce::Path& path, int width, int height)
{
    return alphaFromGraphics (width, height, [&] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white);
        g.fillPath (path);
    });
}

Canvas shadowOf (const Field& shape, float sigma, float offsetX, float offsetY, float opacity)
{
    const auto soft = blurred (shape, sigma, sigma, Edge::clamp);
    Canvas shadow (shape.width, shape.height);

    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x)
        {
            // Bilinear read at the shifted position; outside is empty.
            const auto fx = float (x) - offsetX, fy = float (y) - offsetY;
            // An offset of 2.5 makes column 10 read from 7.5, halfway between columns 7 and 8, so
            // positive offsets move the shadow right and down.
            const auto x0 = int (std::floor (fx)), y0 = int (std::floor (fy));
            const auto tx = fx - float (x0), ty = fy - float (y0);
            const auto read = [&] (int ix, int iy)
            {
                return (ix < 0 || iy < 0 || ix >= shape.width || iy >= shape.height) ? 0.0f : soft.at (ix, iy);
            };
            const auto a = mix (mix (read (x0, y0), read (x0 + 1, y0), tx),
                                mix (read (x0, y0 + 1), read (x0 + 1, y0 + 1), tx), ty);
            shadow.at (x, y) = { 0, 0, 0, a * opacity };
        }

    return shadow;
}

juce::Image toImage (const Canvas& canvas, bool withAlpha, float dither, std::uint32_t seed)
{
    juce::Image image (withAlpha ? juce::Image::ARGB : juce::Image::RGB,
                       canvas.width, canvas.height, true, juce::SoftwareImageType());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    Random random (seed);

    // Triangular noise of +-dither steps.
    const auto noise = [&] { return dither * (random.uniform() - random.uniform()); };
    const auto toByte = [] (float v) { return (int) std::lround (std::clamp (v, 0.0f, 255.0f)); };

    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
        {
            const auto& p = canvas.at (x, y);
            // Both noises are drawn for every pixel, used or not, so the pattern does not shift
            // with the content. The three channels share one value, which varies brightness rather
            // than hue.
            const auto colourNoise = noise();
            const auto alphaNoise = noise();

            if (! withAlpha)
            {
                auto* out = reinterpret_cast<juce::PixelRGB*> (data.getPixelPointer (x, y));
                out->setARGB (255, (juce::uint8) toByte (p.r * 255.0f + colourNoise),
                                   (juce::uint8) toByte (p.g * 255.0f + colourNoise),
                                   (juce::uint8) toByte (p.b * 255.0f + colourNoise));
                continue;
            }

            auto* out = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            // Fully clear and fully opaque pixels get no alpha noise and stay exact.
            const auto a = toByte (p.a * 255.0f + (p.a > 0.0f && p.a < 1.0f ? alphaNoise : 0.0f));
            // Leaving here also keeps a zero p.a out of the division below.
            if (a == 0)
            {
                out->setARGB (0, 0, 0, 0);
                continue;
            }

            // JUCE keeps ARGB premultiplied; store the nearest premultiplied
            // value of the 8-bit straight colour, so the PNG writer's
            // unpremultiply gives the colour back as closely as 8 bits allow.
            const auto premultiplied = [&] (float channel)
            {
                const auto straight = toByte (channel / p.a * 255.0f + colourNoise);
                // Adding 127 rounds to nearest, and the result cannot exceed a: straight 128 at
                // alpha 128 gives 16511 / 255 = 64.
                return (juce::uint8) ((straight * a + 127) / 255);
            };
            out->setARGB ((juce::uint8) a, premultiplied (p.r), premultiplied (p.g), premultiplied (p.b));
        }

    return image;
}

} // namespace artgen
