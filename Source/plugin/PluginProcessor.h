#pragma once

#include "Imager.h"
#include "PluginParameters.h"
#include "Presets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class WidthProcessor : public juce::AudioProcessor
{
public:
    static constexpr int scopeSize = wid::ScopeTap::ringSize;
    static constexpr int chunkSize = 32;
    static constexpr float silentBandDb = -120.0f; // 10 log10 of the 1e-12 power floor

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

    // Readings published by the audio thread for the editor.
    std::array<std::atomic<float>, scopeSize> scopeMid {};
    std::array<std::atomic<float>, scopeSize> scopeSide {};
    std::atomic<int> scopeWrite { 0 };
    std::atomic<float> correlation { 1.0f };
    std::atomic<float> widthPercent { 0.0f };
    // Start at the silence floor, so an editor opened before any audio shows no side level.
    std::array<std::atomic<float>, 3> bandSideDb { { { silentBandDb }, { silentBandDb }, { silentBandDb } } };
    std::atomic<float> inputLevelDb { -100.0f };
    std::atomic<float> outputLevelDb { -100.0f };
    std::atomic<float> gainMatchDb { 0.0f };

private:
    struct RawParams
    {
        explicit RawParams (juce::AudioProcessorValueTreeState&);
        std::atomic<float>& width;
        std::atomic<float>& lowWidth;
        std::atomic<float>& midWidth;
        std::atomic<float>& highWidth;
        std::atomic<float>& xLow;
        std::atomic<float>& xHigh;
        std::atomic<float>& stereoize;
        std::atomic<float>& bassMono;
        std::atomic<float>& bassHz;
        std::atomic<float>& mono;
        std::atomic<float>& mix;
        std::atomic<float>& output;
        std::atomic<float>& gainMatch;
        std::atomic<float>& compare;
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
