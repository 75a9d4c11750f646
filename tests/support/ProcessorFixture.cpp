/*
 * Builds prepared processors, sets and reads their parameters, and supplies repeatable signals and
 * level measures for checking the output. A typical test makes a processor, generates a buffer,
 * runs it through in blocks, which overwrites it, and then measures the result.
 */
#include "ProcessorFixture.h"

#include <cmath>
#include <random>

namespace fixture
{
std::unique_ptr<WidthProcessor> makeProcessor (const std::function<void (WidthProcessor&)>& setUp,
                                               double rate, int maxBlock)
{
    auto processor = std::make_unique<WidthProcessor>();
    // Parameters are set before prepareToPlay, so the processor is prepared with these values
    // already in place.
    if (setUp)
        setUp (*processor);
    processor->prepareToPlay (rate, maxBlock);
    return processor;
}

void setParam (WidthProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    if (parameter == nullptr)
    {
        // An unknown id marks the test as failed but does not stop it, and the parameter is left
        // alone.
        ADD_FAILURE() << "no parameter " << id;
        return;
    }
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float getParam (WidthProcessor& processor, const char* id)
{
    // The raw value is already in plain units, so no conversion is needed; the id must exist,
    // because the pointer is dereferenced unchecked.
    return processor.apvts.getRawParameterValue (id)->load();
}

juce::AudioBuffer<float> noise (int channels, int samples, std::uint32_t seed, float amplitude)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    juce::AudioBuffer<float> buffer (channels, samples);
    // One generator fills channel after channel, so the channels differ, and a change of length
    // alters every channel but the first.
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, uniform (random));
    return buffer;
}

juce::AudioBuffer<float> sine (int samples, double frequency, float midAmplitude, float sideAmplitude, double rate)
{
    juce::AudioBuffer<float> buffer (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        const auto v = (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate);
        // With mid 0.5 and side 0.2 the channels peak at 0.7 and 0.3: half their sum is 0.5, half
        // their difference 0.2.
        buffer.setSample (0, i, (midAmplitude + sideAmplitude) * v);
        buffer.setSample (1, i, (midAmplitude - sideAmplitude) * v);
    }
    return buffer;
}

void processInBlocks (WidthProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSamples)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSamples)
    {
        // The last block may be short: 1200 samples in blocks of 512 run as 512, 512 and 176.
        // blockSamples must be positive or start never advances.
        const int n = std::min (blockSamples, buffer.getNumSamples() - start);
        // This buffer only refers to the caller's samples, so the processed audio lands in the
        // caller's buffer.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        processor.processBlock (block, midi);
    }
}

double rms (const float* samples, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += (double) samples[i] * samples[i];
    return numSamples > 0 ? std::sqrt (sum / numSamples) : 0.0;
}

// The floor keeps a gain of zero finite, at -240 dB.
double decibels (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }
} // namespace fixture
