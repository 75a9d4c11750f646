// The audio-thread half of WidthProcessor: one block in, one block out, readings published.
#include "PluginProcessor.h"

#include <cmath>

namespace
{
constexpr double meterFloor = 1.0e-10;
constexpr double matchDryFloor = 1.0e-7;
constexpr double matchWetFloor = 1.0e-9;
constexpr float matchMinGain = 0.0630957f;  // -24 dB
constexpr float matchMaxGain = 15.848933f;  // +24 dB

// Readings are independent values for the editor to poll; release stores keep
// them cheap on the audio thread (a sequentially consistent store is a full fence).
template <typename T>
void publish (std::atomic<T>& reading, T value) noexcept
{
    reading.store (value, std::memory_order_release);
}

float peakDecibels (float peak) noexcept
{
    return peak > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (peak)) : -100.0f;
}

float peakOf (const float* samples, int numSamples) noexcept
{
    const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
    return juce::jmax (-range.getStart(), range.getEnd());
}

// Non-finite input counts as silence so it can never poison filter state,
// the gain-match averages or the readings.
float copyFinite (const float* source, float* destination, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float v = source[i];
        destination[i] = juce::exactlyEqual (v - v, 0.0f) ? v : 0.0f;
    }
    return peakOf (destination, numSamples);
}
} // namespace

void WidthProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    const int nIn = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const int nOut = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    if (n <= 0 || nIn <= 0)
        return;

    if (dryBuffer.getNumSamples() < n)
    {
        dryBuffer.setSize (2, n, false, false, true);
        wetBuffer.setSize (2, n, false, false, true);
    }

    float inputPeak = 0.0f;
    if (buffer.hasBeenCleared())
    {
        dryBuffer.clear (0, n);
        wetBuffer.clear (0, n);
    }
    else
    {
        inputPeak = copyFinite (buffer.getReadPointer (0), dryBuffer.getWritePointer (0), n);
        if (nIn >= 2)
            inputPeak = juce::jmax (inputPeak, copyFinite (buffer.getReadPointer (1), dryBuffer.getWritePointer (1), n));
        else
            dryBuffer.copyFrom (1, 0, dryBuffer, 0, 0, n);


        wetBuffer.copyFrom (0, 0, dryBuffer, 0, 0, n);
        wetBuffer.copyFrom (1, 0, dryBuffer, 1, 0, n);
    }
    publish (published.inputLevelDb, peakDecibels (inputPeak));

    processChunks (n);
    applyMix (n);
    trackGainMatch (n);
    applyFinalStage (n);

    float matchDb = 0.0f; // shows 0 while gain match is off
    if (raw.gainMatch.load() > 0.5f)
    {
        const float matchGain = matchSmooth.getCurrentValue();
        matchDb = matchGain > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (matchGain)) : -100.0f;
    }
    publish (published.gainMatchDb, matchDb);

    const float* wetL = wetBuffer.getReadPointer (0);
    const float* wetR = wetBuffer.getReadPointer (1);
    if (nOut >= 2)
    {
        buffer.copyFrom (0, 0, wetL, n);
        buffer.copyFrom (1, 0, wetR, n);
    }
    else if (nOut == 1)
    {
        float* out = buffer.getWritePointer (0);
        for (int i = 0; i < n; ++i)
            out[i] = (wetL[i] + wetR[i]) * 0.5f;
    }

    float outputPeak = 0.0f;
    if (! buffer.hasBeenCleared())
        for (int ch = 0; ch < nOut; ++ch)
            outputPeak = juce::jmax (outputPeak, peakOf (buffer.getReadPointer (ch), n));
    publish (published.outputLevelDb, peakDecibels (outputPeak));
}

void WidthProcessor::processChunks (int numSamples) noexcept
{
    widthSmooth.setTargetValue (raw.width.load() * 0.01f);
    lowSmooth.setTargetValue (raw.lowWidth.load() * 0.01f);
    midSmooth.setTargetValue (raw.midWidth.load() * 0.01f);
    highSmooth.setTargetValue (raw.highWidth.load() * 0.01f);
    stereoizeSmooth.setTargetValue (raw.stereoize.load() * 0.01f);

    wid::Params p;
    p.xLow = raw.xLow.load();
    p.xHigh = raw.xHigh.load();
    p.bassMono = raw.bassMono.load() > 0.5f;
    p.bassHz = raw.bassHz.load();
    p.mono = raw.mono.load() > 0.5f;

    const wid::ScopeTap tap { published.scopeMid.data(), published.scopeSide.data(), &published.scopeWrite };
    float* left = wetBuffer.getWritePointer (0);
    float* right = wetBuffer.getWritePointer (1);

    const double c = std::exp (-1.0 / (0.3 * imager.rate()));
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int k = juce::jmin (chunkSize, numSamples - start);
        p.width = widthSmooth.skip (k);
        p.lowWidth = lowSmooth.skip (k);
        p.midWidth = midSmooth.skip (k);
        p.highWidth = highSmooth.skip (k);
        p.stereoize = stereoizeSmooth.skip (k);
        imager.set (p, false);
        imager.process (left + start, right + start, k, c, tap);
        publishMeters();
    }
}

