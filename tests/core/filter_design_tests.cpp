/*
 * Checks the design of the imager's filters and delay stages against numbers worked out here. An
 * imager is given its frequencies and a sample rate, and its coefficients are then compared with a
 * separate calculation or turned into a response in decibels. Further tests feed samples through
 * single sections and stages to check their starting state, their impulse response, and that
 * changing settings leaves running filters alone unless a frequency moved.
 */
#include "core/Imager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstring>
#include <utility>

namespace
{
constexpr double pi = 3.14159265358979323846;

// A second-order section already divided by a0, so a0 itself is 1 and isn't stored.
struct Coefficients
{
    double b0, b1, b2, a1, a2;
};

// The cookbook formulas, written out independently of the code under test.
Coefficients cookbook (bool highPass, double f, double divisor, double fs)
{
    // The divisor is twice the Q of the section: 1.4142 is a Q of 0.7071, a single Butterworth
    // section, while 1.0824 and 2.6132 are the Qs of about 0.541 and 1.307 that together make a
    // fourth-order one.
    const double w = 2.0 * pi * f / fs;
    const double c = std::cos (w), alpha = std::sin (w) / divisor, a0 = 1.0 + alpha;
    // Both types share b0 = b2 = k / 2 and differ in k and in the sign of b1. For the high-pass
    // the three b values sum to 0, which blocks a constant signal; for the low-pass they equal the
    // sum of the denominator, which passes it at gain 1.
    const double k = highPass ? 1.0 + c : 1.0 - c;
    const double b0 = k / 2.0 / a0;
    return { b0, highPass ? -k / a0 : k / a0, b0, -2.0 * c / a0, (1.0 - alpha) / a0 };
}

void expectCoefficients (const wid::Biquad& q, const Coefficients& e, const char* what)
{
    SCOPED_TRACE (what);
    // The bound leaves room only for rounding from a different order of operations, not for a
    // different constant.
    EXPECT_NEAR (q.b0, e.b0, 1e-14);
    EXPECT_NEAR (q.b1, e.b1, 1e-14);
    EXPECT_NEAR (q.b2, e.b2, 1e-14);
    EXPECT_NEAR (q.a1, e.a1, 1e-14);
    EXPECT_NEAR (q.a2, e.a2, 1e-14);
}

double magnitudeDb (const wid::Biquad& q, double f, double fs)
{
    const auto z = std::polar (1.0, -2.0 * pi * f / fs); // z^-1
    // The transfer function taken on the unit circle at frequency f. The a terms are added in the
    // denominator, so they are subtracted in the running filter.
    const auto h = (q.b0 + q.b1 * z + q.b2 * z * z) / (1.0 + q.a1 * z + q.a2 * z * z);
    return 20.0 * std::log10 (std::abs (h));
}

wid::Imager preparedImager (double fs, float xLow, float xHigh, float bassHz)
{
    wid::Imager imager;
    wid::Params p;
    p.xLow = xLow;
    p.xHigh = xHigh;
    p.bassHz = bassHz;
    // The frequencies go in while the imager still has its initial rate of 48000, so prepare has
    // to design the filters again for fs. The 44100 and 96000 cases depend on that.
    imager.set (p, false);
    imager.prepare (fs);
    return imager;
}
} // namespace

TEST (FilterDesign, SectionsFollowTheCookbookWithTheFixedDivisors)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (fs);
        const auto imager = preparedImager (fs, 250.0f, 5000.0f, 90.0f);
        expectCoefficients (imager.filters().lowSplit, cookbook (false, 250.0, 1.4142, fs), "lowSplit");
        expectCoefficients (imager.filters().highSplit, cookbook (true, 5000.0, 1.4142, fs), "highSplit");
        expectCoefficients (imager.filters().bassHp1, cookbook (true, 90.0, 1.0824, fs), "bassHp1");
        expectCoefficients (imager.filters().bassHp2, cookbook (true, 90.0, 2.6132, fs), "bassHp2");
        // This corner is fixed at 300 Hz; the settings passed above don't include it.
        expectCoefficients (imager.filters().stereoizeHp, cookbook (true, 300.0, 1.4142, fs), "stereoizeHp");
    }
}

