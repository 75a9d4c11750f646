#pragma once

#include "core/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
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
// "preset" property and tells whether the parameters moved since. It owns both
// locks: the tree's root is shared with hosts that save and restore on their
// own threads, and a host's program change may wait for the message thread.
// Use it from the message thread, except where a method says otherwise.
class Bank
{
public:
    Bank (juce::AudioProcessorValueTreeState& params, std::vector<Preset> presets);

    void load (int index);
    // load, for a change the host did not make itself (the editor's pick, or a
    // program change applied later): supersedes a waiting program change, and the
    // host is told its program changed.
    void loadAndTellHost (int index);
    void tellHostProgramChanged();
    std::vector<float> values() const;
    int current() const;
    bool isEdited() const;
    bool isValidIndex (int index) const noexcept;
    void addKept (const juce::String& id);
    bool isKept (const juce::String& id) const { return keep.contains (id); }
    const juce::StringArray& kept() const noexcept { return keep; }
    // The normalised values the last load left (empty before the first).
    const std::vector<float>& snapshot() const noexcept { return loaded; }

    // The parameter tree as it will be once load (index) has run, without touching
    // the live parameters; used to save a program change that is still on its way.
    juce::ValueTree stateAfterLoad (juce::ValueTree copy, int index) const;

    // The tree, copied or replaced under its lock; any thread.
    juce::ValueTree copyState() const;
    void replaceState (const juce::ValueTree& state);

    // A host's program change on its way to the message thread (-1: none); any thread.
    int waitingProgram() const noexcept { return waiting.load (std::memory_order_relaxed); }
    void setWaitingProgram (int index) noexcept { waiting.store (index); }
    // Loads index at once, dropping any program still waiting.
    void loadInsteadOfWaiting (int index);
    // Loads the waiting program, if any; while no other has been asked for by
    // then, runs afterLoad before anything else can change programs, and says so.
    bool loadWaiting (const std::function<void()>& afterLoad);
    // Drops any program still waiting and runs restore before one can go in.
    void supersedeWaiting (const std::function<void()>& restore);

    juce::AudioProcessor& processor() const noexcept { return params.processor; }

    // The presets, index 0 first; fixed at construction.
    const std::vector<Preset> list;

private:
    template <typename Visit>
    void forEachGoverned (Visit&& visit) const;
    // Every (parameter, normalised value) that load (index) sets, in order.
    template <typename Apply>
    void forEachSetting (int index, Apply&& apply) const;

    juce::AudioProcessorValueTreeState& params;
    juce::StringArray keep;
    std::vector<float> loaded;

    // Held by whoever reads or replaces params.state outside the audio thread.
    juce::CriticalSection treeLock;
    // Held while a program is applied or superseded.
    juce::CriticalSection changeLock;
    std::atomic<int> waiting { -1 };
};

// Carries a host's program change to the message thread, so the bank is only
// ever used there. A host's parameter edits made while the change waits are
// later than it: they are applied again after the preset, so they still win.
class ProgramChange : private juce::AsyncUpdater, private juce::AudioProcessorParameter::Listener
{
public:
    explicit ProgramChange (Bank& bank);
    ~ProgramChange() override;

    void request (int index);
    // Applies a change still waiting, when called on the message thread.
    void flushOnMessageThread();
    // Drops any change still waiting and runs restore while no change can be
    // applied, so what a host restores is what it gets, whatever the threads.
    void supersede (const std::function<void()>& restore);
    // The tree as it will be once a change still waiting has been applied.
    juce::ValueTree withWaitingChange (juce::ValueTree state) const;

private:
    void handleAsyncUpdate() override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    static_assert (wid::parameters::count <= 64, "one bit per parameter");

    Bank& bank;
    // One bit per parameter index, set when a host changed it while a program
    // change waited or went in, and the normalised value it set.
    std::atomic<std::uint64_t> editedWhileWaiting { 0 };
    std::array<std::atomic<float>, wid::parameters::count> editedValues {};
};
} // namespace presets
