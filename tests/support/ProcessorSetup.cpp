/*
 * Sets parameters by id and plays seeded noise through a processor, leaving its readings filled
 * for whoever draws or measures them next. Parameters that should shape those readings have to be
 * set before the noise is fed.
 */
#include "ProcessorSetup.h"

#include <cmath>

namespace setup
{
void setParameter (WidthProcessor& processor, parameters::Id id, float plainValue)
{
    auto& parameter = parameters::parameter (processor.apvts, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

void feedNoise (WidthProcessor& processor, double seconds, float together, float apart)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (11);
    // A sum of three uniforms: round dot clouds rather than boxes.
    auto noise = [&random] { return random.nextFloat() + random.nextFloat() + random.nextFloat() - 1.5f; };
    // Rounds up to whole blocks: 2 seconds make 187.5, so 188 are run.
    const auto blocks = (int) std::ceil (seconds * rate / blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // Drawn once per frame and added to both channels, this part correlates them; the
            // separate draws below pull them apart.
            const auto shared = together * noise();
            block.setSample (0, i, shared + apart * noise());
            block.setSample (1, i, shared + apart * noise());
        }
        processor.processBlock (block, midi);
    }
}
} // namespace setup
