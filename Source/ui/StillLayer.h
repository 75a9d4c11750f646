#pragma once

// One picture, per scale, of everything on a panel that does not move: the
// panel's own surface, the controls at rest and the still parts of the
// instruments. Each part is drawn into it where it lies on the panel, with the
// very arithmetic a full repaint of the window uses, so copying from it gives
// the window's own pixels. A control that repaints redraws its own place and
// the places of the controls that share a device pixel with it.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ui
{
class StillLayer
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    // `panel` must sit on whole device pixels (a window's own origin does).
    StillLayer (juce::Component& panel, Painter paintPanel);
    ~StillLayer();

    // The panel's own paint.
    void paint (juce::Graphics& g);

    // A control (a child of the panel) kept whole in the layer: it becomes
    // opaque, and its repaints redraw its place in the layer, which is then copied.
    void holdWhole (juce::Component& control);

    // A control (a child of the panel) whose still part `paintStill` draws into
    // the layer (in the control's coordinates); the control copies it with
    // paintStillPart and draws what moves itself. It becomes opaque.
    void holdStillPart (juce::Component& control, Painter paintStill);
    void paintStillPart (juce::Graphics& g, juce::Component& control);

    // Redraws the whole layer at the next paint (after a new skin, say).
    void invalidateAll() noexcept;
    void invalidate (const juce::Component& control) noexcept;

    // Leaves the layer out: every paint draws the panel and its controls
    // directly, as a window without it would, to compare the two.
    void drawDirectly (bool direct);

private:
    struct Part
    {
        juce::Component* control;
        Painter paintStill; // empty for a control kept whole
        bool drawn = false;
        bool wasOpaque = false;
    };

    Part* find (const juce::Component& control) noexcept;
    // The layer ready at this context's scale, and `part`'s place drawn.
    bool prepare (juce::Graphics& g, Part* part);
    // Draws the places of these parts anew; every part that reaches them must be among them.
    void redraw (std::vector<Part*> some);
    void copy (juce::Graphics& g, const juce::Component& from);
    juce::Rectangle<int> placeOf (const juce::Component& control) const;
    // The device pixels a paint of the control touches, as the renderer clips to it.
    juce::Rectangle<int> pixelsOf (const juce::Component& control) const;

    juce::Component& panel;
    Painter painter;
    std::vector<Part> parts;
    juce::Image image;
    juce::Image surface; // the panel's own paint alone, at the same scale
    float scale = 0.0f;
    int skin = -1;
    bool direct = false;
};
} // namespace ui
