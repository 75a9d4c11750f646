/*
 * Applies presets to the plug-in's parameters and brings a host's program change from the thread
 * that asked over to the message thread. Off that thread, request() leaves the index in the bank's
 * waiting slot and triggers an async update; handleAsyncUpdate() loads it, then puts back
 * parameters edited meanwhile. withWaitingChange() works out the same result on a copy of the
 * tree, for a save made before the load. Where both locks are held, changeLock is taken before
 * treeLock; keep that order, or two threads can deadlock.
 */
#include "plugin/Presets.h"

#include "core/FactoryPresets.h"
#include "plugin/PluginParameters.h"

namespace presets
{
namespace
{
const juce::Identifier presetProperty { "preset" };
// In normalised units: on a linear range of 0 to 200, a move of up to 0.02 does not count as an
// edit.
constexpr float editedThreshold = 0.0001f;

bool onMessageThread()
{
    // Without a message manager nothing else can be using the bank either.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

// setValue() by itself does not notify listeners, so the message is sent separately; the gesture
// around both shows the host one complete edit.
void setWithGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValue (normalised);
    parameter.sendValueChangedMessageToListeners (normalised);
    parameter.endChangeGesture();
}

// Set on the thread applying a preset, whose own parameter changes are not a host's edits.
thread_local bool applyingPreset = false;
} // namespace

Bank::Bank (juce::AudioProcessorValueTreeState& parameters, std::vector<Preset> presets)
    : list (std::move (presets)), params (parameters)
{
}

// The unsigned cast turns -1 into 4294967295, so a single comparison rejects negative indices as
// well as those past the end.
bool Bank::isValidIndex (int index) const noexcept { return (size_t) (unsigned) index < list.size(); }

// Kept parameters are exempt from the reset to defaults and absent from values(). Snapshots are
// matched by position, so adding an id between a load and isEdited() would compare different
// parameters.
void Bank::addKept (const juce::String& id) { keep.addIfNotAlreadyThere (id); }

template <typename Visit>
void Bank::forEachGoverned (Visit&& visit) const
{
    for (auto* parameter : params.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (! keep.contains (ranged->getParameterID()))
                visit (*ranged);
}

// Shared by load() and stateAfterLoad(), so the predicted tree follows the real load. A parameter
// can be visited twice and the last value wins: with a default of 100 and a preset value of 150,
// apply gets 100, then 150. The index must already be valid; ids the tree does not know are
// skipped.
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
        // Locked for the property alone, so the parameter listeners called above do not run under
        // treeLock.
        const juce::ScopedLock lock (treeLock);
        params.state.setProperty (presetProperty, index, nullptr);
    }
    // Read back from the parameters, not taken from the preset, so any rounding a parameter does
    // is not mistaken for an edit.
    loaded = values();
}

void Bank::loadAndTellHost (int index)
{
    if (! isValidIndex (index))
        return;
    {
        const juce::ScopedLock lock (changeLock);
        waiting.store (-1);
        load (index);
    }
    // Told after changeLock is released, so the host's response does not run under it.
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
    // A restored tree can name a preset before any load has filled the snapshot; with nothing to
    // compare, it counts as unedited.
    if (current() < 0 || loaded.empty())
        return false;

    const auto now = values();
    const auto n = std::min (now.size(), loaded.size());
    for (size_t i = 0; i < n; ++i)
        if (std::abs (now[i] - loaded[i]) > editedThreshold)
            return true;
    return false;
}

// A ValueTree passed by value still shares its nodes, so the caller must hand in a deep copy such
// as copyState() returns, or the live tree is changed. The tree holds plain values, hence the
// conversion back from normalised ones.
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

juce::ValueTree Bank::copyState() const
{
    const juce::ScopedLock lock (treeLock);
    return params.copyState();
}

void Bank::replaceState (const juce::ValueTree& state)
{
    const juce::ScopedLock lock (treeLock);
    params.replaceState (state);
}

void Bank::loadInsteadOfWaiting (int index)
{
    const juce::ScopedLock lock (changeLock);
    waiting.store (-1);
    const juce::ScopedValueSetter<bool> applying (applyingPreset, true);
    load (index);
}

bool Bank::loadWaiting (const std::function<void()>& afterLoad)
{
    // Taken before the load: a restore cannot slip in between it and the load.
    const juce::ScopedLock lock (changeLock);
    const int index = waiting.load();
    if (index < 0)
        return false;

    {
        const juce::ScopedValueSetter<bool> applying (applyingPreset, true);
        load (index);
    }
    // Still waiting until here, so a host's edit made while the preset went
    // in (from its audio thread, say) is marked too, with the value it set;
    // every later edit lands after the preset by itself.
    // A host that asked for another program meanwhile gets it next, with
    // the edits it made after asking.
    int applied = index;
    // If 3 was loaded and the host asked for 5 meanwhile, the exchange fails and 5 stays waiting
    // for the async update its own request triggered.
    if (! waiting.compare_exchange_strong (applied, -1))
        return false;
    // The slot is empty now, but another request may fill it while afterLoad runs; without this
    // flag the values put back here would be marked as edits to that program.
    const juce::ScopedValueSetter<bool> applying (applyingPreset, true);
    afterLoad();
    return true;
}

