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
    // Without a message manager nothing else can be using the bank either.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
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

template <typename Apply>
void Bank::forEachSetting (int index, Apply&& apply) const
{
    // Reset first, so every preset states the whole sound.
    forEachGoverned ([&apply] (juce::RangedAudioParameter& p) { apply (p, p.getDefaultValue()); });

    for (const auto& v : list[(size_t) index].values)
        if (auto* parameter = params.getParameter (v.id))
            apply (*parameter, parameter->convertTo0to1 (v.value));
}

void Bank::load (int index)
{
    if (! isValidIndex (index))
        return;

    forEachSetting (index, setWithGesture);
    {
        const juce::ScopedLock lock (treeLock);
        params.state.setProperty (presetProperty, index, nullptr);
    }
    snapshot = values();
}

void Bank::loadAndTellHost (int index)
{
    if (! isValidIndex (index))
        return;
    {
        const juce::ScopedLock lock (changeLock);
        waitingProgram.store (-1);
        load (index);
    }
    tellHostProgramChanged();
}

void Bank::tellHostProgramChanged()
{
    // Hosts keep their own program display; they hear of a change on the message thread only.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr && onMessageThread())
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
    if (current() < 0 || snapshot.empty())
        return false;

    const auto now = values();
    const auto n = std::min (now.size(), snapshot.size());
    for (size_t i = 0; i < n; ++i)
        if (std::abs (now[i] - snapshot[i]) > editedThreshold)
            return true;
    return false;
}

juce::ValueTree Bank::stateAfterLoad (juce::ValueTree copy, int index) const
{
    if (! isValidIndex (index))
        return copy;

    forEachSetting (index, [&copy] (const juce::RangedAudioParameter& p, float normalised) {
        auto child = copy.getChildWithProperty ("id", p.getParameterID());
        if (child.isValid())
            child.setProperty ("value", p.convertFrom0to1 (normalised), nullptr);
    });
    copy.setProperty (presetProperty, index, nullptr);
    return copy;
}

//==============================================================================
namespace
{
// Set on the thread applying a preset, whose own parameter changes are not a host's edits.
thread_local bool applyingPreset = false;

// Calls visit for each ranged parameter whose bit is set in marks.
template <typename Visit>
void forEachMarked (juce::AudioProcessor& processor, std::uint64_t marks, Visit&& visit)
{
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size() && i < 64; ++i)
        if ((marks >> i) & 1u)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]))
                visit (*ranged);
}
} // namespace

ProgramChange::ProgramChange (Bank& b) : bank (b)
{
    for (auto* parameter : bank.params.processor.getParameters())
        parameter->addListener (this);
}

ProgramChange::~ProgramChange()
{
    cancelPendingUpdate();
    for (auto* parameter : bank.params.processor.getParameters())
        parameter->removeListener (this);
}

void ProgramChange::request (int index)
{
    if (! bank.isValidIndex (index))
        return;

    if (onMessageThread())
    {
        const juce::ScopedLock lock (bank.changeLock);
        bank.waitingProgram.store (-1);
        cancelPendingUpdate();
        const juce::ScopedValueSetter<bool> applying (applyingPreset, true);
        bank.load (index);
        return;
    }

    // Edits before this request belong to the sound the program replaces.
    editedWhileWaiting.store (0);
    bank.waitingProgram.store (index);
    triggerAsyncUpdate();
}

void ProgramChange::parameterValueChanged (int parameterIndex, float newValue)
{
    // Any thread, the audio thread too: atomic operations only.
    if (applyingPreset || bank.waitingProgram.load (std::memory_order_relaxed) < 0)
        return;
    if (parameterIndex >= 0 && parameterIndex < 64)
    {
        editedValues[(std::size_t) parameterIndex].store (newValue);
        editedWhileWaiting.fetch_or (std::uint64_t { 1 } << parameterIndex);
    }
}

void ProgramChange::flushOnMessageThread()
{
    if (onMessageThread())
        handleUpdateNowIfNeeded();
}

void ProgramChange::supersede (const std::function<void()>& restore)
{
    const juce::ScopedLock lock (bank.changeLock);
    bank.waitingProgram.store (-1);
    editedWhileWaiting.store (0);
    restore();
}

juce::ValueTree ProgramChange::withWaitingChange (juce::ValueTree state) const
{
    const int index = bank.waitingProgram.load();
    if (index < 0)
        return state;

    state = bank.stateAfterLoad (state, index);
    forEachMarked (bank.params.processor, editedWhileWaiting.load(), [&state] (juce::RangedAudioParameter& p) {
        if (auto child = state.getChildWithProperty ("id", p.getParameterID()); child.isValid())
            child.setProperty ("value", p.convertFrom0to1 (p.getValue()), nullptr);
    });
    return state;
}

void ProgramChange::handleAsyncUpdate()
{
    {
        // Taken before the load: a restore cannot slip in between it and the load.
        const juce::ScopedLock lock (bank.changeLock);
        const int index = bank.waitingProgram.load();
        if (index < 0)
            return;

        {
            const juce::ScopedValueSetter<bool> applying (applyingPreset, true);
            bank.load (index);
        }
        // Still waiting until here, so a host's edit made while the preset went
        // in (from its audio thread, say) is marked too, with the value it set;
        // every later edit lands after the preset by itself.
        // A host that asked for another program meanwhile gets it next, with
        // the edits it made after asking.
        int applied = index;
        if (! bank.waitingProgram.compare_exchange_strong (applied, -1))
            return;
        forEachMarked (bank.params.processor, editedWhileWaiting.exchange (0), [this] (juce::RangedAudioParameter& p) {
            const juce::ScopedValueSetter<bool> applying (applyingPreset, true);
            setWithGesture (p, editedValues[(std::size_t) p.getParameterIndex()].load());
        });
    }
    bank.tellHostProgramChanged();
}

//==============================================================================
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
