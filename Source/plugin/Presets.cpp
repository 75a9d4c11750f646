#include "Presets.h"

#include "PluginParameters.h"

namespace presets
{
namespace
{
const juce::Identifier presetProperty { "preset" };
constexpr float editedThreshold = 0.0001f;

bool onMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

void setWithGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValue (normalised);
    parameter.sendValueChangedMessageToListeners (normalised);
    parameter.endChangeGesture();
}
} // namespace

Bank::Bank (juce::AudioProcessorValueTreeState& parameters, std::vector<Preset> presets)
    : params (parameters), list (std::move (presets))
{
}

bool Bank::isValidIndex (int index) const noexcept { return (size_t) (unsigned) index < list.size(); }

void Bank::addKept (const juce::String& id) { keep.addIfNotAlreadyThere (id); }

template <typename Visit>
void Bank::forEachGoverned (Visit&& visit) const
{
    for (auto* parameter : params.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (! keep.contains (ranged->getParameterID()))
                visit (*ranged);
}

void Bank::load (int index)
{
    if (! isValidIndex (index))
        return;

    // Reset first, so every preset states the whole sound.
    forEachGoverned ([] (juce::RangedAudioParameter& p) { setWithGesture (p, p.getDefaultValue()); });
    for (const auto& v : list[(size_t) index].values)
        if (auto* parameter = params.getParameter (v.id))
            setWithGesture (*parameter, parameter->convertTo0to1 (v.value));
    {
        const juce::ScopedLock lock (treeLock);
        params.state.setProperty (presetProperty, index, nullptr);
    }
    snapshot = values();
}

void Bank::loadForHost (int index)
{
    const juce::ScopedLock lock (changeLock);
    load (index);
}

void Bank::loadAndTellHost (int index)
{
    if (! isValidIndex (index))
        return;
    loadForHost (index);
    // Hosts keep their own program display; they hear of a change on the message thread only.
    if (onMessageThread())
        params.processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
}

std::vector<float> Bank::values() const
{
    std::vector<float> result;
    forEachGoverned ([&result] (juce::RangedAudioParameter& p) { result.push_back (p.getValue()); });
    return result;
}

int Bank::current() const
{
    const juce::ScopedLock lock (treeLock);
    return (int) params.state.getProperty (presetProperty, -1);
}

bool Bank::isEdited() const
{
    const juce::ScopedLock lock (changeLock);
    if (current() < 0 || snapshot.empty())
        return false;

    const auto now = values();
    const auto n = std::min (now.size(), snapshot.size());
    for (size_t i = 0; i < n; ++i)
        if (std::abs (now[i] - snapshot[i]) > editedThreshold)
            return true;
    return false;
}

std::vector<Preset> factoryPresets()
{
    using parameters::Id;
    // Settings by handle, so a preset cannot name a parameter that does not exist.
    struct Setting
    {
        Id id;
        float value;
    };
    struct Entry
    {
        const char* category;
        const char* name;
        std::vector<Setting> settings;
    };
    // clang-format off
    const Entry entries[] = {
        { "Start", "Default", {} },
        { "Vocals", "Lead Focus", { { Id::width, 85 }, { Id::highWidth, 115 }, { Id::bassMono, 1 }, { Id::bassHz, 150 } } },
        { "Vocals", "Double Spread", { { Id::width, 150 }, { Id::stereoize, 15 }, { Id::bassMono, 1 }, { Id::bassHz, 150 } } },
        { "BGV", "Wide Stack", { { Id::width, 160 }, { Id::highWidth, 170 }, { Id::bassMono, 1 }, { Id::bassHz, 180 } } },
        { "BGV", "Mono To Wide", { { Id::stereoize, 55 }, { Id::bassMono, 1 }, { Id::bassHz, 180 } } },
        { "Bass", "Mono Low End", { { Id::lowWidth, 0 }, { Id::bassMono, 1 }, { Id::bassHz, 150 } } },
        { "Bass", "Wide Top, Solid Bottom", { { Id::lowWidth, 0 }, { Id::highWidth, 160 }, { Id::bassMono, 1 }, { Id::bassHz, 200 } } },
        { "Guitar", "Wide Guitars", { { Id::width, 140 }, { Id::midWidth, 150 }, { Id::bassMono, 1 }, { Id::bassHz, 120 } } },
        { "Guitar", "Mono Guitar Spread", { { Id::stereoize, 45 }, { Id::bassMono, 1 }, { Id::bassHz, 150 } } },
        { "Drums", "Open Overheads", { { Id::width, 130 }, { Id::lowWidth, 70 }, { Id::highWidth, 150 }, { Id::bassMono, 1 }, { Id::bassHz, 100 } } },
        { "Drums", "Tight Kit", { { Id::width, 80 }, { Id::bassMono, 1 }, { Id::bassHz, 140 } } },
        { "Keys", "Pad Spread", { { Id::width, 160 }, { Id::stereoize, 30 }, { Id::bassMono, 1 }, { Id::bassHz, 120 } } },
        { "Keys", "Piano Wide", { { Id::width, 125 }, { Id::highWidth, 140 }, { Id::bassMono, 1 }, { Id::bassHz, 100 } } },
        { "Keys", "Mono Synth To Stereo", { { Id::stereoize, 60 }, { Id::bassMono, 1 }, { Id::bassHz, 150 } } },
        { "Mix Bus", "Master Polish", { { Id::width, 110 }, { Id::lowWidth, 80 }, { Id::highWidth, 120 }, { Id::bassMono, 1 }, { Id::bassHz, 100 } } },
        { "Mix Bus", "Club Safe", { { Id::bassMono, 1 }, { Id::bassHz, 150 } } },
        { "Mix Bus", "Narrow Check", { { Id::width, 50 } } },
    };
    // clang-format on

    std::vector<Preset> list;
    for (const auto& entry : entries)
    {
        Preset preset { entry.category, entry.name, {} };
        for (const auto& setting : entry.settings)
            preset.values.push_back ({ parameters::idOf (setting.id), setting.value });
        list.push_back (std::move (preset));
    }
    return list;
}
} // namespace presets
