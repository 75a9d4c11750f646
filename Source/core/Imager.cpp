#include "core/Imager.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <type_traits>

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
    constexpr int spansAtOnce = 16;
    SpanWidths same[spansAtOnce];
    for (auto& w : same)
        w = { settings.width, settings.lowWidth, settings.midWidth, settings.highWidth, settings.stereoize };
    for (int start = 0; start < numSamples; start += spansAtOnce * span)
        process (left + start, right + start, std::min (spansAtOnce * span, numSamples - start), same, c, tap);
}

void Imager::process (float* left, float* right, int numSamples, const SpanWidths* widths, double c,
                      const ScopeTap& tap) noexcept
{
    if (numSamples <= 0)
        return;
    if (wideVectors)
        processWide (left, right, numSamples, widths, c, tap);
    else
        processNarrow (left, right, numSamples, widths, c, tap);
}

void Imager::processWide (float* left, float* right, int numSamples, const SpanWidths* widths, double c,
                          const ScopeTap& tap) noexcept
{
    processVariant<true> (left, right, numSamples, widths, c, tap);
}

void Imager::processNarrow (float* left, float* right, int numSamples, const SpanWidths* widths, double c,
                            const ScopeTap& tap) noexcept
{
    processVariant<false> (left, right, numSamples, widths, c, tap);
}

// The switches are constant over a call, so each combination gets its own loop.
template <bool wide>
void Imager::processVariant (float* left, float* right, int numSamples, const SpanWidths* widths, double c,
                             const ScopeTap& tap) noexcept
{
    switch ((settings.bassMono ? 2 : 0) | (settings.mono ? 1 : 0))
    {
        case 0: run<wide, false, false> (left, right, numSamples, widths, c, tap); break;
        case 1: run<wide, false, true> (left, right, numSamples, widths, c, tap); break;
        case 2: run<wide, true, false> (left, right, numSamples, widths, c, tap); break;
        default: run<wide, true, true> (left, right, numSamples, widths, c, tap); break;
    }
}

namespace
{
// What the first pass leaves of one span for the decorrelator, the second pass and the meters.
struct SpanWork
{
    DoublePair lowHighBands[Imager::span]; // the split's low and high band, side by side
    double midBands[Imager::span];
    double mids[Imager::span];
    double sides[Imager::span];
    float decorrelated[Imager::span];
};
} // namespace

