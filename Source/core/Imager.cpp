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
    setWideVectors (true);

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
    if (wideVectors)
        processWide (left, right, numSamples, c, tap);
    else
        processNarrow (left, right, numSamples, c, tap);
}

void Imager::processWide (float* left, float* right, int numSamples, double c, const ScopeTap& tap) noexcept
{
    processVariant<true> (left, right, numSamples, c, tap);
}

void Imager::processNarrow (float* left, float* right, int numSamples, double c, const ScopeTap& tap) noexcept
{
    processVariant<false> (left, right, numSamples, c, tap);
}

template <bool wide>
void Imager::processVariant (float* left, float* right, int numSamples, double c, const ScopeTap& tap) noexcept
{
    const bool stereoizeOn = settings.stereoize > 0.0f;
    const int variant = (stereoizeOn ? 4 : 0) | (settings.bassMono ? 2 : 0) | (settings.mono ? 1 : 0);

    switch (variant)
    {
        case 0: run<wide, false, false, false> (left, right, numSamples, c, tap); break;
        case 1: run<wide, false, false, true> (left, right, numSamples, c, tap); break;
        case 2: run<wide, false, true, false> (left, right, numSamples, c, tap); break;
        case 3: run<wide, false, true, true> (left, right, numSamples, c, tap); break;
        case 4: run<wide, true, false, false> (left, right, numSamples, c, tap); break;
        case 5: run<wide, true, false, true> (left, right, numSamples, c, tap); break;
        case 6: run<wide, true, true, false> (left, right, numSamples, c, tap); break;
        default: run<wide, true, true, true> (left, right, numSamples, c, tap); break;
    }
}

