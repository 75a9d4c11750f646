#pragma once

#include "Imager.h"
#include "PluginParameters.h"
#include "Presets.h"
#include "Readings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class WidthProcessor : public juce::AudioProcessor
{
public:
    static constexpr int chunkSize = 32;

    WidthProcessor();
    ~WidthProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState apvts;
    presets::Bank bank;

    // What the audio thread last published, for the editor to poll.
    const Readings& readings() const noexcept { return published; }

private:
    Readings published; // written by the audio thread only

    // Read once a block on the audio thread.
    struct RawParams
    {
        explicit RawParams (juce::AudioProcessorValueTreeState&);
        parameters::PlainValue width;
        parameters::PlainValue lowWidth;
        parameters::PlainValue midWidth;
        parameters::PlainValue highWidth;
        parameters::PlainValue xLow;
        parameters::PlainValue xHigh;
        parameters::PlainValue stereoize;
        parameters::PlainValue bassMono;
        parameters::PlainValue bassHz;
        parameters::PlainValue mono;
        parameters::PlainValue mix;
        parameters::PlainValue output;
        parameters::PlainValue gainMatch;
        parameters::PlainValue compare;
    };

    float outputGain() const noexcept;
    void processChunks (int numSamples) noexcept;
    void publishMeters() noexcept;
    void applyMix (int numSamples) noexcept;
    void trackGainMatch (int numSamples) noexcept;
    void applyFinalStage (int numSamples) noexcept;

    RawParams raw;
    presets::ProgramChange programChange;

    wid::Imager imager;
    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> wetBuffer;

    juce::SmoothedValue<float> mixSmooth, outputSmooth, compareSmooth, widthSmooth,
        lowSmooth, midSmooth, highSmooth, stereoizeSmooth;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> matchSmooth;

    double matchDryPower = 0.0;
    double matchWetPower = 0.0;
    double matchCoef = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidthProcessor)
};
