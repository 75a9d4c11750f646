#include "ui/StillLayer.h"

#include "ui/UiKit.h"

#include <cmath>
#include <utility>

namespace ui
{
namespace
{
// A scale whose product with `scale` is exactly one, so the copy is a plain
// translation and the renderer blits instead of resampling.
float inverseOf (float scale)
{
    const auto inverse = 1.0f / scale;
    for (const auto candidate : { inverse, std::nextafter (inverse, 0.0f), std::nextafter (inverse, 2.0f * inverse) })
        if (juce::exactlyEqual (candidate * scale, 1.0f))
            return candidate;
    return inverse;
}

class CopiedFromLayer : public juce::CachedComponentImage
{
public:
    CopiedFromLayer (juce::Component& c, StillLayer& l) : owner (c), layer (l) {}

    void paint (juce::Graphics& g) override { layer.paintStillPart (g, owner); }

    bool invalidateAll() override
    {
        layer.invalidate (owner);
        return true;
    }

    bool invalidate (const juce::Rectangle<int>&) override { return invalidateAll(); }
    void releaseResources() override {}

private:
    juce::Component& owner;
    StillLayer& layer;
};
} // namespace

StillLayer::StillLayer (juce::Component& p, Painter paintPanel) : panel (p), painter (std::move (paintPanel)) {}

StillLayer::~StillLayer() = default;

StillLayer::Part* StillLayer::find (const juce::Component& control) noexcept
{
    for (auto& part : parts)
        if (part.control == &control)
            return &part;
    return nullptr;
}

void StillLayer::holdWhole (juce::Component& control)
{
    parts.push_back ({ &control, {} });
    control.setOpaque (true);
    control.setCachedComponentImage (new CopiedFromLayer (control, *this));
}

void StillLayer::holdStillPart (juce::Component& control, Painter paintStill)
{
    parts.push_back ({ &control, std::move (paintStill) });
}

void StillLayer::invalidateAll() noexcept { image = {}; }

void StillLayer::invalidate (const juce::Component& control) noexcept
{
    if (auto* part = find (control))
        part->drawn = false;
}

juce::Rectangle<int> StillLayer::placeOf (const juce::Component& control) const
{
    return panel.getLocalArea (&control, control.getLocalBounds());
}

bool StillLayer::prepare (juce::Graphics& g, Part* part)
{
    const auto contextScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (contextScale > 0.0f) || panel.getWidth() <= 0 || panel.getHeight() <= 0)
        return false;

    if (! image.isValid() || ! juce::exactlyEqual (contextScale, scale) || skin != skinVersion())
    {
        scale = contextScale;
        skin = skinVersion();
        // Opaque, as a window is: copying it into one is a plain copy of rows.
        image = juce::Image (juce::Image::RGB, (int) std::ceil ((float) panel.getWidth() * scale),
                             (int) std::ceil ((float) panel.getHeight() * scale), false, juce::SoftwareImageType());
        juce::Graphics canvas (image);
        canvas.addTransform (juce::AffineTransform::scale (scale));
        painter (canvas);
        for (auto& each : parts)
            each.drawn = false;
    }

    if (part != nullptr && ! part->drawn)
        redraw (*part);
    return true;
}

// The part's place gets the panel's surface again and every part that covers
// any of it, in the order they were given (the order they lie on the panel).
void StillLayer::redraw (Part& part)
{
    const auto place = placeOf (*part.control);
    juce::Graphics canvas (image);
    canvas.addTransform (juce::AffineTransform::scale (scale));
    if (! canvas.reduceClipRegion (place))
    {
        part.drawn = true;
        return;
    }

    painter (canvas);
    for (auto& each : parts)
    {
        const auto eachPlace = placeOf (*each.control);
        if (! each.control->isVisible() || ! eachPlace.intersects (place))
            continue;
        const juce::Graphics::ScopedSaveState saved (canvas);
        canvas.setOrigin (eachPlace.getPosition());
        if (each.paintStill)
            each.paintStill (canvas);
        else
            each.control->paintEntireComponent (canvas, false);
    }
    part.drawn = true;
}

void StillLayer::copy (juce::Graphics& g, const juce::Component& from)
{
    const juce::Graphics::ScopedSaveState saved (g);
    if (! g.reduceClipRegion (from.getLocalBounds()))
        return;

    // Only the part of the picture under `from`: the renderer's clipping then
    // works on that part alone rather than on the whole panel's.
    const auto part = (placeOf (from).toFloat() * scale).getSmallestIntegerContainer().getIntersection (
        image.getBounds());
    if (part.isEmpty())
        return;
    const auto offset = from.getLocalPoint (&panel, juce::Point<int>()).toFloat();
    g.setOpacity (1.0f);
    g.drawImageTransformed (image.getClippedImage (part),
                            juce::AffineTransform::scale (inverseOf (scale))
                                .translated ((float) part.getX() / scale + offset.x,
                                             (float) part.getY() / scale + offset.y));
}

void StillLayer::paint (juce::Graphics& g)
{
    if (prepare (g, nullptr))
        copy (g, panel);
    else
        painter (g);
}

void StillLayer::paintStillPart (juce::Graphics& g, juce::Component& control)
{
    auto* part = find (control);
    if (part != nullptr && prepare (g, part))
    {
        copy (g, control);
        return;
    }

    // Not held here: drawn directly over what the panel shows under it.
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (-panel.getLocalPoint (&control, juce::Point<int>()));
        painter (g);
    }
    if (part == nullptr || ! part->paintStill)
        control.paintEntireComponent (g, false);
    else
        part->paintStill (g);
}
} // namespace ui
