#include "ui/StillLayer.h"

#include "ui/UiKit.h"

#include <algorithm>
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
    parts.push_back ({ &control, {}, false, control.isOpaque() });
    control.setOpaque (true);
    control.setCachedComponentImage (new CopiedFromLayer (control, *this));
}

void StillLayer::holdStillPart (juce::Component& control, Painter paintStill)
{
    parts.push_back ({ &control, std::move (paintStill), false, control.isOpaque() });
    control.setOpaque (true);
}

void StillLayer::invalidateAll() noexcept { image = {}; }

void StillLayer::drawDirectly (bool shouldDrawDirectly)
{
    if (direct == shouldDrawDirectly)
        return;
    direct = shouldDrawDirectly;
    for (auto& part : parts)
    {
        part.control->setOpaque (direct ? part.wasOpaque : true);
        if (! part.paintStill)
            part.control->setCachedComponentImage (direct ? nullptr : new CopiedFromLayer (*part.control, *this));
    }
    invalidateAll();
    panel.repaint();
}

void StillLayer::invalidate (const juce::Component& control) noexcept
{
    if (auto* part = find (control))
        part->drawn = false;
}

juce::Rectangle<int> StillLayer::placeOf (const juce::Component& control) const
{
    return panel.getLocalArea (&control, control.getLocalBounds());
}

juce::Rectangle<int> StillLayer::pixelsOf (const juce::Component& control) const
{
    return (placeOf (control).toFloat() * scale).getSmallestIntegerContainer();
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
                             (int) std::ceil ((float) panel.getHeight() * scale), true, juce::SoftwareImageType());
        redrawRows (image.getBounds());
    }

    if (part != nullptr && ! part->drawn)
        redrawRows (
            image.getBounds().getIntersection (pixelsOf (*part->control).withX (0).withWidth (image.getWidth())));
    return true;
}

// As a full repaint of the window draws those rows: the panel's surface, then
// every part that reaches them, in the panel's order, each clipped to its place.
void StillLayer::redrawRows (juce::Rectangle<int> rows)
{
    for (auto& each : parts)
    {
        const auto pixels = pixelsOf (*each.control).getIntersection (image.getBounds());
        if (rows.getY() <= pixels.getY() && pixels.getBottom() <= rows.getBottom())
            each.drawn = true;
    }

    juce::Graphics canvas (image);
    if (! canvas.reduceClipRegion (rows))
        return;
    canvas.addTransform (juce::AffineTransform::scale (scale));
    painter (canvas);

    std::vector<Part*> inOrder;
    for (auto& each : parts)
        inOrder.push_back (&each);
    std::stable_sort (inOrder.begin(), inOrder.end(), [this] (const Part* a, const Part* b) {
        return panel.getIndexOfChildComponent (a->control) < panel.getIndexOfChildComponent (b->control);
    });

    for (auto* each : inOrder)
    {
        if (! each->control->isVisible() || ! pixelsOf (*each->control).intersects (rows))
            continue;
        const juce::Graphics::ScopedSaveState saved (canvas);
        const auto place = placeOf (*each->control);
        if (! canvas.reduceClipRegion (place))
            continue;
        canvas.setOrigin (place.getPosition());
        if (each->paintStill)
            each->paintStill (canvas);
        else
            each->control->paintEntireComponent (canvas, false);
    }
}

void StillLayer::copy (juce::Graphics& g, const juce::Component& from)
{
    const juce::Graphics::ScopedSaveState saved (g);
    if (! g.reduceClipRegion (from.getLocalBounds()))
        return;

    // Only the part of the picture under `from`: the renderer's clipping then
    // works on that part alone rather than on the whole panel's.
    const auto part = pixelsOf (from).getIntersection (image.getBounds());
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
    if (! direct && prepare (g, nullptr))
        copy (g, panel);
    else
        painter (g);
}

void StillLayer::paintStillPart (juce::Graphics& g, juce::Component& control)
{
    auto* part = find (control);
    if (direct && part != nullptr)
    {
        part->paintStill (g);
        return;
    }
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
