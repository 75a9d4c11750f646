/*
 * Runs noise, sines and constants through WidthProcessor and compares the samples with values
 * worked out from the settings, with the input, or with a second processor. Many checks rest on
 * one rule: the width controls, stereoize and bass mono change the side, the difference between
 * the channels, and leave their sum alone. processed() keeps the input for comparison, while
 * sideRms() and expectMonoSumKept() measure side and sum. Values set before the first block after
 * a prepare apply at once; later changes ramp.
 */
#include "ProcessorFixture.h"

#include <cmath>
#include <random>

using fixture::makeProcessor;
using fixture::setParam;

namespace
{
juce::AudioBuffer<float> processed (WidthProcessor& p, const juce::AudioBuffer<float>& input,
                                    int block = fixture::blockSize)
{
    // Processing works in place, so it runs on a copy.
    juce::AudioBuffer<float> out (input);
    fixture::processInBlocks (p, out, block);
    return out;
}

// Root mean square of (left - right) / 2 from sample `from` on, which lets a caller skip the time
// filters need to settle. `from` must be less than the number of samples, or the division is by
// zero.
double sideRms (const juce::AudioBuffer<float>& b, int from)
{
    double sum = 0.0;
    for (int i = from; i < b.getNumSamples(); ++i)
    {
        const double s = 0.5 * ((double) b.getSample (0, i) - b.getSample (1, i));
        sum += s * s;
    }
    return std::sqrt (sum / (b.getNumSamples() - from));
}

// Compares sample by sample with no allowance for delay, so a processor that shifted the signal
// would fail too. A failed ASSERT leaves this helper only; the calling test goes on.
void expectMonoSumKept (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out,
                        float tolerance = 2e-5f)
{
    float worst = 0.0f;
    for (int i = 0; i < in.getNumSamples(); ++i)
    {
        const float sumIn = in.getSample (0, i) + in.getSample (1, i);
        const float sumOut = out.getSample (0, i) + out.getSample (1, i);
        // A NaN would slip through the maximum below, since std::max keeps its first argument when
        // the comparison is false.
        ASSERT_TRUE (std::isfinite (sumOut)) << "sample " << i;
        worst = std::max (worst, std::abs (sumOut - sumIn));
    }
    EXPECT_LT (worst, tolerance);
}
} // namespace

TEST (BlockProcessing, DefaultsPassTheInputThrough)
{
    const auto input = fixture::noise (2, 48000, 1);
    // 33 is one sample more than the processor's chunk of 32, and 1 is the smallest block there
    // is.
    for (int block : { 512, 33, 1 })
    {
        SCOPED_TRACE (block);
        auto p = makeProcessor ({}, 48000.0, block);
        const auto out = processed (*p, input, block);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_NEAR (out.getSample (ch, i), input.getSample (ch, i), 1e-6f)
                    << "channel " << ch << " sample " << i;
    }
}

TEST (BlockProcessing, WidthZeroIsMonoAndWidth200DoublesTheSide)
{
    const auto input = fixture::noise (2, 24000, 2);

    auto narrow = makeProcessor ([] (WidthProcessor& p) { setParam (p, "width", 0.0f); });
    const auto mono = processed (*narrow, input);
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        // With the side gone both channels carry the mid: 0.3 and 0.1 both become 0.2.
        const float mid = (input.getSample (0, i) + input.getSample (1, i)) / 2.0f;
        ASSERT_NEAR (mono.getSample (0, i), mid, 1e-6f);
        ASSERT_NEAR (mono.getSample (1, i), mid, 1e-6f);
    }

    auto wide = makeProcessor ([] (WidthProcessor& p) { setParam (p, "width", 200.0f); });
    const auto doubled = processed (*wide, input);
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        // Doubling the side turns 0.3 and 0.1 into 0.4 and 0.0: the difference goes from 0.2 to
        // 0.4 and the sum stays 0.4.
        const float sideIn = input.getSample (0, i) - input.getSample (1, i);
        ASSERT_NEAR (doubled.getSample (0, i) - doubled.getSample (1, i), 2.0f * sideIn, 1e-5f);
    }
    expectMonoSumKept (input, doubled);
}

