#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace presets
{
// One parameter setting: a plain value in the parameter's own units.
struct Value
{
    juce::String id;
    float value = 0.0f;
};

struct Preset
{
    juce::String category;
    juce::String name;
    std::vector<Value> values;
};

// The built-in starting points, in program order.
std::vector<Preset> factoryPresets();

// Applies presets to the parameter tree, remembers the last one in the tree's
// "preset" property and tells whether the parameters moved since.
// Hosts change programs and restore states from threads of their choosing, and
// the editor polls on the message thread: applying a preset, restoring a state
// and the edited test each run under changeLock, so they never overlap and
// take effect in the order they were asked for.
class Bank
{
public:
    Bank (juce::AudioProcessorValueTreeState& params, std::vector<Preset> presets);

    void load (int index);
    // load under changeLock, for a host's program change on any thread.
    void loadForHost (int index);
    // load under changeLock, for a change the host did not make itself (the
    // editor's pick): the host is told its program changed.
    void loadAndTellHost (int index);
    std::vector<float> values() const;
    int current() const;
    bool isEdited() const;
    bool isValidIndex (int index) const noexcept;
    void addKept (const juce::String& id);

    juce::AudioProcessorValueTreeState& params;
    std::vector<Preset> list;
    juce::StringArray keep;
    std::vector<float> snapshot;

    // Held by whoever reads or replaces params.state outside the audio thread.
    juce::CriticalSection treeLock;
    // Held while a preset is applied, a state restored or the edited test made.
    juce::CriticalSection changeLock;

private:
    template <typename Visit>
    void forEachGoverned (Visit&& visit) const;
};
} // namespace presets
