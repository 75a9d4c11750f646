// What unusual but legal hosts do: odd rates and block sizes, repeated or
// undersized preparation, mono layouts. Output must stay finite and, where the
// settings promise it, keep the mono sum.
#include "ProcessorFixture.h"

#include <cmath>

using fixture::setParam;

namespace
{
// The first group may change only the side signal, so left plus right must come out as it went in.
// The second group changes the level or the blend, and the tests then ask only for finite output.
void everythingOn (WidthProcessor& p, bool keepsMonoSum)
{
    setParam (p, "width", 170.0f);
    setParam (p, "low_width", 30.0f);
    setParam (p, "mid_width", 140.0f);
    setParam (p, "high_width", 190.0f);
    setParam (p, "x_low", 700.0f);
    // Lies above half the sample rate at 8 kHz and just below it at 22.05 kHz (11025), so the
    // lowest rates test how the crossover copes with a frequency it cannot reach.
    setParam (p, "x_high", 11000.0f);
    setParam (p, "stereoize", 50.0f);
    setParam (p, "bass_mono", 1.0f);
    setParam (p, "bass_hz", 250.0f);
    if (! keepsMonoSum)
    {
        setParam (p, "gain_match", 1.0f);
        setParam (p, "mix", 50.0f);
        setParam (p, "output", 6.0f);
        setParam (p, "mono", 1.0f);
    }
}

// Runs the input through in blocks of blockSize; returns the worst mono-sum error (or infinity if anything was not finite).
float run (WidthProcessor& p, const juce::AudioBuffer<float>& input, int blockSize, int channelsOut)
{
    // At least two channels, even for a mono layout, and cleared because a new buffer holds
    // undefined samples. The input stays untouched for the comparison below.
    juce::AudioBuffer<float> buffer (std::max (2, channelsOut), input.getNumSamples());
    buffer.clear();
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        buffer.copyFrom (ch, 0, input, ch, 0, input.getNumSamples());

    fixture::processInBlocks (p, buffer, blockSize);

    float worst = 0.0f;
    // Compares equal sample positions, so any delay in the mid path would count as an error.
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        float sumIn = 0.0f, sumOut = 0.0f;
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            sumIn += input.getSample (ch, i);
        for (int ch = 0; ch < channelsOut; ++ch)
        {
            const float v = buffer.getSample (ch, i);
            // Needs its own exit: std::max keeps its first argument when the second is NaN, so a
            // NaN would otherwise vanish from the result.
            if (! std::isfinite (v))
                return std::numeric_limits<float>::infinity();
            sumOut += v;
        }
        // A mono sample of 0.25 comes out as 0.25 on both sides, a sum of 0.5, so the input is
        // doubled to match.
        if (input.getNumChannels() == 1 && channelsOut == 2)
            sumIn *= 2.0f; // both outputs carry the mono input's mid
        worst = std::max (worst, std::abs (sumOut - sumIn));
    }
    return worst;
}
} // namespace

TEST (ExtremeHosts, RatesAndBlockSizes)
{
    const double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };
    const int blocks[] = { 1, 2, 31, 32, 33, 4096, 8192 };

    for (double rate : rates)
    {
        // At least 16384 samples, two of the largest blocks; from 192 kHz up an eighth of a second
        // is longer and takes over, 48000 samples at 384 kHz. Seeding with the rate gives every
        // block size at that rate the same noise.
        const auto input = fixture::noise (2, std::max (8192 * 2, (int) (rate / 8.0)), (unsigned) rate);
        for (int block : blocks)
            for (bool keepsMonoSum : { true, false })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, block " << block << (keepsMonoSum ? "" : ", gain match and mix on"));
                auto p = fixture::makeProcessor ([keepsMonoSum] (WidthProcessor& w) { everythingOn (w, keepsMonoSum); }, rate, block);
                const float worst = run (*p, input, block, 2);
                ASSERT_TRUE (std::isfinite (worst));
                if (keepsMonoSum)
                {
                    // Leaves room for float rounding only.
                    EXPECT_LT (worst, 5e-5f);
                }
            }
    }
}

TEST (ExtremeHosts, PreparationSurprises)
{
    const auto input = fixture::noise (2, 20000, 31);
    auto setUp = [] (WidthProcessor& w) { everythingOn (w, true); };

    struct Case
    {
        const char* what;
        std::vector<std::pair<double, int>> prepares; // rate, announced block size
        int blockSize;
    };
    // The last preparation must win completely: buffers sized for 32 samples have to grow for
    // 2048, and filters set for 96 kHz have to be redesigned for 48. The last two cases then send
    // blocks larger than announced, 1024 against 256 and 512 against 0.
    const Case cases[] = {
        { "prepared twice, smaller second", { { 48000.0, 4096 }, { 44100.0, 64 } }, 64 },
        { "prepared twice, larger second", { { 96000.0, 32 }, { 48000.0, 2048 } }, 2048 },
        { "blocks four times the announced size", { { 48000.0, 256 } }, 1024 },
        { "announced zero", { { 48000.0, 0 } }, 512 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WidthProcessor p;
        setUp (p);
        for (auto [rate, size] : c.prepares)
            p.prepareToPlay (rate, size);
        EXPECT_LT (run (p, input, c.blockSize, 2), 5e-5f);
    }

    // A zero-length block changes nothing and publishes nothing.
    auto p = fixture::makeProcessor (setUp);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p->processBlock (empty, midi);
    EXPECT_EQ (p->readings().inputLevelDb.load(), -100.0f);
    EXPECT_EQ (p->readings().scopeWrite.load(), 0);
}

TEST (ExtremeHosts, MonoLayoutsWithEverythingOn)
{
    const auto input = fixture::noise (1, 48000, 32);
    using Set = juce::AudioChannelSet;
    for (auto [out, channelsOut] : { std::pair { Set::mono(), 1 }, { Set::stereo(), 2 } })
        for (bool keepsMonoSum : { true, false })
        {
            SCOPED_TRACE (testing::Message() << "mono to " << channelsOut << (keepsMonoSum ? "" : ", gain match and mix on"));
            WidthProcessor p;
            // The layout has to be accepted before prepareToPlay, which prepares for the channels
            // then in force; a refusal ends the test, as the run would use the wrong layout.
            ASSERT_TRUE (p.setBusesLayout ({ { Set::mono() }, { out } }));
            everythingOn (p, keepsMonoSum);
            p.prepareToPlay (48000.0, 512);
            // Tells run() how many outputs to add up: one is compared with the input as it is, two
            // with its double.
            const float worst = run (p, input, 512, channelsOut);
            ASSERT_TRUE (std::isfinite (worst));
            if (keepsMonoSum)
            {
                EXPECT_LT (worst, 5e-5f);
            }
        }
}