TEST (BlockProcessing, MonoSumIsUnchangedUnderRandomSettingsAndAutomation)
{
    // A fixed seed, so that a failing trial can be run again with the same settings.
    std::mt19937 random (7);
    auto uniform = [&random] (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (random); };
    const char* const widths[] = { "width", "low_width", "mid_width", "high_width" };

    for (int trial = 0; trial < 12; ++trial)
    {
        SCOPED_TRACE (trial);
        auto randomise = [&] (WidthProcessor& p) {
            for (auto* id : widths)
                setParam (p, id, uniform (0.0f, 200.0f));
            // The two crossover ranges do not meet, so the low one is below the high one in every
            // trial.
            setParam (p, "x_low", uniform (60.0f, 800.0f));
            setParam (p, "x_high", uniform (1500.0f, 12000.0f));
            setParam (p, "stereoize", uniform (0.0f, 100.0f));
            setParam (p, "bass_mono", uniform (0.0f, 1.0f) > 0.5f ? 1.0f : 0.0f);
            setParam (p, "bass_hz", uniform (40.0f, 300.0f));
            setParam (p, "mono", uniform (0.0f, 1.0f) > 0.7f ? 1.0f : 0.0f);
        };
        auto p = makeProcessor (randomise, trial % 2 == 0 ? 48000.0 : 44100.0);

        // Change everything again between blocks so ramps and redesigns are covered too.
        auto buffer = fixture::noise (2, 8192, 100u + (unsigned) trial);
        const auto input = buffer;
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += 512)
        {
            // The ninth of 16 blocks: the new settings have eight blocks in which to ramp, and the
            // old ones eight before that.
            if (start == 4096)
                randomise (*p);
            // Refers to 512 samples inside the larger buffer without copying them, so the result
            // lands in place.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, 512);
            p->processBlock (block, midi);
        }
        expectMonoSumKept (input, buffer);
    }
}

TEST (BlockProcessing, BassMonoRemovesLowSideAt24DbPerOctave)
{
    struct Case
    {
        double hz;
        double attenuationDb;
        double tolerance;
    };
    // The figures are those of a fourth-order Butterworth high-pass at 120 Hz, 10 log10 (1 + (120
    // / f)^8). At 60 Hz that is 10 log10 (257) = 24.1 dB, at 120 Hz 10 log10 (2) = 3.0 dB.
    const Case cases[] = { { 40.0, 38.2, 1.0 }, { 60.0, 24.1, 0.5 }, { 120.0, 3.0, 0.3 }, { 1000.0, 0.0, 0.1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        auto p = makeProcessor ([] (WidthProcessor& w) { setParam (w, "bass_mono", 1.0f); });
        const auto input = fixture::sine (96000, c.hz, 0.0f, 0.5f);
        const auto out = processed (*p, input);
        // Measured over the second half only, after the filter's start-up has died away.
        const double drop = fixture::decibels (sideRms (input, 48000)) - fixture::decibels (sideRms (out, 48000));
        EXPECT_NEAR (drop, c.attenuationDb, c.tolerance);
    }

    // The mid signal is never filtered.
    auto p = makeProcessor ([] (WidthProcessor& w) {
        // With the corner at 300 Hz a 40 Hz tone lies deep in the filtered range, so a filter on
        // the mid could not go unnoticed.
        setParam (w, "bass_mono", 1.0f);
        setParam (w, "bass_hz", 300.0f);
    });
    const auto mid = fixture::sine (9600, 40.0, 0.5f, 0.0f);
    const auto out = processed (*p, mid);
    for (int i = 0; i < mid.getNumSamples(); ++i)
        ASSERT_NEAR (out.getSample (0, i), mid.getSample (0, i), 1e-6f);
}

TEST (BlockProcessing, MonoListenWithHalfMix)
{
    const auto input = fixture::noise (2, 9600, 3);
    auto p = makeProcessor ([] (WidthProcessor& w) {
        setParam (w, "mono", 1.0f);
        setParam (w, "mix", 50.0f);
    });
    const auto out = processed (*p, input);
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        // Half of the mono signal plus half of the input: 0.4 and 0.2 have a mid of 0.3 and give
        // 0.35 and 0.25.
        const float mid = (input.getSample (0, i) + input.getSample (1, i)) / 2.0f;
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_NEAR (out.getSample (ch, i), 0.5f * mid + 0.5f * input.getSample (ch, i), 1e-6f);
    }
}

