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

void StillLayer::invalidateAll() noexcept
{
    image = {};
    surface = {};
}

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
        const int width = (int) std::ceil ((float) panel.getWidth() * scale);
        const int height = (int) std::ceil ((float) panel.getHeight() * scale);
        surface = juce::Image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
        {
            juce::Graphics canvas (surface);
            canvas.addTransform (juce::AffineTransform::scale (scale));
            painter (canvas);
        }
        image = surface.createCopy();
        std::vector<Part*> all;
        for (auto& each : parts)
            all.push_back (&each);
        redraw (all);
    }

    if (part != nullptr && ! part->drawn)
    {
        // With every part whose device pixels touch it, and theirs in turn: at a
        // zoom such as 125 % two abutting controls share a column of device
        // pixels that shows both of them.
        std::vector<Part*> touching { part };
        for (size_t i = 0; i < touching.size(); ++i)
            for (auto& each : parts)
                if (std::find (touching.begin(), touching.end(), &each) == touching.end()
                    && pixelsOf (*each.control).intersects (pixelsOf (*touching[i]->control)))
                    touching.push_back (&each);
        redraw (touching);
    }
    return true;
}

// As a full repaint of the window draws the parts' places: the panel's surface
// (kept apart, as painting it again costs most of a redraw where its art is
// resampled), then each part in the panel's order, clipped to its own place
// alone: the renderer resamples an image along a row from where the clipped
// run starts, and antialiases a shape cut by a clip's side, so any other clip
// would change pixels.
void StillLayer::redraw (std::vector<Part*> some)
{
    juce::RectangleList<int> places;
    for (auto* each : some)
    {
        places.add (pixelsOf (*each->control).getIntersection (image.getBounds()));
        each->drawn = true;
    }
    {
        juce::Graphics canvas (image);
        if (! canvas.reduceClipRegion (places))
            return;
        canvas.drawImageAt (surface, 0, 0);
    }

    std::stable_sort (some.begin(), some.end(), [this] (const Part* a, const Part* b) {
        return panel.getIndexOfChildComponent (a->control) < panel.getIndexOfChildComponent (b->control);
    });
    juce::Graphics canvas (image);
    canvas.addTransform (juce::AffineTransform::scale (scale));
    for (auto* each : some)
    {
        if (! each->control->isVisible())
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
