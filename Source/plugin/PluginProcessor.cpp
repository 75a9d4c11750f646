/*
 * Connects the engine, the parameters, the presets and the editor to the framework's processor
 * interface. Parameter values reach the engine as a snapshot taken from the parameters, and scope
 * data comes back through buffers the editor can read. Program changes go through one object,
 * which saving and restoring also consult, so that a change still waiting is neither lost from a
 * save nor applied over a restored state. The editor comes from a factory that must be set before
 * one is asked for.
 */
#include "plugin/PluginProcessor.h"

#include "plugin/SavedState.h"

using parameters::Id;

#include <algorithm>

namespace
{
// Names the root of the saved state, and setStateInformation ignores a blob whose root differs.
// Changing it would make existing sessions load as nothing.
const juce::Identifier stateType { "ZOVRAWidthState" };

// Hosts may create instances from several threads; every caller stores the same function.
std::atomic<WidthProcessor::EditorFactory> editorFactory { nullptr };
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout WidthProcessor::createLayout()
{
    return parameters::createLayout();
}

// The members depend on their order in the class: the bank and the raw values refer to the tree,
// and the program change refers to the bank, so each is built after what it uses.
WidthProcessor::WidthProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, stateType, createLayout()),
      bank (apvts, presets::factoryPresets()),
      raw (apvts),
      programChange (bank)
{
    // The A/B switch and gain match survive preset changes.
    bank.addKept (parameters::idOf (Id::compare));
    bank.addKept (parameters::idOf (Id::gainMatch));
    // The engine keeps pointers into published, which is declared before it and so outlives it.
    // The processor cannot be copied, so the addresses stay valid.
    engine.setScopeTap ({ published.scopeMid.data(), published.scopeSide.data(), &published.scopeWrite });
}

WidthProcessor::~WidthProcessor() = default;

const juce::String WidthProcessor::getName() const { return "ZOVRA Width"; }

void WidthProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The current values go in with the rate and block size, so the engine is prepared at the
    // settings in force now.
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock, raw.load());
}

void WidthProcessor::releaseResources() {}

double WidthProcessor::getTailLengthSeconds() const { return 0.05; }
bool WidthProcessor::acceptsMidi() const { return false; }
bool WidthProcessor::producesMidi() const { return false; }
bool WidthProcessor::isMidiEffect() const { return false; }

void WidthProcessor::setEditorFactory (EditorFactory factory) noexcept { editorFactory.store (factory); }

juce::AudioProcessorEditor* WidthProcessor::createEditor()
{
    // Loaded once, so the null check and the call use the same function. With no factory the
    // result is null, which callers must handle.
    const auto factory = editorFactory.load();
    return factory != nullptr ? factory (*this, published) : nullptr;
}

bool WidthProcessor::hasEditor() const { return editorFactory.load() != nullptr; }

// Hosts expect at least one program, so an empty bank still reports 1; its name is then empty.
int WidthProcessor::getNumPrograms() { return juce::jmax (1, (int) bank.list.size()); }

int WidthProcessor::getCurrentProgram()
{
    // A restored state may name a program that does not exist; hosts get 0 then.
    const int index = bank.current();
    return bank.isValidIndex (index) ? index : 0;
}

// Only requests the change; programChange decides when it is applied.
void WidthProcessor::setCurrentProgram (int index) { programChange.request (index); }

const juce::String WidthProcessor::getProgramName (int index)
{
    if (! bank.isValidIndex (index))
        return {};
    const auto& preset = bank.list[(size_t) index];
    return preset.category + ": " + preset.name;
}

void WidthProcessor::changeProgramName (int, const juce::String&) {}

void WidthProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A program change a host made from another thread must be in what it saves next.
    programChange.flushOnMessageThread();
    const auto state = programChange.withWaitingChange (bank.copyState());

    // If no XML can be made, destData is left untouched.
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void WidthProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = savedstate::parse (data, sizeInBytes);
    // An unreadable blob or one with another root leaves the present state as it was. Case is
    // ignored in the comparison.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    savedstate::tameNumbers (restored);

    // The framework would reset a parameter the blob lacks to its default; it keeps
    // its current value instead, in a child appended in ID order.
    std::vector<juce::RangedAudioParameter*> missing;
    // Collects the parameters that have no child with their ID in the blob. One that now stands at
    // 80 gets a child holding 80: the raw value is in plain units, as the tree stores it, not
    // scaled to 0..1.
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (! restored.getChildWithProperty ("id", ranged->getParameterID()).isValid())
                missing.push_back (ranged);
    std::sort (missing.begin(), missing.end(), [] (auto* a, auto* b) { return a->getParameterID() < b->getParameterID(); });
    for (auto* parameter : missing)
        restored.appendChild (juce::ValueTree ("PARAM", { { "id", parameter->getParameterID() },
                                                          { "value", apvts.getRawParameterValue (parameter->getParameterID())->load() } }),
                              nullptr);

    // The callback holds restored by reference, so it has to run before this function returns.
    programChange.supersede ([this, &restored] { bank.replaceState (restored); });
}

bool WidthProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto& in = layouts.getMainInputChannelSet();
    const auto& out = layouts.getMainOutputChannelSet();

    // Accepts mono to mono, stereo to stereo and mono to stereo. Stereo to mono is refused, as is
    // a disabled or wider output.
    if (out != mono && out != stereo)
        return false;
    if (in == out)
        return true;
    return in == mono && out == stereo;
}
