/*
 * Forwards to the members of a live WidthEditor and reports what one refresh repaints. Two views
 * of a tick exist: the flags the editor returns from refresh(), and the rectangles its scope and
 * meters really invalidate, caught by a recorder installed on each of them. The references handed
 * out point into the editor and die with it.
 */
#include "EditorInspector.h"

std::vector<juce::Component*> EditorInspector::tick()
{
    // Calls refresh() directly, so a test advances the editor by exactly one step without waiting
    // for a timer.
    const auto done = e.refresh();
    std::vector<juce::Component*> repainted;
    if (done.scope)
        repainted.push_back (&e.scope);
    if (done.inMeter)
        repainted.push_back (&e.inMeter);
    if (done.outMeter)
        repainted.push_back (&e.outMeter);
    return repainted;
}

namespace
{
// Stands in a component's paint path only to note what it asks to repaint.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    // The recorder sits in the component's cached-image slot, which JUCE notifies of each repaint
    // request while the component is visible.
    explicit RepaintRecorder (juce::Component& c) : owner (c) {}

    // Paints straight through without caching, so installing the recorder leaves the picture as it
    // was. Passing false keeps the component's own alpha applied.
    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    // A whole-component repaint arrives without a rectangle, so it is recorded as the full local
    // bounds.
    bool invalidateAll() override { return invalidate (owner.getLocalBounds()); }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        // Returning true lets the request travel on to the parents; false would stop it here and
        // the window would never hear of it.
        return true;
    }
    void releaseResources() override {}

    juce::RectangleList<int> areas;

private:
    juce::Component& owner;
};

// Installs a recorder on first use and finds the same one afterwards, so areas collect in one
// place per component.
RepaintRecorder& recorderOn (juce::Component& c)
{
    if (auto* recorder = dynamic_cast<RepaintRecorder*> (c.getCachedComponentImage()))
        return *recorder;
    auto* recorder = new RepaintRecorder (c);
    // The component takes ownership of the recorder and deletes it, hence the bare new.
    c.setCachedComponentImage (recorder);
    return *recorder;
}
} // namespace

std::vector<EditorInspector::Repainted> EditorInspector::tickWithAreas()
{
    const std::vector<juce::Component*> watched { &e.scope, &e.inMeter, &e.outMeter };
    // Requests made before this tick, such as those from setting up the test, must not be counted
    // as its work. The first call also installs the recorders, which has to happen before tick()
    // runs.
    for (auto* c : watched)
        recorderOn (*c).areas.clear();
    tick();
    std::vector<Repainted> repainted;
    for (auto* c : watched)
        if (auto& recorder = recorderOn (*c); ! recorder.areas.isEmpty())
        {
            // Merges adjoining rectangles where possible, then the list is copied out, so the next
            // tick's clear leaves the caller's result alone.
            recorder.areas.consolidate();
            repainted.push_back ({ c, recorder.areas });
        }
    return repainted;
}

ui::RackPanel& EditorInspector::panel() { return e.panel; }
WidthScope& EditorInspector::scope() { return e.scope; }
ui::Knob& EditorInspector::width() { return e.widthKnob; }
juce::PopupMenu EditorInspector::contextMenu() { return e.contextMenu(); }

ui::LevelMeter& EditorInspector::inMeter() { return e.inMeter; }
ui::LevelMeter& EditorInspector::outMeter() { return e.outMeter; }
juce::ToggleButton& EditorInspector::compare() { return e.compareButton; }
juce::ToggleButton& EditorInspector::gainMatch() { return e.gainMatchButton; }
juce::ToggleButton& EditorInspector::mono() { return e.monoButton; }
ui::Knob& EditorInspector::below() { return e.belowKnob; }
presets::PresetBar& EditorInspector::presetBar() { return *e.presetBar; }

std::vector<std::pair<juce::String, juce::Rectangle<int>>> EditorInspector::bounds()
{
    // The four sections are plain rectangles of the editor, while the other entries are
    // components, whose bounds are relative to their parent. Tests look these names up as map
    // keys, so a renamed entry needs the same change there.
    return { { "presetBar", e.presetBar->getBounds() },
             { "compareButton", e.compareButton.getBounds() },
             { "gainMatchButton", e.gainMatchButton.getBounds() },
             { "imageSection", e.imageSection },
             { "widthSection", e.widthSection },
             { "monoSection", e.monoSection },
             { "masterSection", e.masterSection },
             { "scope", e.scope.getBounds() },
             { "widthKnob", e.widthKnob.getBounds() },
             { "lowKnob", e.lowKnob.getBounds() },
             { "midKnob", e.midKnob.getBounds() },
             { "highKnob", e.highKnob.getBounds() },
             { "lowSplitKnob", e.lowSplitKnob.getBounds() },
             { "highSplitKnob", e.highSplitKnob.getBounds() },
             { "belowKnob", e.belowKnob.getBounds() },
             { "stereoizeKnob", e.stereoizeKnob.getBounds() },
             { "bassMonoButton", e.bassMonoButton.getBounds() },
             { "inMeter", e.inMeter.getBounds() },
             { "outMeter", e.outMeter.getBounds() },
             { "monoButton", e.monoButton.getBounds() },
             { "mixKnob", e.mixKnob.getBounds() },
             { "outputKnob", e.outputKnob.getBounds() } };
}

std::vector<std::pair<juce::String, juce::String>> EditorInspector::tooltips()
{
    // A knob's tooltip lives on its inner slider, a button's on the button itself.
    return { { "compareButton", e.compareButton.getTooltip() },
             { "gainMatchButton", e.gainMatchButton.getTooltip() },
             { "widthKnob", e.widthKnob.slider.getTooltip() },
             { "lowKnob", e.lowKnob.slider.getTooltip() },
             { "midKnob", e.midKnob.slider.getTooltip() },
             { "highKnob", e.highKnob.slider.getTooltip() },
             { "lowSplitKnob", e.lowSplitKnob.slider.getTooltip() },
             { "highSplitKnob", e.highSplitKnob.slider.getTooltip() },
             { "bassMonoButton", e.bassMonoButton.getTooltip() },
             { "belowKnob", e.belowKnob.slider.getTooltip() },
             { "stereoizeKnob", e.stereoizeKnob.slider.getTooltip() },
             { "monoButton", e.monoButton.getTooltip() },
             { "mixKnob", e.mixKnob.slider.getTooltip() },
             { "outputKnob", e.outputKnob.slider.getTooltip() } };
}
