/*
 * Ties the imager to a plug-in host: declares the parameters, readies buffers and smoothers for
 * playback, and answers calls about programs, saved state and channel layouts. The parameter IDs
 * are the thread through it all, since createLayout registers them, RawParams looks them up again
 * and saved state is keyed by them. Program changes pass through programChange, which saving and
 * restoring also go through, so that neither works on a state a queued change is about to alter.
 * The parameter tree is copied or replaced under bank.treeLock.
 */
#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "SavedState.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace
{
// Root tag of the saved state. Restoring rejects a blob with another tag, so changing it makes
// existing sessions unreadable.
const juce::Identifier stateType { "ZOVRAWidthState" };

juce::String formatNumber (double value, bool fixedOneDecimal)
{
    std::ostringstream out;
    // A stream starts with the global locale, which may write 12.5 as 12,5.
    out.imbue (std::locale::classic());
    if (fixedOneDecimal)
        out << std::fixed << std::setprecision (1);
    // Without the fixed format the stream keeps six significant digits, so 33.3f, which widens to
    // about 33.2999992, still prints as 33.3.
    out << value;
    return juce::String (out.str());
}

juce::String generalFormat (float value) { return formatNumber ((double) value, false); }
juce::String fixedFormat (float value) { return formatNumber ((double) value, true); }

// A switch reports only the values it means: a host that wrote 0.4 reads back 0,
// and a restore that leaves the switch off gives the host 0 again.
class SwitchParameter final : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

private:
    float getValue() const override { return get() ? 1.0f : 0.0f; }
};
} // namespace

juce::String percentText (float value) { return generalFormat (value) + "%"; }

// The cut is at 0.5, not 0: a width of 0.4 reads Mono, while 0.5 reads 0.5%.
juce::String widthText (float value)
{
    return value < 0.5f ? juce::String ("Mono") : generalFormat (value) + "%";
}

// 999 gives "999 Hz" and 1500 gives "1.5 kHz". Above 1000 the single decimal hides small steps:
// 4010 reads "4.0 kHz".
juce::String frequencyText (float value)
{
    if (value >= 1000.0f)
        return formatNumber ((double) value / 1000.0, true) + " kHz";
    return generalFormat (value) + " Hz";
}

juce::String decibelText (float value) { return fixedFormat (value) + " dB"; }

juce::AudioProcessorValueTreeState::ParameterLayout WidthProcessor::createLayout()
{
    using Range = juce::NormalisableRange<float>;
    using TextFunction = juce::String (*) (float);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The text function is captured by value because the parameter keeps the lambda long after
    // this method returns. The ignored int is the host's maximum text length.
    auto addFloat = [&layout] (const char* id, const char* name, Range range, float defaultValue,
                               const char* label, TextFunction text)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, 1 }, name, range, defaultValue,
            juce::AudioParameterFloatAttributes()
                .withLabel (label)
                .withStringFromValueFunction ([text] (float value, int) { return text (value); })));
    };
    auto addSwitch = [&layout] (const char* id, const char* name)
    {
        layout.add (std::make_unique<SwitchParameter> (juce::ParameterID { id, 1 }, name, false));
    };

    addFloat ("width", "Width", Range (0.0f, 200.0f, 0.1f, 1.0f), 100.0f, "%", widthText);
    addFloat ("low_width", "Low Width", Range (0.0f, 200.0f, 0.1f, 1.0f), 100.0f, "%", widthText);
    addFloat ("mid_width", "Mid Width", Range (0.0f, 200.0f, 0.1f, 1.0f), 100.0f, "%", widthText);
    addFloat ("high_width", "High Width", Range (0.0f, 200.0f, 0.1f, 1.0f), 100.0f, "%", widthText);
    // A skew of 0.5 gives the low end more travel: halfway is 60 + 740 * 0.5^2 = 245 Hz. This
    // range ends at 800 and the upper split starts at 1500, so the two splits cannot cross.
    addFloat ("x_low", "Low / Mid Split", Range (60.0f, 800.0f, 1.0f, 0.5f), 200.0f, "Hz", frequencyText);
    addFloat ("x_high", "Mid / High Split", Range (1500.0f, 12000.0f, 10.0f, 0.5f), 4000.0f, "Hz", frequencyText);
    addFloat ("stereoize", "Stereoize", Range (0.0f, 100.0f, 0.1f, 1.0f), 0.0f, "%", percentText);
    addSwitch ("bass_mono", "Bass Mono");
    // With skew 0.6 the middle of the travel lands at about 122 Hz, close to the default.
    addFloat ("bass_hz", "Bass Mono Freq", Range (40.0f, 300.0f, 1.0f, 0.6f), 120.0f, "Hz", frequencyText);
    addSwitch ("mono", "Mono Listen");
    addFloat ("mix", "Mix", Range (0.0f, 100.0f, 0.1f, 1.0f), 100.0f, "%", percentText);
    addFloat ("output", "Output", Range (-24.0f, 24.0f, 0.1f, 1.0f), 0.0f, "dB", decibelText);
    addSwitch ("gain_match", "Gain Match");
    addSwitch ("compare", "Compare (Dry)");

    return layout;
}

