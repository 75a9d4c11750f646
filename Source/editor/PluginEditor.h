#pragma once

#include "editor/EmbeddedWindow.h"
#include "editor/PresetBar.h"
#include "editor/WidthScope.h"
#include "plugin/PluginProcessor.h"
#include "ui/Knob.h"
#include "ui/LevelMeter.h"
#include "ui/RackPanel.h"
#include "ui/TandemLook.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The plug-in window: a 1252 x 600 rack panel, zoomed from 75 to 200 %. Controls
// follow the processor's parameters, and meters, captions and the scope follow
// the readings (the processor's own, from createEditor), on a 33 ms timer.
// What does not move is drawn once per scale and copied after.
class WidthEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    WidthEditor (WidthProcessor&, const Readings&);
    ~WidthEditor() override;

    // Makes this the window every WidthProcessor's createEditor opens.
    static void registerFactory() noexcept;

    static constexpr int panelWidth = 1252;
    static constexpr int panelHeight = 600;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The panel's size on screen over its size as laid out.
    float zoom() const noexcept;
    // Resizes the window to a zoom (held in 75 to 200 %) and remembers it for new windows.
    void setZoom (float zoom);

private:
    void timerCallback() override;

    // What a tick repainted.
    struct Refreshed
    {
        bool scope = false, inMeter = false, outMeter = false;
    };
    Refreshed refresh();

    // Controls show the values their parameters hold now.
    void followParameters();
    void layOut();
    void paintPanel (juce::Graphics&);
    // A right click on the panel: the "Zoom" submenu, the current zoom ticked.
    juce::PopupMenu contextMenu();
    void showContextMenu();

    WidthProcessor& proc;
    const Readings& readings;
    ui::TandemLook look;
    embedded::KeyFocusGuard keyFocus { *this };
    juce::TooltipWindow tooltips { this, 600 };
    ui::RackPanel panel { [this] (juce::Graphics& g) { paintPanel (g); } };
    float rememberedZoom = 1.0f;
    bool resizedOnScreen = false; // only a window someone sees changes what is remembered

    juce::ToggleButton compareButton { "COMPARE" };
    juce::ToggleButton gainMatchButton { "GAIN MATCH" };
    ui::ButtonBinding compareBinding { parameters::parameter (proc.apvts, parameters::Id::compare), compareButton };
    ui::ButtonBinding gainMatchBinding { parameters::parameter (proc.apvts, parameters::Id::gainMatch),
                                         gainMatchButton };

    WidthScope scope { readings, WidthScope::widthsOf (proc.apvts) };

    ui::Knob widthKnob;
    ui::Knob lowKnob;
    ui::Knob midKnob;
    ui::Knob highKnob;
    ui::Knob lowSplitKnob;
    ui::Knob highSplitKnob;

    juce::ToggleButton bassMonoButton { "BASS MONO" };
    ui::ButtonBinding bassMonoBinding { parameters::parameter (proc.apvts, parameters::Id::bassMono), bassMonoButton };
    ui::Knob belowKnob;
    ui::Knob stereoizeKnob;

    juce::ToggleButton monoButton { "MONO" };
    ui::ButtonBinding monoBinding { parameters::parameter (proc.apvts, parameters::Id::mono), monoButton };
    ui::Knob mixKnob;
    ui::Knob outputKnob;
    ui::LevelMeter inMeter { "IN" };
    ui::LevelMeter outMeter { "OUT" };

    juce::Rectangle<int> imageSection, widthSection, monoSection, masterSection;

    std::unique_ptr<presets::PresetBar> presetBar;

    friend struct EditorInspector; // tests and benchmarks reach the children and the timer

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidthEditor)
};
