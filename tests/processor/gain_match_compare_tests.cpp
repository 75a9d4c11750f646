/*
 * Holds the compare crossfade and the gain match to figures worked out by hand. The compare tests
 * play noise and check sample by sample; the gain match tests play a steady sine through run and
 * check the last readings, in one case the RMS too. Within a test the processor keeps its state
 * from one call to the next, so the order of runs and parameter changes is part of what is tested.
 */
#include "ProcessorFixture.h"

#include <cmath>

using fixture::makeProcessor;
using fixture::setParam;

namespace
{
// Runs numSamples of a signal that repeats every 128 samples (375 Hz at 48 kHz),
// so every 512-sample block has the same power.
void run (WidthProcessor& p, float left, float right, int numSamples, juce::AudioBuffer<float>* keep = nullptr)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        // The phase starts at 0 on each call, so numSamples should be a multiple of 128 for the
        // sine to go on without a jump between calls: 48000 is 375 periods, 7168 is 56.
        const auto v = (float) std::sin (2.0 * juce::MathConstants<double>::pi * i / 128.0);
        buffer.setSample (0, i, left * v);
        buffer.setSample (1, i, right * v);
    }
    fixture::processInBlocks (p, buffer);
    if (keep != nullptr)
        *keep = buffer;
}
} // namespace

TEST (Compare, CrossfadesLinearlyToTheUntouchedInputIn20Ms)
{
    auto p = makeProcessor ([] (WidthProcessor& w)
    {
        setParam (w, "width", 0.0f);
        setParam (w, "output", -6.0f);
    });
    auto warmUp = fixture::noise (2, 4096, 8);
    fixture::processInBlocks (*p, warmUp);

    setParam (*p, "compare", 1.0f);
    const auto input = fixture::noise (2, 2048, 9);
    auto out = input;
    fixture::processInBlocks (*p, out);

    const float trim = std::pow (10.0f, -6.0f / 20.0f);
    for (int i = 0; i < 2048; ++i)
    {
        // 1/960 at the first sample, 0.5 at i = 479 and 1 from i = 959 on.
        const float x = std::min (1.0f, (float) (i + 1) / 960.0f); // 20 ms at 48 kHz
        // Width 0 leaves the mid on both channels, so this is the processed signal before the
        // trim.
        const float mid = (input.getSample (0, i) + input.getSample (1, i)) / 2.0f;
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_NEAR (out.getSample (ch, i), trim * ((1.0f - x) * mid + x * input.getSample (ch, i)), 2e-5f)
                << "sample " << i;
    }

    // The scope readings keep showing the processed (mono) signal; the level follows the output.
    EXPECT_NEAR (p->readings().correlation.load(), 1.0f, 1e-4f);
    EXPECT_NEAR (p->readings().widthPercent.load(), 0.0f, 1e-3f);
    // The last 512-sample block, well after the fade has ended at sample 960, so only the trimmed
    // input is in it.
    const float peak = out.getMagnitude (1536, 512);
    EXPECT_NEAR (p->readings().outputLevelDb.load(), 20.0f * std::log10 (peak), 1e-3f);
}

TEST (Compare, IgnoresMonoListenAndPassesTheTrimmedInput)
{
    auto p = makeProcessor ([] (WidthProcessor& w)
    {
        setParam (w, "mono", 1.0f);
        setParam (w, "compare", 1.0f);
        setParam (w, "output", 6.0f);
    });
    const auto input = fixture::noise (2, 4096, 10);
    auto out = input;
    fixture::processInBlocks (*p, out);
    const float trim = std::pow (10.0f, 6.0f / 20.0f);
    // Checked from the first sample: compare was on before any audio, so no fade may show.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (out.getSample (ch, i), trim * input.getSample (ch, i), 1e-5f);
}

TEST (GainMatch, TurnsAWiderSignalDownToTheInputLevelWithAGlide)
{
    auto p = makeProcessor ([] (WidthProcessor& w) { setParam (w, "width", 200.0f); });
    // Side-heavy source: M = 0.1, S = 0.4 per unit of the sine.
    run (*p, 0.5f, -0.3f, 48000);
    EXPECT_EQ (p->readings().gainMatchDb.load(), 0.0f) << "shows 0 while off";

    // Dry power (0.25 + 0.09) / 2, wet power (0.81 + 0.49) / 2 with the side doubled.
    const double expectedDb = 10.0 * std::log10 (0.34 / 1.30);

    setParam (*p, "gain_match", 1.0f);
    run (*p, 0.5f, -0.3f, 7168); // about 150 ms
    const float halfWay = p->readings().gainMatchDb.load();
    EXPECT_LT (halfWay, 0.0f);
    // The gain glides evenly in dB over 14400 samples, 300 ms at 48 kHz: 7168 / 14400 of -5.82 dB
    // is about -2.90 dB.
    EXPECT_NEAR (halfWay, expectedDb * 7168.0 / 14400.0, 0.15);

    juce::AudioBuffer<float> out;
    run (*p, 0.5f, -0.3f, 24576, &out);
    EXPECT_NEAR (p->readings().gainMatchDb.load(), expectedDb, 0.01);
    const double dryRms = std::sqrt (0.34 / 2.0 / 2.0);
    // Skips the rest of the glide, which ends near sample 7232, and takes 64 whole periods.
    const double l = fixture::rms (out.getReadPointer (0, 16384), 8192);
    const double r = fixture::rms (out.getReadPointer (1, 16384), 8192);
    EXPECT_NEAR (std::sqrt ((l * l + r * r) / 2.0), dryRms, dryRms * 0.01) << "as loud as the input";

    // Off: the reading shows 0 at once while the gain glides back over 300 ms.
    setParam (*p, "gain_match", 0.0f);
    run (*p, 0.5f, -0.3f, 512, &out);
    EXPECT_EQ (p->readings().gainMatchDb.load(), 0.0f);
    const double firstBlock = fixture::rms (out.getReadPointer (0), 512);
    run (*p, 0.5f, -0.3f, 24576, &out);
    const double settled = fixture::rms (out.getReadPointer (0, 24576 - 512), 512);
    // The first block still plays more than 5 dB down, a little over half the settled level.
    EXPECT_LT (firstBlock, settled * 0.9);
    EXPECT_NEAR (settled, 0.9 / std::sqrt (2.0), 1e-3);
}

TEST (GainMatch, CorrectionIsLimitedTo24Db)
{
    // Almost pure side narrowed to mono leaves very little wet power: the boost stops at +24 dB.
    auto p = makeProcessor ([] (WidthProcessor& w)
    {
        setParam (w, "width", 0.0f);
        setParam (w, "gain_match", 1.0f);
    });
    // M is 0.0025, so the wet power is 0.00000625 against 0.2475 dry: a full match would need
    // about 46 dB.
    run (*p, 0.5f, -0.495f, 48000);
    EXPECT_NEAR (p->readings().gainMatchDb.load(), 24.0f, 0.01f);
}

TEST (GainMatch, SilenceFreezesTheCorrection)
{
    auto p = makeProcessor ([] (WidthProcessor& w)
    {
        setParam (w, "width", 200.0f);
        setParam (w, "gain_match", 1.0f);
    });
    run (*p, 0.5f, -0.3f, 48000);
    const float before = p->readings().gainMatchDb.load();
    // Longer than the 300 ms glide, so a correction heading elsewhere would have shown.
    run (*p, 0.0f, 0.0f, 48000);
    EXPECT_FLOAT_EQ (p->readings().gainMatchDb.load(), before);
}
