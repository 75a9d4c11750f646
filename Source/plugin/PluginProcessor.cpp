#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "SavedState.h"

using parameters::Id;

#include <algorithm>
#include <cmath>

namespace
{
const juce::Identifier stateType { "ZOVRAWidthState" };
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout WidthProcessor::createLayout()
{
    return parameters::createLayout();
}

WidthProcessor::RawParams::RawParams (juce::AudioProcessorValueTreeState& tree)
    : width (tree, Id::width),
      lowWidth (tree, Id::lowWidth),
      midWidth (tree, Id::midWidth),
      highWidth (tree, Id::highWidth),
      xLow (tree, Id::xLow),
      xHigh (tree, Id::xHigh),
      stereoize (tree, Id::stereoize),
      bassMono (tree, Id::bassMono),
      bassHz (tree, Id::bassHz),
      mono (tree, Id::mono),
      mix (tree, Id::mix),
      output (tree, Id::output),
      gainMatch (tree, Id::gainMatch),
      compare (tree, Id::compare)
{
}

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
}

WidthProcessor::~WidthProcessor() = default;

const juce::String WidthProcessor::getName() const { return "ZOVRA Width"; }

float WidthProcessor::outputGain() const noexcept
{
    const float decibels = raw.output.load();
    return decibels <= -100.0f ? 0.0f : std::pow (10.0f, decibels / 20.0f);
}

void WidthProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    imager.prepare (sampleRate);

    const int samplesPerBlock = juce::jmax (0, maximumExpectedSamplesPerBlock);
    dryBuffer.setSize (2, samplesPerBlock, false, false, true);
    wetBuffer.setSize (2, samplesPerBlock, false, false, true);

    const auto samplesIn = [sampleRate] (double seconds) { return (int) std::floor (seconds * sampleRate); };
    for (auto* smoother : { &mixSmooth, &outputSmooth, &widthSmooth, &lowSmooth, &midSmooth, &highSmooth, &stereoizeSmooth })
        smoother->reset (samplesIn (0.03));
    compareSmooth.reset (samplesIn (0.02));
    matchSmooth.reset (samplesIn (0.3));

    mixSmooth.setCurrentAndTargetValue (raw.mix.load() * 0.01f);
    outputSmooth.setCurrentAndTargetValue (outputGain());
    compareSmooth.setCurrentAndTargetValue (raw.compare.load());
    widthSmooth.setCurrentAndTargetValue (raw.width.load() * 0.01f);
    lowSmooth.setCurrentAndTargetValue (raw.lowWidth.load() * 0.01f);
    midSmooth.setCurrentAndTargetValue (raw.midWidth.load() * 0.01f);
    highSmooth.setCurrentAndTargetValue (raw.highWidth.load() * 0.01f);
    stereoizeSmooth.setCurrentAndTargetValue (raw.stereoize.load() * 0.01f);
    matchSmooth.setCurrentAndTargetValue (1.0f);

    matchDryPower = 0.0;
    matchWetPower = 0.0;
    matchCoef = std::exp (-1.0 / (2.0 * sampleRate));
}

void WidthProcessor::releaseResources() {}

double WidthProcessor::getTailLengthSeconds() const { return 0.05; }
bool WidthProcessor::acceptsMidi() const { return false; }
bool WidthProcessor::producesMidi() const { return false; }
bool WidthProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* WidthProcessor::createEditor() { return new WidthEditor (*this, published); }

bool WidthProcessor::hasEditor() const { return true; }

int WidthProcessor::getNumPrograms() { return juce::jmax (1, (int) bank.list.size()); }

int WidthProcessor::getCurrentProgram()
{
    // A restored state may name a program that does not exist; hosts get 0 then.
    const int index = bank.current();
    return bank.isValidIndex (index) ? index : 0;
}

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
    juce::ValueTree state;
    {
        const juce::ScopedLock lock (bank.treeLock);
        state = apvts.copyState();
    }
    state = programChange.withWaitingChange (state);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void WidthProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = savedstate::parse (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType.toString()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    savedstate::tameNumbers (restored);

    // The framework would reset a parameter the blob lacks to its default; it keeps
    // its current value instead, in a child appended in ID order.
    std::vector<juce::RangedAudioParameter*> missing;
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (! restored.getChildWithProperty ("id", ranged->getParameterID()).isValid())
                missing.push_back (ranged);
    std::sort (missing.begin(), missing.end(), [] (auto* a, auto* b) { return a->getParameterID() < b->getParameterID(); });
    for (auto* parameter : missing)
        restored.appendChild (juce::ValueTree ("PARAM", { { "id", parameter->getParameterID() },
                                                          { "value", apvts.getRawParameterValue (parameter->getParameterID())->load() } }),
                              nullptr);

    programChange.supersede ([this, &restored] {
        const juce::ScopedLock lock (bank.treeLock);
        apvts.replaceState (restored);
    });
}

bool WidthProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto& in = layouts.getMainInputChannelSet();
    const auto& out = layouts.getMainOutputChannelSet();

    if (out != mono && out != stereo)
        return false;
    if (in == out)
        return true;
    return in == mono && out == stereo;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new WidthProcessor();
}
