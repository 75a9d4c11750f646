/*
 * Checks the meter values and the scope ring that the processor publishes while it processes
 * blocks. A test pushes a signal with a known answer through a processor, then loads the values
 * from the struct that readings() returns by reference. That reference stays tied to its
 * processor, so one taken before a block shows what the block published. The expected figures
 * follow from the signal's amplitude, its phase or the number of samples sent.
 */
#include "ProcessorFixture.h"

#include <cmath>

using fixture::makeProcessor;

namespace
{
// Takes the buffer by value, so processing in place changes a copy.
void feed (WidthProcessor& p, juce::AudioBuffer<float> buffer) { fixture::processInBlocks (p, buffer); }
} // namespace

TEST (Readings, InitialValuesAndSilence)
{
    const WidthProcessor unprepared;
    const auto& fresh = unprepared.readings();
    EXPECT_EQ (fresh.correlation.load(), 1.0f);
    EXPECT_EQ (fresh.widthPercent.load(), 0.0f);
    EXPECT_EQ (fresh.inputLevelDb.load(), -100.0f);
    EXPECT_EQ (fresh.outputLevelDb.load(), -100.0f);
    EXPECT_EQ (fresh.gainMatchDb.load(), 0.0f);
    EXPECT_EQ (fresh.scopeWrite.load(), 0);
    for (const auto& band : fresh.bandSideDb)
        EXPECT_EQ (band.load(), -120.0f);

    auto p = makeProcessor();
    const auto& r = p->readings();
    feed (*p, fixture::noise (2, 24000, 11));
    // The noise must lift the level first; otherwise the floor checks after the silence would also
    // pass on a processor that never measured anything.
    EXPECT_GT (r.inputLevelDb.load(), -10.0f);

    // Ten seconds at 48 kHz, long enough for what the noise left in the readings to die away. The
    // levels must land exactly on -100, the bands within 0.5 dB of -120.
    juce::AudioBuffer<float> silence (2, 48000 * 10);
    silence.clear();
    feed (*p, silence);
    EXPECT_EQ (r.inputLevelDb.load(), -100.0f);
    EXPECT_EQ (r.outputLevelDb.load(), -100.0f);
    EXPECT_EQ (r.correlation.load(), 1.0f);
    EXPECT_EQ (r.widthPercent.load(), 0.0f);
    for (auto& band : r.bandSideDb)
        EXPECT_NEAR (band.load(), -120.0f, 0.5f);
}

TEST (Readings, CorrelationAndSideToMidRatio)
{
    // Left is a sine; right mixes the same sine and its quadrature.
    struct Case
    {
        const char* what;
        float rightSin, rightCos;
        float correlation, widthPercent;
    };
    // With right = a*sin + b*cos, the side-to-mid power ratio is ((1-a)^2 + b^2) / ((1+a)^2 +
    // b^2), and widthPercent is 100 times its root. For 0.6 and 0.8 that is 0.8 / 3.2 = 0.25, so
    // 50; the correlation is a itself, 0.6.
    const Case cases[] = {
        { "identical channels", 1.0f, 0.0f, 1.0f, 0.0f },
        { "opposite channels", -1.0f, 0.0f, -1.0f, 0.0f }, // no mid power: the ratio reads 0
        { "quadrature", 0.0f, 1.0f, 0.0f, 100.0f },
        { "partly correlated", 0.6f, 0.8f, 0.6f, 50.0f },
        { "left only", 0.0f, 0.0f, 1.0f, 100.0f },         // no right power: reads 1
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = makeProcessor();
        juce::AudioBuffer<float> buffer (2, 48000);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // 1 kHz at 48 kHz repeats every 48 samples, so the buffer holds 1000 whole periods and
            // the sine-cosine products average to zero.
            const double phase = 2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0;
            buffer.setSample (0, i, 0.5f * (float) std::sin (phase));
            buffer.setSample (1, i, 0.5f * (c.rightSin * (float) std::sin (phase) + c.rightCos * (float) std::cos (phase)));
        }
        feed (*p, buffer);
        EXPECT_NEAR (p->readings().correlation.load(), c.correlation, 2e-3f);
        EXPECT_NEAR (p->readings().widthPercent.load(), c.widthPercent, 0.2f);
    }
}

TEST (Readings, LevelsAndBandsOnASignal)
{
    auto p = makeProcessor ([] (WidthProcessor& w) { fixture::setParam (w, "output", -6.0f); });
    // A side-only 1 kHz sine of amplitude 0.5 sits in the mid band: power 0.125.
    feed (*p, fixture::sine (48000, 1000.0, 0.0f, 0.5f));
    const auto& r = p->readings();
    // The level is a peak: amplitude 0.5 gives -6.02 dB, where an RMS reading would give -9.03.
    // The -6 dB output setting shows in the output level alone; the band below is expected at
    // -9.03, without the trim.
    EXPECT_NEAR (r.inputLevelDb.load(), -6.02f, 0.01f);
    EXPECT_NEAR (r.outputLevelDb.load(), -12.02f, 0.02f);
    // The mid band is what the two splits leave, so it is not flat: within a dB here.
    EXPECT_NEAR (r.bandSideDb[1].load(), 10.0f * std::log10 (0.125f), 1.0f);
    EXPECT_LT (r.bandSideDb[0].load(), r.bandSideDb[1].load() - 20.0f);
    EXPECT_LT (r.bandSideDb[2].load(), r.bandSideDb[1].load() - 10.0f);
}

TEST (Readings, ScopeRingTakesEveryFourthSampleAcrossBlocks)
{
    auto p = makeProcessor ([] (WidthProcessor& w) { fixture::setParam (w, "width", 50.0f); });
    juce::AudioBuffer<float> buffer (2, 16);
    for (int i = 0; i < 16; ++i)
    {
        // The ramp gives each sample its own mid and side, 0.004 and 0.006 times its number, so a
        // ring entry taken from a neighbouring sample misses by far more than 1e-6.
        buffer.setSample (0, i, 0.01f * (float) (i + 1));
        buffer.setSample (1, i, -0.002f * (float) (i + 1));
    }
    // Copied before processing, because the two blocks below are views into buffer and overwrite
    // it.
    const auto input = buffer;
    juce::MidiBuffer midi;
    // Ten samples hold the 4th and 8th, and two are left over. The count must carry into the next
    // block: restarted there, six samples would add one entry instead of two.
    juce::AudioBuffer<float> first (buffer.getArrayOfWritePointers(), 2, 0, 10);
    const auto& r = p->readings();
    p->processBlock (first, midi);
    EXPECT_EQ (r.scopeWrite.load(), 2);
    juce::AudioBuffer<float> second (buffer.getArrayOfWritePointers(), 2, 10, 6);
    p->processBlock (second, midi);
    ASSERT_EQ (r.scopeWrite.load(), 4);

    // Samples 4, 8, 12, 16: processed mid and side, before mix and trim.
    for (int k = 0; k < 4; ++k)
    {
        const int i = 4 * k + 3;
        EXPECT_NEAR (r.scopeMid[(size_t) k].load(), (buffer.getSample (0, i) + buffer.getSample (1, i)) / 2.0f, 1e-6f);
        EXPECT_NEAR (r.scopeSide[(size_t) k].load(), (buffer.getSample (0, i) - buffer.getSample (1, i)) / 2.0f, 1e-6f);
        // Width 50 scales the side only, so the mid must still equal that of the untouched input.
        EXPECT_NEAR (r.scopeMid[(size_t) k].load(), (input.getSample (0, i) + input.getSample (1, i)) / 2.0f, 1e-6f);
    }
}
