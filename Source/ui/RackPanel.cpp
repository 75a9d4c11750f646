/*
 * Paints its surface through a StillLayer and passes popup-menu clicks to a callback, which may be
 * left empty.
 */
#include "ui/RackPanel.h"

#include <utility>

namespace ui
{
RackPanel::RackPanel (StillLayer::Painter paintSurface) : still (*this, std::move (paintSurface)) { setOpaque (true); }

RackPanel::~RackPanel() = default;

void RackPanel::paint (juce::Graphics& g) { still.paint (g); }

void RackPanel::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu() && onContextMenu)
        onContextMenu();
}
} // namespace ui
