#include "Imager.h"

#include <cmath>
#include <functional>

namespace wid
{

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// The divisors are fixed decimal constants, not the exact Butterworth values.
constexpr double splitDivisor = 1.4142;
constexpr double bassDivisor1 = 1.0824;
constexpr double bassDivisor2 = 2.6132;
constexpr double stereoizeHpHz = 300.0;

constexpr std::array<double, 4> diffuserSeconds { 0.0031, 0.0057, 0.0089, 0.0127 };
constexpr std::array<float, 4> diffuserGains { 0.55f, 0.60f, 0.65f, 0.70f };

// Lower limit first: a value below it becomes the limit even if the upper one is lower still.
double limited (double f, double lower, double upper) noexcept
{
    if (f < lower)
        return lower;
    return f > upper ? upper : f;
}

struct Trig
{
    double c, s;
};

Trig cosSin (double frequency, double sampleRate) noexcept
{
    const double w = twoPi * frequency / sampleRate;
    return { std::cos (w), std::sin (w) };
}
} // namespace

void Biquad::setLowPass (double frequency, double divisor, double fs) noexcept
{
    const auto [c, s] = cosSin (frequency, fs);
    const double alpha = s / divisor;
    const double a0 = 1.0 + alpha;
    b0 = (1.0 - c) / 2.0 / a0;
    b1 = (1.0 - c) / a0;
    b2 = b0;
    a1 = -2.0 * c / a0;
    a2 = (1.0 - alpha) / a0;
}

void Biquad::setHighPass (double frequency, double divisor, double fs) noexcept
{
    const auto [c, s] = cosSin (frequency, fs);
    const double alpha = s / divisor;
    const double a0 = 1.0 + alpha;
    b0 = (1.0 + c) / 2.0 / a0;
    b1 = -(1.0 + c) / a0;
    b2 = b0;
    a1 = -2.0 * c / a0;
    a2 = (1.0 - alpha) / a0;
}

void BandSplitter::design (double lowHz, double highHz, double fs) noexcept
{
    const double nyquistGuard = 0.45 * fs;
    low.setLowPass (limited (lowHz, 20.0, nyquistGuard), splitDivisor, fs);
    high.setHighPass (limited (highHz, 200.0, nyquistGuard), splitDivisor, fs);
}

void BandSplitter::reset() noexcept
{
    for (auto* section : { &low, &high })
        section->s1 = section->s2 = 0.0;
}

void Imager::prepare (double fs) noexcept
{
    sampleRate = fs;

    split.reset();
    for (auto* section : { &bassHp1, &bassHp2, &stereoizeHp })
        section->s1 = section->s2 = 0.0;

    for (size_t k = 0; k < diffusers.size(); ++k)
    {
        auto& stage = diffusers[k];
        stage.line.fill (0.0f);
        stage.writePos = 0;
        int delay = (int) (fs * diffuserSeconds[k]);
        if (delay < 9)
            delay = 8;
        else if (delay >= 4000)
            delay = 4000;
        stage.delay = delay;
        stage.gain = diffuserGains[k];
    }

    outPowerMid = outPowerSide = outCrossMidSide = 0.0;
    bandPower.fill (0.0);
    scopeCounter = 0;

    design();
}

void Imager::set (const Params& p, bool force) noexcept
{
    // Written as "not equal" so that NaN always counts as a change.
    const auto same = std::equal_to<float>();
    const bool redesign = force || ! same (p.xLow, settings.xLow) || ! same (p.xHigh, settings.xHigh)
                          || ! same (p.bassHz, settings.bassHz);
    settings = p;
    if (redesign)
        design();
}

void Imager::design() noexcept
{
    const double fs = sampleRate;
    const double bassHz = limited (settings.bassHz, 20.0, 1000.0);

    split.design (settings.xLow, settings.xHigh, fs);
    bassHp1.setHighPass (bassHz, bassDivisor1, fs);
    bassHp2.setHighPass (bassHz, bassDivisor2, fs);
    stereoizeHp.setHighPass (stereoizeHpHz, splitDivisor, fs);
}

Imager::Readings Imager::readings() const noexcept
{
    // L = M + S and R = M - S, and the averages are linear.
    const double sum = outPowerMid + outPowerSide;
    return { sum + 2.0 * outCrossMidSide,
             sum - 2.0 * outCrossMidSide,
             outPowerMid - outPowerSide,
             outPowerMid,
             outPowerSide,
             bandPower };
}

Imager::Filters Imager::filters() const noexcept
{
    return { split.lowPass(), split.highPass(), bassHp1, bassHp2, stereoizeHp };
}

void Imager::process (float* left, float* right, int numSamples, double c, const ScopeTap& tap) noexcept
{
    const bool stereoizeOn = settings.stereoize > 0.0f;
    const int variant = (stereoizeOn ? 4 : 0) | (settings.bassMono ? 2 : 0) | (settings.mono ? 1 : 0);

    switch (variant)
    {
        case 0: run<false, false, false> (left, right, numSamples, c, tap); break;
        case 1: run<false, false, true> (left, right, numSamples, c, tap); break;
        case 2: run<false, true, false> (left, right, numSamples, c, tap); break;
        case 3: run<false, true, true> (left, right, numSamples, c, tap); break;
        case 4: run<true, false, false> (left, right, numSamples, c, tap); break;
        case 5: run<true, false, true> (left, right, numSamples, c, tap); break;
        case 6: run<true, true, false> (left, right, numSamples, c, tap); break;
        default: run<true, true, true> (left, right, numSamples, c, tap); break;
    }
}

