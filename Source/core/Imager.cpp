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

    outPowerL = outPowerR = outCross = outPowerMid = outPowerSide = 0.0;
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
    return { outPowerL, outPowerR, outCross, outPowerMid, outPowerSide, bandPower };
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
// The filters run first and leave their per-sample results in small arrays; the
// meters then run in a second pass. Splitting the two keeps each loop's state in
// registers; every value sees exactly the same arithmetic as in one pass.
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
        Biquad stz = stereoizeHp;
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
            mids[i] = m;
            sides[i] = s1;
        }
        split = bands;
        stereoizeHp = stz;

        Biquad hp1 = bassHp1, hp2 = bassHp2;
        for (int i = 0; i < n; ++i)
        {
            const double s1 = sides[i];
            const double b = hp2.process (hp1.process (s1));
            const double s2 = bassMonoOn ? b : s1;
            const double m = mids[i];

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
            outLeft[i] = outL;
            outRight[i] = outR;
            l[i] = (float) outL;
            r[i] = (float) outR;
        }
        bassHp1 = hp1;
        bassHp2 = hp2;

        meter (lowBands, midBands, highBands, outLeft, outRight, n, c, tap);
    }
}

void Imager::meter (const double* lowBands, const double* midBands, const double* highBands,
                    const double* outLeft, const double* outRight, int n, double c, const ScopeTap& tap) noexcept
{
    const double keep = 1.0 - c;
    double bandLow = bandPower[0], bandMid = bandPower[1], bandHigh = bandPower[2];
    for (int i = 0; i < n; ++i)
    {
        bandLow = c * bandLow + keep * (lowBands[i] * lowBands[i]);
        bandMid = c * bandMid + keep * (midBands[i] * midBands[i]);
        bandHigh = c * bandHigh + keep * (highBands[i] * highBands[i]);
    }
    bandPower = { bandLow, bandMid, bandHigh };

    double pL = outPowerL, pR = outPowerR, pX = outCross, pM = outPowerMid, pS = outPowerSide;
    for (int i = 0; i < n; ++i)
    {
        const double outL = outLeft[i];
        const double outR = outRight[i];
        const double mo = 0.5 * (outL + outR);
        const double so = 0.5 * (outL - outR);
        pL = c * pL + keep * (outL * outL);
        pR = c * pR + keep * (outR * outR);
        pX = c * pX + keep * (outL * outR);
        pM = c * pM + keep * (mo * mo);
        pS = c * pS + keep * (so * so);
    }
    outPowerL = pL;
    outPowerR = pR;
    outCross = pX;
    outPowerMid = pM;
    outPowerSide = pS;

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