TEST (FilterDesign, ResponsesAreButterworthAtTheirCorners)
{
    const double fs = 48000.0;
    const auto imager = preparedImager (fs, 200.0f, 4000.0f, 120.0f);

    // -3.01 dB is 20 log10 (0.7071), the gain of a Butterworth filter at its corner.
    EXPECT_NEAR (magnitudeDb (imager.filters().lowSplit, 200.0, fs), -3.01, 0.01);
    EXPECT_NEAR (magnitudeDb (imager.filters().lowSplit, 1.0, fs), 0.0, 0.001);
    EXPECT_NEAR (magnitudeDb (imager.filters().highSplit, 4000.0, fs), -3.01, 0.01);
    EXPECT_NEAR (magnitudeDb (imager.filters().highSplit, 23000.0, fs), 0.0, 0.01);

    // Two sections make a fourth-order high-pass: -3 dB at the corner, 24 dB per octave below.
    const auto bass = [&] (double f) {
        // Sections in series multiply their gains, so their decibels add. At the corner they give
        // about -5.33 and +2.32 dB, which makes -3.01.
        return magnitudeDb (imager.filters().bassHp1, f, fs) + magnitudeDb (imager.filters().bassHp2, f, fs);
    };
    EXPECT_NEAR (bass (120.0), -3.01, 0.02);
    // Both points lie well below the corner and one octave apart, where a fourth-order slope is 4
    // x 6.02, about 24.1 dB.
    EXPECT_NEAR (bass (30.0) - bass (15.0), 24.0, 0.3);
    EXPECT_NEAR (bass (5000.0), 0.0, 0.01);
}

TEST (FilterDesign, FrequenciesAreLimitedLowerLimitFirst)
{
    struct Case
    {
        double fs;
        float xLow, xHigh, bassHz;
        // What the design should really use once the limits are applied; the three floats before
        // it are what was asked for.
        double lowHz, highHz, bassEffectiveHz;
    };
    // A request below its lower limit takes that limit even where 0.45 fs is smaller still. In the
    // last row 100 Hz becomes 200 although 0.45 x 300 is 135.
    const Case cases[] = {
        { 48000.0, 200.0f, 4000.0f, 120.0f, 200.0, 4000.0, 120.0 },
        { 22050.0, 200.0f, 12000.0f, 120.0f, 200.0, 9922.5, 120.0 },  // 0.45 x 22050
        { 48000.0, 5.0f, 100.0f, 10.0f, 20.0, 200.0, 20.0 },           // lower limits
        { 48000.0, 200.0f, 4000.0f, 5000.0f, 200.0, 4000.0, 1000.0 },  // bass upper limit
        { 1000.0, 800.0f, 1500.0f, 120.0f, 450.0, 450.0, 120.0 },      // both splits at 0.45 fs
        { 300.0, 10.0f, 100.0f, 120.0f, 20.0, 200.0, 120.0 },          // 200 Hz wins over 135 Hz
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "fs " << c.fs << " xLow " << c.xLow << " xHigh " << c.xHigh << " bass " << c.bassHz);
        const auto imager = preparedImager (c.fs, c.xLow, c.xHigh, c.bassHz);
        expectCoefficients (imager.filters().lowSplit, cookbook (false, c.lowHz, 1.4142, c.fs), "lowSplit");
        expectCoefficients (imager.filters().highSplit, cookbook (true, c.highHz, 1.4142, c.fs), "highSplit");
        expectCoefficients (imager.filters().bassHp1, cookbook (true, c.bassEffectiveHz, 1.0824, c.fs), "bassHp1");
    }
}

TEST (FilterDesign, DecorrelatorDelaysFollowTheSampleRate)
{
    struct Case
    {
        double fs;
        int delays[4];
    };
    // The rows fit stage times of 3.1, 5.7, 8.9 and 12.7 ms, cut to whole samples and held between
    // 8 and 4000. At 48000, 3.1 ms is 148.8 samples and gives 148; at 384000, 12.7 ms is 4876.8
    // and gives 4000; at 1000, 3.1 ms is 3.1 and gives 8.
    const Case cases[] = {
        { 44100.0, { 136, 251, 392, 560 } },
        { 48000.0, { 148, 273, 427, 609 } },
        { 96000.0, { 297, 547, 854, 1219 } },
        { 8000.0, { 24, 45, 71, 101 } },
        { 384000.0, { 1190, 2188, 3417, 4000 } },
        { 1000.0, { 8, 8, 8, 12 } },
    };
    const float gains[] = { 0.55f, 0.60f, 0.65f, 0.70f };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fs);
        wid::Imager imager;
        imager.prepare (c.fs);
        for (size_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ (imager.decorrelator()[k].delay, c.delays[k]) << "stage " << k + 1;
            EXPECT_EQ (imager.decorrelator()[k].gain, gains[k]);
            EXPECT_EQ (imager.decorrelator()[k].writePos, 0);
        }
    }
}