// The switches are constant over a chunk, so each combination gets its own
// loop. The five sections keep the scalar arithmetic, step for step; what
// changes is how their recursions are laid out so they overlap.
template <bool wide, bool stereoizeOn, bool bassMonoOn, bool monoOn>
void Imager::run (float* left, float* right, int numSamples, double c, const ScopeTap& tap) noexcept
{
    constexpr int span = 32;
    DoublePair lowHighBands[span]; // the split's low and high band, side by side
    double midBands[span], mids[span], sides[span];
    float decorrelated[span];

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

        BiquadPair bands (split.low, split.high);
        // The split and the bands' widths for sample i; returns the new side.
        const auto widen = [&] (int i, double s) noexcept {
            const DoublePair lowHigh = bands.process (both (s));
            const double low = firstOf (lowHigh);
            const double high = secondOf (lowHigh);
            const double mid = s - low - high;
            lowHighBands[i] = lowHigh;
            midBands[i] = mid;
            return width * (lowWidth * low + midWidth * mid + highWidth * high);
        };
        const auto write = [&] (int i, double m, double s2) noexcept {
            mids[i] = m;
            sides[i] = monoOn ? 0.0 : s2;
            l[i] = (float) (monoOn ? m : m + s2);
            r[i] = (float) (monoOn ? m : m - s2);
        };
        const auto midAt = [&] (int i) noexcept { return 0.5 * (double) (l[i] + r[i]); };
        const auto sideAt = [&] (int i) noexcept { return 0.5 * (double) (l[i] - r[i]); };

        Biquad hp2 = bassHp2;
#if WID_WIDE_VECTORS
        if constexpr (wide && ! stereoizeOn)
        {
            // One pass, four sections to a register: the split's low and high
            // pass two samples ahead, stereoize's high-pass (kept running for
            // when it is turned on) and bass mono's first, then bass mono's
            // second alone. Running the split ahead means no lane waits for
            // another lane of the same step.
            double newSides[span];
            for (int i = 0; i < n && i < 2; ++i)
                newSides[i] = widen (i, sideAt (i));
            bands.keepIn (split.low, split.high);
            int i = 0;
            if (n > 2)
            {
                // Lanes: the split's low and high pass, stereoize's high-pass, bass mono's first.
                const Biquad& lp = split.low;
                const Biquad& hp = split.high;
                const Biquad& sz = stereoizeHp;
                const Biquad& bm = bassHp1;
                const DoubleQuad b0 { lp.b0, hp.b0, sz.b0, bm.b0 }, b1 { lp.b1, hp.b1, sz.b1, bm.b1 },
                    b2 { lp.b2, hp.b2, sz.b2, bm.b2 }, a1 { lp.a1, hp.a1, sz.a1, bm.a1 },
                    a2 { lp.a2, hp.a2, sz.a2, bm.a2 };
                DoubleQuad s1 { lp.s1, hp.s1, sz.s1, bm.s1 }, s2 { lp.s2, hp.s2, sz.s2, bm.s2 };
                for (; i + 2 < n; ++i)
                {
                    const double s = sideAt (i + 2);
                    const double m = midAt (i);
                    const DoubleQuad x { s, s, m, newSides[i] };
                    const DoubleQuad y = b0 * x + s1; // as Biquad::process, lane by lane
                    s1 = b1 * x - a1 * y + s2;
                    s2 = b2 * x - a2 * y;

                    const double low = y[0];
                    const double high = y[1];
                    const double mid = s - low - high;
                    lowHighBands[i + 2] = pairOf (low, high);
                    midBands[i + 2] = mid;
                    newSides[i + 2] = width * (lowWidth * low + midWidth * mid + highWidth * high);

                    const double b = hp2.process (y[3]);
                    write (i, m, bassMonoOn ? b : newSides[i]);
                }
                int lane = 0;
                for (auto* section : { &split.low, &split.high, &stereoizeHp, &bassHp1 })
                {
                    section->s1 = s1[lane];
                    section->s2 = s2[lane];
                    ++lane;
                }
                bands = BiquadPair (split.low, split.high);
            }
            BiquadPair highPasses (stereoizeHp, bassHp1);
            for (; i < n; ++i)
            {
                const double m = midAt (i);
                const double b = hp2.process (secondOf (highPasses.process (pairOf (m, newSides[i]))));
                write (i, m, bassMonoOn ? b : newSides[i]);
            }
            highPasses.keepIn (stereoizeHp, bassHp1);
        }
        else
#endif
            if constexpr (! stereoizeOn)
        {
            // One pass. Stereoize's high-pass (kept running for when it is
            // turned on) and bass mono's first share a pair; the split runs
            // one sample ahead of the rest, so its chain and theirs never wait
            // for each other.
            BiquadPair highPasses (stereoizeHp, bassHp1);
            const auto finish = [&] (int i, double m, double s1) noexcept {
                const double b = hp2.process (secondOf (highPasses.process (pairOf (m, s1))));
                write (i, m, bassMonoOn ? b : s1);
            };
            double m = midAt (0);
            double s1 = widen (0, sideAt (0));
            for (int i = 0; i + 1 < n; ++i)
            {
                const double nextM = midAt (i + 1);
                const double nextS1 = widen (i + 1, sideAt (i + 1));
                finish (i, m, s1);
                m = nextM;
                s1 = nextS1;
            }
            finish (n - 1, m, s1);
            highPasses.keepIn (stereoizeHp, bassHp1);
        }
        else
        {
            // Bass mono's first high-pass needs the decorrelated mid of its own
            // sample, so: the split and stereoize's high-pass, then the
            // decorrelator over the whole span, then bass mono and the output.
            Biquad stz = stereoizeHp;
            for (int i = 0; i < n; ++i)
            {
                const double m = midAt (i);
                sides[i] = widen (i, sideAt (i));
                mids[i] = m;
                decorrelated[i] = (float) stz.process (m);
            }
            stereoizeHp = stz;

            for (auto& stage : diffusers)
                stage.process (decorrelated, n);

            Biquad hp1 = bassHp1;
            for (int i = 0; i < n; ++i)
            {
                const double s1 = sides[i] + stereoizeGain * (double) decorrelated[i];
                const double b = hp2.process (hp1.process (s1));
                write (i, mids[i], bassMonoOn ? b : s1);
            }
            bassHp1 = hp1;
        }
        bands.keepIn (split.low, split.high);
        bassHp2 = hp2;

        meter (lowHighBands, midBands, mids, sides, n, c, tap);
    }
}

