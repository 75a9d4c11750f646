#pragma once

// The surface a window's controls sit on: a fixed logical size, drawn once
// per scale into its still layer, and zoomed as a whole by its owner.
#include "ui/StillLayer.h"

#include <functional>

namespace ui
{
class RackPanel : public juce::Component
{
public:
    explicit RackPanel (StillLayer::Painter paintSurface);
    ~RackPanel() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

    StillLayer still;
    // A right click on the surface itself, not on a control.
    std::function<void()> onContextMenu;
};
} // namespace ui