// Two passes a span, every section with the scalar arithmetic, step for step.
// The first runs the split's low and high pass on the side signal and
// stereoize's high-pass on the mid (kept running while stereoize is off, for
// when it comes on); the decorrelator then runs over the whole span; the second
// runs bass mono's two high-passes (kept running too) and writes the output.
// The first pass of a span runs beside the second of the span before, so
// their recursions, which never wait for each other, overlap.
template <bool wide, bool bassMonoOn, bool monoOn>
void Imager::run (float* left, float* right, int numSamples, const SpanWidths* widths, double c,
                  const ScopeTap& tap) noexcept
{
    SpanWork work[2];
    BiquadPair bands (split.low, split.high);
    Biquad stz = stereoizeHp, hp1 = bassHp1, hp2 = bassHp2;

    // Keeps sample i's mid, its split's bands and its widened side in a span's work.
    const auto widen =
        [] (SpanWork& into, const SpanWidths& w, int i, double m, double s, DoublePair lowHigh) noexcept {
        const double low = firstOf (lowHigh);
        const double high = secondOf (lowHigh);
        const double mid = s - low - high;
        into.lowHighBands[i] = lowHigh;
        into.midBands[i] = mid;
        into.mids[i] = m;
        into.sides[i] =
            (double) w.width * ((double) w.lowWidth * low + (double) w.midWidth * mid + (double) w.highWidth * high);
    };
    // The split of one sample, widened into a span's work; returns its mid.
    const auto split1 = [&] (SpanWork& into, const SpanWidths& w, const float* l, const float* r, int i) noexcept {
        const float lv = l[i];
        const float rv = r[i];
        const double m = 0.5 * (double) (lv + rv);
        const double s = 0.5 * (double) (lv - rv);
        widen (into, w, i, m, s, bands.process (both (s)));
        return m;
    };
    const auto sideOf = [] (auto stereoizeOn, const SpanWork& from, double stereoizeGain, int i) noexcept {
        double s1 = from.sides[i];
        if constexpr (decltype (stereoizeOn)::value)
            s1 = s1 + stereoizeGain * (double) from.decorrelated[i];
        return s1;
    };
    const auto finish = [&] (SpanWork& from, double s1, double b1, float* l, float* r, int i) noexcept {
        const double m = from.mids[i];
        const double b = hp2.process (b1);
        const double s2 = bassMonoOn ? b : s1;
        from.sides[i] = monoOn ? 0.0 : s2;
        l[i] = (float) (monoOn ? m : m + s2);
        r[i] = (float) (monoOn ? m : m - s2);
    };
    // The second pass of span j, with the first of span j + 1 beside it
    // (nextLength 0: none). Stereoize's high-pass (first pass) and bass mono's
    // first (second pass) run side by side.
    const auto secondWithFirst = [&] (auto stereoizeOn, int j, int length, int nextLength) noexcept {
        SpanWork& from = work[j & 1];
        SpanWork& into = work[(j + 1) & 1];
        const double gain = 0.7 * widths[j].stereoize;
        float* l = left + j * span;
        float* r = right + j * span;
        const float* nextL = l + span;
        const float* nextR = r + span;
        int i = 0;
#if WID_WIDE_VECTORS
        if constexpr (wide)
        {
            // Four lanes: the split's low and high pass and stereoize's
            // high-pass for span j + 1, bass mono's first for span j.
            bands.keepIn (split.low, split.high);
            const Biquad& lp = split.low;
            const Biquad& hp = split.high;
            const DoubleQuad b0 { lp.b0, hp.b0, stz.b0, hp1.b0 }, b1 { lp.b1, hp.b1, stz.b1, hp1.b1 },
                b2 { lp.b2, hp.b2, stz.b2, hp1.b2 }, a1 { lp.a1, hp.a1, stz.a1, hp1.a1 },
                a2 { lp.a2, hp.a2, stz.a2, hp1.a2 };
            DoubleQuad s1 { lp.s1, hp.s1, stz.s1, hp1.s1 }, s2 { lp.s2, hp.s2, stz.s2, hp1.s2 };
            for (; i < nextLength; ++i)
            {
                const float lv = nextL[i];
                const float rv = nextR[i];
                const double m = 0.5 * (double) (lv + rv);
                const double s = 0.5 * (double) (lv - rv);
                const double side = sideOf (stereoizeOn, from, gain, i);
                const DoubleQuad x { s, s, m, side };
                const DoubleQuad y = b0 * x + s1; // as Biquad::process, lane by lane
                s1 = b1 * x - a1 * y + s2;
                s2 = b2 * x - a2 * y;

                widen (into, widths[j + 1], i, m, s, pairOf (y[0], y[1]));
                into.decorrelated[i] = (float) y[2];
                finish (from, side, y[3], l, r, i);
            }
            split.low.s1 = s1[0];
            split.low.s2 = s2[0];
            split.high.s1 = s1[1];
            split.high.s2 = s2[1];
            stz.s1 = s1[2];
            stz.s2 = s2[2];
            hp1.s1 = s1[3];
            hp1.s2 = s2[3];
            bands = BiquadPair (split.low, split.high);
        }
        else
#endif
        {
            BiquadPair highPasses (stz, hp1);
            for (; i < nextLength; ++i)
            {
                const double m = split1 (into, widths[j + 1], nextL, nextR, i);
                const double s1 = sideOf (stereoizeOn, from, gain, i);
                const DoublePair passed = highPasses.process (pairOf (m, s1));
                into.decorrelated[i] = (float) firstOf (passed);
                finish (from, s1, secondOf (passed), l, r, i);
            }
            highPasses.keepIn (stz, hp1);
        }
        for (; i < length; ++i)
        {
            const double s1 = sideOf (stereoizeOn, from, gain, i);
            finish (from, s1, hp1.process (s1), l, r, i);
        }
    };

    const int spans = (numSamples + span - 1) / span;
    const auto lengthOf = [&] (int j) noexcept { return std::min (span, numSamples - j * span); };

    for (int i = 0; i < lengthOf (0); ++i)
        work[0].decorrelated[i] = (float) stz.process (split1 (work[0], widths[0], left, right, i));
    if (widths[0].stereoize > 0.0f)
        decorrelate (work[0].decorrelated, lengthOf (0));

    for (int j = 0; j < spans; ++j)
    {
        const int length = lengthOf (j);
        const int nextLength = j + 1 < spans ? lengthOf (j + 1) : 0;
        if (widths[j].stereoize > 0.0f)
            secondWithFirst (std::true_type(), j, length, nextLength);
        else
            secondWithFirst (std::false_type(), j, length, nextLength);

        SpanWork& done = work[j & 1];
        meter (done.lowHighBands, done.midBands, done.mids, done.sides, length, c, tap);
        if (nextLength > 0 && widths[j + 1].stereoize > 0.0f)
            decorrelate (work[(j + 1) & 1].decorrelated, nextLength);
    }

    bands.keepIn (split.low, split.high);
    stereoizeHp = stz;
    bassHp1 = hp1;
    bassHp2 = hp2;
}

void Imager::decorrelate (float* samples, int n) noexcept
{
    for (auto& stage : diffusers)
        stage.process (samples, n);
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
