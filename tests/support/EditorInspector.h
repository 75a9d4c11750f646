#pragma once

// Reaches the editor's children, section rectangles and refresh timer by name,
// for the tests and the benchmarks (the editor befriends this struct).
#include "editor/PluginEditor.h"

#include <utility>
#include <vector>

struct EditorInspector
{
    WidthEditor& e;

    // One refresh tick, as the editor's timer runs it; returns what it repainted
    // of the scope and the meters.
    std::vector<juce::Component*> tick();

    // A tick, with the areas of the scope and the meters it asked to have
    // repainted, as a window's peer collects them.
    struct Repainted
    {
        juce::Component* component;
        juce::RectangleList<int> areas; // in the component's coordinates
    };
    std::vector<Repainted> tickWithAreas();

    ui::RackPanel& panel();
    WidthScope& scope();
    ui::Knob& width();
    juce::PopupMenu contextMenu();

    ui::LevelMeter& inMeter();
    ui::LevelMeter& outMeter();
    juce::ToggleButton& compare();
    juce::ToggleButton& gainMatch();
    juce::ToggleButton& mono();
    ui::Knob& below();
    presets::PresetBar& presetBar();

    // Every control and section by name, with its bounds or its tooltip.
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> bounds();
    std::vector<std::pair<juce::String, juce::String>> tooltips();
};