// request() does not take changeLock when off the message thread, so a program asked for during
// restore stays waiting and is loaded afterwards.
void Bank::supersedeWaiting (const std::function<void()>& restore)
{
    const juce::ScopedLock lock (changeLock);
    waiting.store (-1);
    restore();
}

//==============================================================================
namespace
{
// Calls visit for each ranged parameter whose bit is set in marks.
template <typename Visit>
void forEachMarked (juce::AudioProcessor& processor, std::uint64_t marks, Visit&& visit)
{
    const auto& parameters = processor.getParameters();
    // Bit i stands for parameter i: marks of 5 visit parameters 0 and 2. The bound on count keeps
    // the shift below 64.
    for (int i = 0; i < parameters.size() && i < (int) wid::parameters::count; ++i)
        if ((marks >> i) & 1u)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]))
                visit (*ranged);
}
} // namespace

ProgramChange::ProgramChange (Bank& b) : bank (b)
{
    for (auto* parameter : bank.processor().getParameters())
        parameter->addListener (this);
}

ProgramChange::~ProgramChange()
{
    // Cancelled first, so no queued update reaches a destroyed object. The bank is held by
    // reference and must outlive this one.
    cancelPendingUpdate();
    for (auto* parameter : bank.processor().getParameters())
        parameter->removeListener (this);
}

void ProgramChange::request (int index)
{
    if (! bank.isValidIndex (index))
        return;

    if (onMessageThread())
    {
        // The host made this change itself and is not told of it, unlike one applied later by
        // handleAsyncUpdate().
        cancelPendingUpdate();
        bank.loadInsteadOfWaiting (index);
        return;
    }

    // Edits before this request belong to the sound the program replaces.
    editedWhileWaiting.store (0);
    // Marks are cleared before this store, because marking starts once an index is waiting and a
    // later clear could erase a new edit. The trigger comes last, so the handler finds the index.
    bank.setWaitingProgram (index);
    triggerAsyncUpdate();
}

void ProgramChange::parameterValueChanged (int parameterIndex, float newValue)
{
    // Any thread, the audio thread too: atomic operations only.
    if (applyingPreset || bank.waitingProgram() < 0)
        return;
    if (parameterIndex >= 0 && parameterIndex < (int) wid::parameters::count)
    {
        // Value first, bit second: whoever sees the bit also finds the value that belongs to it.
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
    bank.supersedeWaiting ([this, &restore] {
        editedWhileWaiting.store (0);
        restore();
    });
}

juce::ValueTree ProgramChange::withWaitingChange (juce::ValueTree state) const
{
    const int index = bank.waitingProgram();
    if (index < 0)
        return state;

    state = bank.stateAfterLoad (state, index);
    // The preset is not in yet, so the live value is still the host's edit: if the waiting preset
    // says 150 and the host has since set 80, 80 is saved.
    forEachMarked (bank.processor(), editedWhileWaiting.load(), [&state] (juce::RangedAudioParameter& p) {
        if (auto child = state.getChildWithProperty ("id", p.getParameterID()); child.isValid())
            child.setProperty ("value", p.convertFrom0to1 (p.getValue()), nullptr);
    });
    return state;
}

void ProgramChange::handleAsyncUpdate()
{
    const bool applied = bank.loadWaiting ([this] {
        // By now the load has overwritten the live values, so the edits come from editedValues.
        // The exchange takes the marks and clears them in one step.
        forEachMarked (bank.processor(), editedWhileWaiting.exchange (0), [this] (juce::RangedAudioParameter& p) {
            setWithGesture (p, editedValues[(std::size_t) p.getParameterIndex()].load());
        });
    });
    if (applied)
        bank.tellHostProgramChanged();
}

//==============================================================================
std::vector<Preset> factoryPresets()
{
    std::vector<Preset> list;
    // The tree stores a preset by its index alone, so reordering this table changes which preset a
    // saved state names.
    for (const auto& entry : wid::presets::factory)
    {
        // Lengths are passed along with the pointers, so the text need not end in a zero byte.
        Preset preset { juce::String (entry.category.data(), entry.category.size()),
                        juce::String (entry.name.data(), entry.name.size()),
                        {} };
        for (std::size_t i = 0; i < entry.count; ++i)
            preset.values.push_back ({ parameters::idOf (entry.settings[i].id), entry.settings[i].value });
        list.push_back (std::move (preset));
    }
    return list;
}
} // namespace presets
