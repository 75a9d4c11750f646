#pragma once

#include "core/DoublePair.h"
#include "core/ParameterTable.h"
#include "core/WideVectors.h"

#include <array>
#include <atomic>
#include <cstddef>

// The signal core: mid/side band splitting, width, stereoize, bass mono and the
// meters behind the editor. Standard C++ only, no allocation after construction.
namespace wid
{

// Parameter snapshot handed to the imager once per chunk; starts at the
// parameters' defaults, percentages as factors.
struct Params
{
    static constexpr float defaultOf (parameters::Id id) noexcept { return parameters::describe (id).defaultValue; }
    static constexpr float factorOf (parameters::Id id) noexcept { return defaultOf (id) * 0.01f; }

    float width = factorOf (parameters::Id::width);
    float lowWidth = factorOf (parameters::Id::lowWidth);
    float midWidth = factorOf (parameters::Id::midWidth);
    float highWidth = factorOf (parameters::Id::highWidth);
    float xLow = defaultOf (parameters::Id::xLow);   // low/mid split, Hz
    float xHigh = defaultOf (parameters::Id::xHigh); // mid/high split, Hz
    float stereoize = factorOf (parameters::Id::stereoize);
    bool bassMono = defaultOf (parameters::Id::bassMono) >= 0.5f;
    float bassHz = defaultOf (parameters::Id::bassHz);
    bool mono = defaultOf (parameters::Id::mono) >= 0.5f;
};

// One second-order section, transposed direct form II, in double precision.
// Never designed, it passes its input unchanged.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;

    double process (double x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    // Cookbook low-/high-pass; the divisor is 2 * Q.
    void setLowPass (double frequency, double divisor, double sampleRate) noexcept;
    void setHighPass (double frequency, double divisor, double sampleRate) noexcept;
};

// Two sections side by side, each lane running exactly Biquad::process.
struct BiquadPair
{
    DoublePair b0, b1, b2, a1, a2, s1, s2;

    BiquadPair (const Biquad& first, const Biquad& second) noexcept
        : b0 (pairOf (first.b0, second.b0)),
          b1 (pairOf (first.b1, second.b1)),
          b2 (pairOf (first.b2, second.b2)),
          a1 (pairOf (first.a1, second.a1)),
          a2 (pairOf (first.a2, second.a2)),
          s1 (pairOf (first.s1, second.s1)),
          s2 (pairOf (first.s2, second.s2))
    {}

    DoublePair process (DoublePair x) noexcept
    {
        const DoublePair y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    // Hands the recursions' state back to the two sections.
    void keepIn (Biquad& first, Biquad& second) const noexcept
    {
        first.s1 = firstOf (s1);
        first.s2 = firstOf (s2);
        second.s1 = secondOf (s1);
        second.s2 = secondOf (s2);
    }
};

// One decorrelator stage: the allpass (z^-D - g) / (1 - g z^-D) on a fixed line.
struct Allpass
{
    static constexpr int lineSize = 4096;

    std::array<float, lineSize> line {};
    int delay = 100;
    int writePos = 0;
    float gain = 0.6f;

    float process (float x) noexcept
    {
        // The delay never exceeds the line, so masking wraps exactly like adding lineSize.
        const int readPos = (writePos - delay) & (lineSize - 1);
        const float y = line[(std::size_t) readPos] - gain * x;
        line[(std::size_t) writePos] = x + gain * y;
        writePos = writePos >= lineSize - 1 ? 0 : writePos + 1;
        return y;
    }

    // The same, in place over a run of samples. A sample reads what was written
    // `delay` samples before it, so pieces up to that long read only what earlier
    // pieces wrote, and each piece is one loop without a recursion.
    WID_ALWAYS_INLINE void process (float* samples, int numSamples) noexcept
    {
        while (numSamples > 0)
        {
            const int readPos = (writePos - delay) & (lineSize - 1);
            int k = numSamples < delay ? numSamples : delay;
            k = k < lineSize - writePos ? k : lineSize - writePos;
            k = k < lineSize - readPos ? k : lineSize - readPos;
            const float* from = line.data() + readPos;
            float* to = line.data() + writePos;
            for (int i = 0; i < k; ++i)
            {
                const float x = samples[i];
                const float y = from[i] - gain * x;
                to[i] = x + gain * y;
                samples[i] = y;
            }
            writePos = writePos + k >= lineSize ? 0 : writePos + k;
            samples += k;
            numSamples -= k;
        }
    }
};

// Where the scope feed goes: two rings of published samples and the next write position.
struct ScopeTap
{
    static constexpr int ringSize = 1024;