void WidthProcessor::publishMeters() noexcept
{
    const auto meters = imager.readings();
    const double powerL = meters.powerLeft;
    const double powerR = meters.powerRight;
    publish (published.correlation, powerL > meterFloor && powerR > meterFloor
                                        ? (float) juce::jlimit (-1.0, 1.0, meters.cross / std::sqrt (powerL * powerR))
                                        : 1.0f);
    publish (published.widthPercent,
             meters.powerMid > meterFloor ? (float) (100.0 * std::sqrt (meters.powerSide / meters.powerMid)) : 0.0f);
    for (size_t b = 0; b < published.bandSideDb.size(); ++b)
        publish (published.bandSideDb[b], (float) (10.0 * std::log10 (meters.bandPower[b] + 1.0e-12)));
}

void WidthProcessor::applyMix (int numSamples) noexcept
{
    mixSmooth.setTargetValue (raw.mix.load() * 0.01f);

    float* wetL = wetBuffer.getWritePointer (0);
    float* wetR = wetBuffer.getWritePointer (1);
    const float* dryL = dryBuffer.getReadPointer (0);
    const float* dryR = dryBuffer.getReadPointer (1);

    if (! mixSmooth.isSmoothing())
    {
        const float m = mixSmooth.getTargetValue();
        if (juce::exactlyEqual (m, 1.0f))
            return; // wet * 1 + dry * 0 is the wet signal itself
        const float d = 1.0f - m;
        for (int i = 0; i < numSamples; ++i)
        {
            wetL[i] = wetL[i] * m + dryL[i] * d;
            wetR[i] = wetR[i] * m + dryR[i] * d;
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mixSmooth.getNextValue();
        wetL[i] = wetL[i] * m + dryL[i] * (1.0f - m);
        wetR[i] = wetR[i] * m + dryR[i] * (1.0f - m);
    }
}

void WidthProcessor::trackGainMatch (int numSamples) noexcept
{
    const float* wetL = wetBuffer.getReadPointer (0);
    const float* wetR = wetBuffer.getReadPointer (1);
    const float* dryL = dryBuffer.getReadPointer (0);
    const float* dryR = dryBuffer.getReadPointer (1);

    double drySum = 0.0, wetSum = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        drySum += (double) dryL[i] * dryL[i] + (double) dryR[i] * dryR[i];
        wetSum += (double) wetL[i] * wetL[i] + (double) wetR[i] * wetR[i];
    }

    const double dryPower = drySum / (2.0 * numSamples);
    const double wetPower = wetSum / (2.0 * numSamples);
    if (dryPower > matchDryFloor)
    {
        const double a = std::pow (matchCoef, numSamples);
        matchDryPower = a * matchDryPower + (1.0 - a) * dryPower;
        matchWetPower = a * matchWetPower + (1.0 - a) * wetPower;
    }

    float target = 1.0f;
    if (raw.gainMatch.load() > 0.5f && matchDryPower > matchDryFloor && matchWetPower > matchWetFloor)
        target = juce::jlimit (matchMinGain, matchMaxGain, (float) std::sqrt (matchDryPower / matchWetPower));
    matchSmooth.setTargetValue (target);
}

void WidthProcessor::applyFinalStage (int numSamples) noexcept
{
    compareSmooth.setTargetValue (raw.compare.load() > 0.5f ? 1.0f : 0.0f);
    outputSmooth.setTargetValue (outputGain());

    float* wetL = wetBuffer.getWritePointer (0);
    float* wetR = wetBuffer.getWritePointer (1);
    const float* dryL = dryBuffer.getReadPointer (0);
    const float* dryR = dryBuffer.getReadPointer (1);

    if (! matchSmooth.isSmoothing() && ! compareSmooth.isSmoothing() && ! outputSmooth.isSmoothing())
    {
        const float g = matchSmooth.getTargetValue();
        const float x = compareSmooth.getTargetValue();
        const float o = outputSmooth.getTargetValue();
        if (juce::exactlyEqual (g, 1.0f) && juce::exactlyEqual (x, 0.0f) && juce::exactlyEqual (o, 1.0f))
            return; // 1 * ((1 - 0) * 1 * wet + 0 * dry) is the wet signal itself
        for (int i = 0; i < numSamples; ++i)
        {
            wetL[i] = o * ((1.0f - x) * g * wetL[i] + x * dryL[i]);
            wetR[i] = o * ((1.0f - x) * g * wetR[i] + x * dryR[i]);
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float g = matchSmooth.getNextValue();
        const float x = compareSmooth.getNextValue();
        const float o = outputSmooth.getNextValue();
        wetL[i] = o * ((1.0f - x) * g * wetL[i] + x * dryL[i]);
        wetR[i] = o * ((1.0f - x) * g * wetR[i] + x * dryR[i]);
    }
}