TEST (FilterDesign, FreshPartsPassTheirInputUntouched)
{
    wid::Biquad section;
    // Three different values in a row, so a section that carried anything over from the first
    // would alter the second or third.
    for (double x : { 1.0, -0.25, 0.5 })
        EXPECT_EQ (section.process (x), x);

    const wid::Imager imager;
    EXPECT_EQ (imager.rate(), 48000.0);
    for (const auto& stage : imager.decorrelator())
    {
        EXPECT_EQ (stage.delay, 100);
        EXPECT_EQ (stage.gain, 0.6f);
    }
}

// For an impulse and gain g the output is -g at once, 1 - g^2 after one delay, and then that value
// times g at each further delay. With g = 0.6 the squares add up to 0.36 + 0.64 = 1. Over 4000
// samples with a delay of 7 the tail has long died away.
TEST (FilterDesign, AllpassKeepsEnergyAndDelaysByItsLength)
{
    wid::Allpass stage;
    stage.delay = 7;
    stage.gain = 0.6f;

    double energy = 0.0;
    for (int i = 0; i < 4000; ++i)
    {
        const float y = stage.process (i == 0 ? 1.0f : 0.0f);
        if (i == 0)
        {
            EXPECT_FLOAT_EQ (y, -0.6f);
        }
        else if (i < 7)
        {
            EXPECT_EQ (y, 0.0f);
        }
        else if (i == 7)
        {
            EXPECT_FLOAT_EQ (y, 1.0f - 0.36f);
        }
        energy += (double) y * y;
    }
    EXPECT_NEAR (energy, 1.0, 1e-5);
}

TEST (FilterDesign, SetRedesignsOnlyWhenAFrequencyChanges)
{
    auto imager = preparedImager (48000.0, 200.0f, 4000.0f, 120.0f);
    float left[64], right[64];
    // Running a signal first puts non-zero values into the filter states, so that a reset would be
    // visible further down.
    for (int i = 0; i < 64; ++i)
    {
        left[i] = std::sin (0.1f * (float) i);
        right[i] = std::cos (0.07f * (float) i);
    }
    std::atomic<float> mid[1024], side[1024];
    std::atomic<int> write { 0 };
    imager.process (left, right, 64, 0.99, { mid, side, &write });

    // A copy, not a reference, so the later calls to set can't change it.
    const auto before = imager.filters();
    wid::Params p = imager.parameters();
    p.width = 1.7f;
    p.lowWidth = 0.2f;
    p.stereoize = 0.5f;
    imager.set (p, false);
    const auto unchanged = imager.filters();
    // Comparing the raw bytes covers coefficients and states together.
    for (auto [a, b] : { std::pair { &before.lowSplit, &unchanged.lowSplit },
                         { &before.highSplit, &unchanged.highSplit },
                         { &before.bassHp1, &unchanged.bassHp1 },
                         { &before.stereoizeHp, &unchanged.stereoizeHp } })
        EXPECT_EQ (std::memcmp (a, b, sizeof (wid::Biquad)), 0) << "width change touched a filter";

    p.bassHz = 150.0f;
    imager.set (p, false);
    const auto after = imager.filters();
    EXPECT_EQ (std::memcmp (&before.lowSplit, &after.lowSplit, sizeof (wid::Biquad)), 0);
    EXPECT_EQ (std::memcmp (&before.highSplit, &after.highSplit, sizeof (wid::Biquad)), 0);
    EXPECT_NE (before.bassHp1.b0, after.bassHp1.b0);
    // The new coefficients carry on from the old states. Clearing them in the middle of a signal
    // would make the output jump.
    EXPECT_EQ (before.bassHp1.s1, after.bassHp1.s1) << "a redesign must not reset states";
    EXPECT_EQ (before.bassHp2.s2, after.bassHp2.s2);
}
