#pragma once

#include "core/Engine.h"
#include "plugin/PluginParameters.h"
#include "plugin/Presets.h"
#include "plugin/Readings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class WidthProcessor : public juce::AudioProcessor
{
public:
    static constexpr int chunkSize = wid::Engine::chunkSize;

    WidthProcessor();
    ~WidthProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // The editor is a layer above the processor: whoever assembles the plug-in
    // (a format's entry point, a test) names how to make it before asking for one.
    using EditorFactory = juce::AudioProcessorEditor* (*) (WidthProcessor&, const Readings&);
    static void setEditorFactory (EditorFactory) noexcept;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    // One block straight from a host's input to its output (which may be the
    // same memory, even crossed), at settings the caller chose (a host's
    // modulation on top of the parameters' values), which the parameters never see.
    void processWith (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples,
                      const wid::Settings& settings) noexcept;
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

    void publishReadings() noexcept;

    parameters::PlainValues raw; // read once a block on the audio thread
    presets::ProgramChange programChange;
    wid::Engine engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidthProcessor)
};