// Each average is the one-pole P <- c P + (1 - c) v^2 per sample, taken a chunk
// at a time: after n samples P = c^n P + (1 - c) sum c^(n-1-i) v_i^2. The
// weighted sums have no recursion, so they run two samples to a register.
void Imager::meter (const DoublePair* lowHighBands, const double* midBands, const double* mids, const double* sides,
                    int n, double c, const ScopeTap& tap) noexcept
{
    if (! std::equal_to<double>() (c, decayFor))
    {
        decayFor = c;
        decay[0] = 1.0;
        for (size_t k = 1; k < decay.size(); ++k)
            decay[k] = decay[k - 1] * c;
        for (size_t k = 0; k < weights.size(); ++k)
        {
            weights[k] = decay[weights.size() - 1 - k];
            weightPairs[k] = both (weights[k]);
        }
    }
    // w[i] = c^(n-1-i): the newest sample weighs most.
    const std::size_t skipped = weights.size() - (size_t) n;
    const double* w = weights.data() + skipped;
    const DoublePair* wPairs = weightPairs.data() + skipped;

    // Two samples a step: the low and high band are already side by side, the
    // others go two samples to a register.
    DoublePair lowHigh = both (0.0), lowHighOdd = both (0.0), midBand = both (0.0), mid = both (0.0), side = both (0.0),
               cross = both (0.0);
    const int pairs = n & ~1;
    for (int i = 0; i < pairs; i += 2)
    {
        lowHigh = lowHigh + wPairs[i] * (lowHighBands[i] * lowHighBands[i]);
        lowHighOdd = lowHighOdd + wPairs[i + 1] * (lowHighBands[i + 1] * lowHighBands[i + 1]);
        const DoublePair wi = pairOf (w[i], w[i + 1]);
        const DoublePair b = pairOf (midBands[i], midBands[i + 1]);
        const DoublePair m = pairOf (mids[i], mids[i + 1]);
        const DoublePair s = pairOf (sides[i], sides[i + 1]);
        midBand = midBand + wi * (b * b);
        mid = mid + wi * (m * m);
        side = side + wi * (s * s);
        cross = cross + wi * (m * s);
    }
    if (pairs < n)
    {
        lowHigh = lowHigh + wPairs[pairs] * (lowHighBands[pairs] * lowHighBands[pairs]);
        const DoublePair wi = pairOf (w[pairs], 0.0);
        const DoublePair b = pairOf (midBands[pairs], 0.0);
        const DoublePair m = pairOf (mids[pairs], 0.0);
        const DoublePair s = pairOf (sides[pairs], 0.0);
        midBand = midBand + wi * (b * b);
        mid = mid + wi * (m * m);
        side = side + wi * (s * s);
        cross = cross + wi * (m * s);
    }
    lowHigh = lowHigh + lowHighOdd;

    const double keep = 1.0 - c;
    const double fade = decay[(size_t) n];
    bandPower = { fade * bandPower[0] + keep * firstOf (lowHigh),
                  fade * bandPower[1] + keep * (firstOf (midBand) + secondOf (midBand)),
                  fade * bandPower[2] + keep * secondOf (lowHigh) };
    outPowerMid = fade * outPowerMid + keep * (firstOf (mid) + secondOf (mid));
    outPowerSide = fade * outPowerSide + keep * (firstOf (side) + secondOf (side));
    outCrossMidSide = fade * outCrossMidSide + keep * (firstOf (cross) + secondOf (cross));

    // Scope feed: every 4th sample, the count running on across calls, the
    // output's own mid and side. The pairs are written before the position
    // that announces them (release).
    const int counter = scopeCounter; // samples since the last feed, 0 to 3
    const int first = 3 - counter;
    if (first < n)
    {
        int write = tap.write->load (std::memory_order_relaxed);
        for (int i = first; i < n; i += 4)
        {
            const double outLeft = mids[i] + sides[i];
            const double outRight = mids[i] - sides[i];
            tap.mid[write].store ((float) (0.5 * (outLeft + outRight)), std::memory_order_relaxed);
            tap.side[write].store ((float) (0.5 * (outLeft - outRight)), std::memory_order_relaxed);
            write = (write + 1) & (ScopeTap::ringSize - 1);
        }
        tap.write->store (write, std::memory_order_release);
    }
    scopeCounter = (counter + n) % 4;
}

} // namespace wid