TEST (BlockProcessing, ChunksOf32ThenTheRemainder)
{
    // A side-only constant: the output left channel shows the width factor in use.
    auto p = makeProcessor ({}, 48000.0, 64);
    juce::AudioBuffer<float> block (2, 33);
    block.clear();
    juce::MidiBuffer midi;
    // This silent block has to come first: without it the width set next would apply at once, with
    // no ramp to observe.
    p->processBlock (block, midi); // the first block after prepare starts where the host set it
    setParam (*p, "width", 0.0f);  // ramps from 1 to 0 over 1440 samples

    for (int i = 0; i < 33; ++i)
    {
        block.setSample (0, i, 1.0f);
        block.setSample (1, i, -1.0f);
    }
    p->processBlock (block, midi);

    // The whole first chunk uses the ramp's value at its end, 1 - 32/1440 = 0.9778, and not a
    // value per sample. The one sample left over forms a chunk of its own and gets 1 - 33/1440 =
    // 0.9771.
    for (int i = 0; i < 32; ++i)
        ASSERT_NEAR (block.getSample (0, i), 1.0f - 32.0f / 1440.0f, 1e-5f) << i;
    EXPECT_NEAR (block.getSample (0, 32), 1.0f - 33.0f / 1440.0f, 1e-5f);
}

TEST (BlockProcessing, TheFirstBlockAfterPrepareStartsAtTheValuesSetSince)
{
    // A host sets its values between activating and the first block; a render
    // must not glide into them. Again after a second prepare (a host's pause).
    auto p = makeProcessor ({}, 48000.0, 512);
    for (int round = 0; round < 2; ++round)
    {
        // Without the second prepare, width would ramp from the first round's 0 towards 200.
        if (round == 1)
            p->prepareToPlay (48000.0, 512);
        setParam (*p, "width", round == 0 ? 0.0f : 200.0f);
        setParam (*p, "output", -12.5f);
        juce::AudioBuffer<float> block (2, 64);
        for (int i = 0; i < 64; ++i)
        {
            block.setSample (0, i, 0.5f);
            block.setSample (1, i, -0.5f);
        }
        juce::MidiBuffer midi;
        p->processBlock (block, midi);
        const float gain = juce::Decibels::decibelsToGain (-12.5f);
        // The input is all side. Width 0 removes it; width 200 doubles 0.5 to 1.0, and -12.5 dB
        // then leaves about 0.237.
        const float expected = round == 0 ? 0.0f : 0.5f * 2.0f * gain;
        for (int i = 0; i < 64; ++i)
            ASSERT_NEAR (block.getSample (0, i), expected, 1e-5f) << "round " << round << " sample " << i;
    }
}

TEST (BlockProcessing, BlockLongerThanAnnouncedIsProcessedWhole)
{
    const auto input = fixture::noise (2, 512, 4);
    auto set = [] (WidthProcessor& w) {
        setParam (w, "width", 0.0f);
        setParam (w, "stereoize", 30.0f);
    };

    // Four times the announced size sounds as four announced blocks would.
    auto grown = makeProcessor (set, 48000.0, 128);
    const auto once = processed (*grown, input, 512);
    auto reference = makeProcessor (set, 48000.0, 128);
    const auto inFour = processed (*reference, input, 128);

    // Exact equality, so filters and ramps must advance in the same steps either way. 128 is a
    // multiple of 32, which puts the chunk borders at the same samples.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (once.getSample (ch, i), inFour.getSample (ch, i)) << "channel " << ch << " sample " << i;
    // Two silent outputs would be equal as well; this rules them out.
    EXPECT_GT (fixture::rms (once.getReadPointer (0, 256), 256), 0.05);
}

