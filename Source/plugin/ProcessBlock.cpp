// The audio-thread half of WidthProcessor: the host's buffer through the
// engine, and what the engine read published for the editor.
#include "plugin/PluginProcessor.h"

namespace
{
// Readings are independent values for the editor to poll; release stores keep
// them cheap on the audio thread (a sequentially consistent store is a full fence).
template <typename T>
void publish (std::atomic<T>& reading, T value) noexcept
{
    reading.store (value, std::memory_order_release);
}
} // namespace

void WidthProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();
    const int nIn = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const int nOut = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    if (n <= 0 || nIn <= 0)
        return;

    // A buffer flagged silent is silence, whatever its memory holds.
    const bool silent = buffer.hasBeenCleared();
    const float* inLeft = silent ? nullptr : buffer.getReadPointer (0);
    const float* inRight = silent || nIn < 2 ? nullptr : buffer.getReadPointer (1);
    float* outLeft = nOut >= 1 ? buffer.getWritePointer (0) : nullptr;
    float* outRight = nOut >= 2 ? buffer.getWritePointer (1) : nullptr;
    processWith (inLeft, inRight, outLeft, outRight, n, raw.load());
}

void WidthProcessor::processWith (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                  int numSamples, const wid::Settings& settings) noexcept
{
    engine.process (inLeft, inRight, outLeft, outRight, numSamples, settings);
    publishReadings();
}

void WidthProcessor::publishReadings() noexcept
{
    const auto& r = engine.readings();
    publish (published.inputLevelDb, r.inputLevelDb);
    publish (published.correlation, r.correlation);
    publish (published.widthPercent, r.widthPercent);
    for (size_t b = 0; b < published.bandSideDb.size(); ++b)
        publish (published.bandSideDb[b], r.bandSideDb[b]);
    publish (published.gainMatchDb, r.gainMatchDb);
    publish (published.outputLevelDb, r.outputLevelDb);
}