// The switches are constant over a chunk, so each combination gets its own loop.
// All five sections run in one pass, so their recursions overlap; the meters
// then run in a second pass over what the first left in small arrays.
template <bool stereoizeOn, bool bassMonoOn, bool monoOn>
void Imager::run (float* left, float* right, int numSamples, double c, const ScopeTap& tap) noexcept
{
    constexpr int span = 32;
    double lowBands[span], midBands[span], highBands[span], mids[span], sides[span], outLeft[span], outRight[span];

    const double width = settings.width;
    const double lowWidth = settings.lowWidth;
    const double midWidth = settings.midWidth;
    const double highWidth = settings.highWidth;
    const double stereoizeGain = 0.7 * settings.stereoize;

    for (int start = 0; start < numSamples; start += span)
    {
        const int n = numSamples - start < span ? numSamples - start : span;
        float* l = left + start;
        float* r = right + start;

        BandSplitter bands = split;
        Biquad stz = stereoizeHp, hp1 = bassHp1, hp2 = bassHp2;
        for (int i = 0; i < n; ++i)
        {
            const float lv = l[i];
            const float rv = r[i];
            const double m = 0.5 * (double) (lv + rv);
            const double s = 0.5 * (double) (lv - rv);

            const auto band = bands.process (s);
            lowBands[i] = band.low;
            midBands[i] = band.mid;
            highBands[i] = band.high;

            double s1 = width * (lowWidth * band.low + midWidth * band.mid + highWidth * band.high);
            const double h = stz.process (m);
            if constexpr (stereoizeOn)
            {
                float z = (float) h;
                for (auto& stage : diffusers)
                    z = stage.process (z);
                s1 = s1 + stereoizeGain * (double) z;
            }

            const double b = hp2.process (hp1.process (s1));
            const double s2 = bassMonoOn ? b : s1;

            double outL, outR;
            if constexpr (monoOn)
            {
                outL = m;
                outR = m;
            }
            else
            {
                outL = m + s2;
                outR = m - s2;
            }
            mids[i] = m;
            sides[i] = monoOn ? 0.0 : s2;
            outLeft[i] = outL;
            outRight[i] = outR;
            l[i] = (float) outL;
            r[i] = (float) outR;
        }
        split = bands;
        stereoizeHp = stz;
        bassHp1 = hp1;
        bassHp2 = hp2;

        meter (lowBands, midBands, highBands, mids, sides, outLeft, outRight, n, c, tap);
    }
}

namespace
{
// The sums of weight * a * b over a chunk, for three pairs of signals at once,
// in independent partial sums so they pipeline (and pair up in vector registers).
struct Sums
{
    double first, second, third;
};

Sums weightedSums (const double* a1, const double* b1, const double* a2, const double* b2, const double* a3,
                   const double* b3, const double* weights, int n) noexcept
{
    double x1[2] {}, x2[2] {}, x3[2] {};
    int i = 0;
    for (; i + 1 < n; i += 2)
        for (int k = 0; k < 2; ++k)
        {
            const double w = weights[i + k];
            x1[k] += w * (a1[i + k] * b1[i + k]);
            x2[k] += w * (a2[i + k] * b2[i + k]);
            x3[k] += w * (a3[i + k] * b3[i + k]);
        }
    if (i < n)
    {
        x1[0] += weights[i] * (a1[i] * b1[i]);
        x2[0] += weights[i] * (a2[i] * b2[i]);
        x3[0] += weights[i] * (a3[i] * b3[i]);
    }
    return { x1[0] + x1[1], x2[0] + x2[1], x3[0] + x3[1] };
}
} // namespace

// Each average is the one-pole P <- c P + (1 - c) v^2 per sample, taken a chunk
// at a time: after n samples P = c^n P + (1 - c) sum c^(n-1-i) v_i^2. The
// weighted sums have no recursion, so they cost a fraction of n steps.
void Imager::meter (const double* lowBands, const double* midBands, const double* highBands, const double* mids,
                    const double* sides, const double* outLeft, const double* outRight, int n, double c,
                    const ScopeTap& tap) noexcept
{
    if (! std::equal_to<double>() (c, decayFor))
    {
        decayFor = c;
        decay[0] = 1.0;
        for (size_t k = 1; k < decay.size(); ++k)
            decay[k] = decay[k - 1] * c;
    }
    // weights[i] = c^(n-1-i), the newest sample weighing most.
    double weights[32];
    for (int i = 0; i < n; ++i)
        weights[i] = decay[(size_t) (n - 1 - i)];

    const double keep = 1.0 - c;
    const double fade = decay[(size_t) n];
    const auto bands = weightedSums (lowBands, lowBands, midBands, midBands, highBands, highBands, weights, n);
    bandPower = { fade * bandPower[0] + keep * bands.first, fade * bandPower[1] + keep * bands.second,
                  fade * bandPower[2] + keep * bands.third };

    const auto out = weightedSums (mids, mids, sides, sides, mids, sides, weights, n);
    outPowerMid = fade * outPowerMid + keep * out.first;
    outPowerSide = fade * outPowerSide + keep * out.second;
    outCrossMidSide = fade * outCrossMidSide + keep * out.third;

    // Scope feed: every 4th sample, the count running on across calls. The pair
    // is written before the position that announces it (release).
    const int counter = scopeCounter; // samples since the last feed, 0 to 3
    int write = tap.write->load (std::memory_order_relaxed);
    for (int i = 3 - counter; i < n; i += 4)
    {
        tap.mid[write].store ((float) (0.5 * (outLeft[i] + outRight[i])), std::memory_order_relaxed);
        tap.side[write].store ((float) (0.5 * (outLeft[i] - outRight[i])), std::memory_order_relaxed);
        write = (write + 1) % ScopeTap::ringSize;
        tap.write->store (write, std::memory_order_release);
    }
    scopeCounter = (counter + n) % 4;
}

} // namespace wid