    std::atomic<float>* mid = nullptr;
    std::atomic<float>* side = nullptr;
    std::atomic<int>* write = nullptr;
};

// The three-band split of the side signal: low and high from the two split
// filters, mid what is left, so the bands always add up to the input again.
class BandSplitter
{
public:
    struct Bands
    {
        double low, mid, high;
    };

    // Split frequencies outside what the filters can do are limited first.
    void design (double lowHz, double highHz, double sampleRate) noexcept;
    void reset() noexcept;

    Bands process (double side) noexcept
    {
        const double lowBand = low.process (side);
        const double highBand = high.process (side);
        return { lowBand, side - lowBand - highBand, highBand };
    }

    const Biquad& lowPass() const noexcept { return low; }
    const Biquad& highPass() const noexcept { return high; }

private:
    friend class Imager; // runs both sections as one pair
    Biquad low, high;
};

// The widths of one span of up to Imager::span samples: what may move within a
// block, a span at a time.
struct SpanWidths
{
    float width, lowWidth, midWidth, highWidth, stereoize;
};

class Imager
{
public:
    static constexpr int span = 32;

    void prepare (double fs) noexcept;
    void set (const Params& p, bool force) noexcept;

    // Runs the per-sample chain in place, every span with the widths set last.
    // c is the one-pole coefficient of the meters' power averages.
    void process (float* left, float* right, int numSamples, double c, const ScopeTap& tap) noexcept;

    // The same with widths of its own for each span of `span` samples (the
    // last may be shorter): ceil (numSamples / span) of them.
    void process (float* left, float* right, int numSamples, const SpanWidths* widths, double c,
                  const ScopeTap& tap) noexcept;

    // Whether the chain runs with the processor's wide vector instructions
    // (see WideVectors.h): on from prepare() where there are any. Off keeps to
    // the baseline ones, for comparing the two.
    void setWideVectors (bool on) noexcept { wideVectors = on && wideVectorsAvailable(); }
    bool usesWideVectors() const noexcept { return wideVectors; }

    // The meters' running power averages, for the readings the editor shows.
    struct Readings
    {
        double powerLeft, powerRight, cross, powerMid, powerSide;
        std::array<double, 3> bandPower; // low, mid, high side bands
    };
    Readings readings() const noexcept;

    // What the chain is designed with, for inspection.
    struct Filters
    {
        Biquad lowSplit, highSplit, bassHp1, bassHp2, stereoizeHp;
    };
    Filters filters() const noexcept;
    const std::array<Allpass, 4>& decorrelator() const noexcept { return diffusers; }
    const Params& parameters() const noexcept { return settings; }
    double rate() const noexcept { return sampleRate; }

private:
    void design() noexcept;

    WID_WIDE_TARGET void processWide (float* left, float* right, int numSamples, const SpanWidths* widths, double c,
                                      const ScopeTap& tap) noexcept;
    void processNarrow (float* left, float* right, int numSamples, const SpanWidths* widths, double c,
                        const ScopeTap& tap) noexcept;

    template <bool wide>
    WID_ALWAYS_INLINE void processVariant (float* left, float* right, int numSamples, const SpanWidths* widths,
                                           double c, const ScopeTap& tap) noexcept;

    template <bool wide, bool bassMonoOn, bool monoOn>
    WID_ALWAYS_INLINE void run (float* left, float* right, int numSamples, const SpanWidths* widths, double c,
                                const ScopeTap& tap) noexcept;

    // The decorrelator's four stages over a span, in place.
    WID_ALWAYS_INLINE void decorrelate (float* samples, int n) noexcept;

    WID_ALWAYS_INLINE void meter (const DoublePair* lowHighBands, const double* midBands, const double* mids,
                                  const double* sides, int n, double c, const ScopeTap& tap) noexcept;

    Params settings;
    double sampleRate = 48000.0;
    bool wideVectors = false;

    BandSplitter split;
    Biquad bassHp1, bassHp2, stereoizeHp;
    std::array<Allpass, 4> diffusers;

    // The output's mid and side powers and their cross term; left, right and
    // their cross term follow from these three.
    double outPowerMid = 0.0, outPowerSide = 0.0, outCrossMidSide = 0.0;
    std::array<double, 3> bandPower {};
    // Powers of the meters' coefficient for a chunk's averages at once: c^0 to
    // c^32, and the weights of a full chunk's samples, c^31 down to c^0.
    double decayFor = -1.0;
    std::array<double, 33> decay {};
    std::array<double, 32> weights {};
    std::array<DoublePair, 32> weightPairs {}; // the same, each in both lanes
    int scopeCounter = 0;
};

} // namespace wid