TEST (BlockProcessing, MonoInputLayouts)
{
    const auto source = fixture::noise (1, 9600, 5);

    // Mono in, stereo out: stereoize makes two different channels that still sum to twice the input.
    WidthProcessor toStereo;
    // The layout is set before prepareToPlay, so that the processor is prepared for the channels
    // it will get.
    ASSERT_TRUE (toStereo.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::stereo() } }));
    setParam (toStereo, "stereoize", 60.0f);
    setParam (toStereo, "width", 180.0f);
    toStereo.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, source.getNumSamples());
    buffer.copyFrom (0, 0, source, 0, 0, source.getNumSamples());
    // The buffer serves both input and output: channel 0 brings the mono source, channel 1 is just
    // room for the second output.
    buffer.clear (1, 0, buffer.getNumSamples());
    fixture::processInBlocks (toStereo, buffer);
    double difference = 0.0;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Left is the source plus a side and right the source minus it, so the side cancels in the
        // sum.
        ASSERT_NEAR (buffer.getSample (0, i) + buffer.getSample (1, i), 2.0f * source.getSample (0, i), 2e-5f);
        difference = std::max (difference, (double) std::abs (buffer.getSample (0, i) - buffer.getSample (1, i)));
    }
    // Without this, a stereoize that did nothing would pass the sum check.
    EXPECT_GT (difference, 0.05);

    // Mono in, mono out: the single channel carries (left + right) / 2 of the stereo result.
    WidthProcessor monoOnly;
    ASSERT_TRUE (monoOnly.setBusesLayout ({ { juce::AudioChannelSet::mono() }, { juce::AudioChannelSet::mono() } }));
    setParam (monoOnly, "stereoize", 60.0f);
    monoOnly.prepareToPlay (48000.0, 512);
    auto single = source;
    fixture::processInBlocks (monoOnly, single);
    for (int i = 0; i < single.getNumSamples(); ++i)
        ASSERT_NEAR (single.getSample (0, i), source.getSample (0, i), 2e-6f);
}

TEST (BlockProcessing, NonFiniteInputIsSilenceAndDoesNotPoisonLaterBlocks)
{
    // Turns on the stages that carry state from sample to sample, where one NaN could otherwise
    // stay for good.
    auto everythingOn = [] (WidthProcessor& w) {
        setParam (w, "width", 150.0f);
        setParam (w, "stereoize", 50.0f);
        setParam (w, "bass_mono", 1.0f);
        setParam (w, "gain_match", 1.0f);
        setParam (w, "mix", 70.0f);
    };
    auto poisoned = makeProcessor (everythingOn);
    auto reference = makeProcessor (everythingOn);

    auto bad = fixture::noise (2, 48000, 6);
    auto clean = bad;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::pair<int, float> hits[] = { { 600, nan }, { 601, inf }, { 1200, -inf }, { 1700, nan } };
    for (auto [i, v] : hits)
    {
        // The right channel is hit three samples after the left, so there are moments when just
        // one of the two is bad. The clean copy has zeros in exactly those places, which makes its
        // output the expected one.
        bad.setSample (0, i, v);
        bad.setSample (1, i + 3, v);
        clean.setSample (0, i, 0.0f);
        clean.setSample (1, i + 3, 0.0f);
    }

    fixture::processInBlocks (*poisoned, bad);
    fixture::processInBlocks (*reference, clean);
    // A NaN equals nothing, itself included, so one left in the output fails here too.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < bad.getNumSamples(); ++i)
            ASSERT_EQ (bad.getSample (ch, i), clean.getSample (ch, i)) << "channel " << ch << " sample " << i;

    // The meters are computed apart from the output, so sound that is in order does not prove them
    // finite.
    const auto& r = poisoned->readings();
    for (float reading :
         { r.correlation.load(), r.widthPercent.load(), r.inputLevelDb.load(), r.outputLevelDb.load(),
           r.gainMatchDb.load(), r.bandSideDb[0].load(), r.bandSideDb[1].load(), r.bandSideDb[2].load() })
        EXPECT_TRUE (std::isfinite (reading));
    // Near the end there must still be signal: a processor that fell silent after the bad samples
    // is not enough.
    EXPECT_GT (fixture::rms (bad.getReadPointer (0, 40000), 8000), 0.05);
}