// Binds each field to the tree's own atomic, so later reads need no lookup by string. An unknown
// ID yields a null pointer, dereferenced here at once, so each ID must be one that createLayout
// added.
WidthProcessor::RawParams::RawParams (juce::AudioProcessorValueTreeState& tree)
    : width (*tree.getRawParameterValue ("width")),
      lowWidth (*tree.getRawParameterValue ("low_width")),
      midWidth (*tree.getRawParameterValue ("mid_width")),
      highWidth (*tree.getRawParameterValue ("high_width")),
      xLow (*tree.getRawParameterValue ("x_low")),
      xHigh (*tree.getRawParameterValue ("x_high")),
      stereoize (*tree.getRawParameterValue ("stereoize")),
      bassMono (*tree.getRawParameterValue ("bass_mono")),
      bassHz (*tree.getRawParameterValue ("bass_hz")),
      mono (*tree.getRawParameterValue ("mono")),
      mix (*tree.getRawParameterValue ("mix")),
      output (*tree.getRawParameterValue ("output")),
      gainMatch (*tree.getRawParameterValue ("gain_match")),
      compare (*tree.getRawParameterValue ("compare"))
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
    bank.addKept ("compare");
    bank.addKept ("gain_match");
}

WidthProcessor::~WidthProcessor() = default;

const juce::String WidthProcessor::getName() const { return "ZOVRA Width"; }

// Decibels to linear factor: 0 gives 1, -20 gives 0.1. At -100 or below the result is exactly 0.
float WidthProcessor::outputGain() const noexcept
{
    const float decibels = raw.output.load();
    return decibels <= -100.0f ? 0.0f : std::pow (10.0f, decibels / 20.0f);
}

// Lengths are set before values, and each smoother starts at its present setting, so playback does
// not open with a glide from old values.
void WidthProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    imager.prepare (sampleRate);

    const int samplesPerBlock = juce::jmax (0, maximumExpectedSamplesPerBlock);
    // The final argument keeps memory that is already large enough. Old contents are neither
    // preserved nor cleared.
    dryBuffer.setSize (2, samplesPerBlock, false, false, true);
    wetBuffer.setSize (2, samplesPerBlock, false, false, true);

    // 0.03 s at 48 kHz is 1440 samples.
    const auto samplesIn = [sampleRate] (double seconds) { return (int) std::floor (seconds * sampleRate); };
    for (auto* smoother : { &mixSmooth, &outputSmooth, &widthSmooth, &lowSmooth, &midSmooth, &highSmooth, &stereoizeSmooth })
        smoother->reset (samplesIn (0.03));
    compareSmooth.reset (samplesIn (0.02));
    matchSmooth.reset (samplesIn (0.3));

    // Percent becomes a factor: 100 gives 1, and a width of 200 gives 2.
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
    // Per-sample decay with a two-second time constant: after 2 s an old power still weighs about
    // 0.37.
    matchCoef = std::exp (-1.0 / (2.0 * sampleRate));
}

void WidthProcessor::releaseResources() {}

double WidthProcessor::getTailLengthSeconds() const { return 0.05; }
bool WidthProcessor::acceptsMidi() const { return false; }
bool WidthProcessor::producesMidi() const { return false; }
bool WidthProcessor::isMidiEffect() const { return false; }

// The caller takes ownership of the editor.
juce::AudioProcessorEditor* WidthProcessor::createEditor()
{
    return new WidthEditor (*this);
}

bool WidthProcessor::hasEditor() const { return true; }

// Reports one program even for an empty list, as hosts may not cope with zero.
int WidthProcessor::getNumPrograms() { return juce::jmax (1, (int) bank.list.size()); }

int WidthProcessor::getCurrentProgram()
{
    // A restored state may name a program that does not exist; hosts get 0 then.
    const int index = bank.current();
    return bank.isValidIndex (index) ? index : 0;
}

// The change may still be pending on return, which is why getStateInformation asks for one.
void WidthProcessor::setCurrentProgram (int index) { programChange.request (index); }

const juce::String WidthProcessor::getProgramName (int index)
{
    // Must come before the cast to size_t, which would turn -1 into a huge index.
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
        // Held only for the copy, so building the XML does not keep other users of the tree
        // waiting.
        const juce::ScopedLock lock (bank.treeLock);
        state = apvts.copyState();
    }
    // A change that is still pending is laid over the copy, so the saved state is the one the host
    // asked for.
    if (const int pending = programChange.pending(); pending >= 0)
        state = bank.stateAfterLoad (state, pending);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void WidthProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = savedstate::parse (data, sizeInBytes);
    // Leaves the current state untouched when the blob is unreadable or belongs to something else.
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
    // The raw atomic holds the plain value, such as 200 for 200 Hz, which is also what PARAM
    // children store, so no conversion is needed.
    for (auto* parameter : missing)
        restored.appendChild (juce::ValueTree ("PARAM", { { "id", parameter->getParameterID() },
                                                          { "value", apvts.getRawParameterValue (parameter->getParameterID())->load() } }),
                              nullptr);

    // The lambda holds restored by reference, so it has to run before this method returns.
    programChange.supersede ([this, &restored]
    {
        const juce::ScopedLock lock (bank.treeLock);
        apvts.replaceState (restored);
    });
}

// Accepts mono to mono, stereo to stereo and mono to stereo. The output is checked first;
// otherwise two equal surround layouts would pass as a match.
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

// The entry point JUCE's wrappers call for each new instance, which the caller then owns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new WidthProcessor();
}
