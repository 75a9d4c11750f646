/*
 * Renders audio in stages over four work buffers, a dry and a wet copy of each channel. A block is
 * cut into pieces that fit the buffers sized by prepare, and each piece is cleaned, widened, mixed
 * with the dry signal, measured, levelled and written out. Gain match measures after the mix but
 * before its own gain is applied, so it never chases its own correction. Ramps, running averages
 * and the imager's state carry over between pieces, so each stage must run once per piece and in
 * order.
 */
#include "core/Engine.h"

#include "core/DoublePair.h"
#include "core/NoDenormals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

namespace wid
{
namespace
{
using parameters::Id;

// These three floors are mean squares, not amplitudes: 1e-10 is -100 dB, 1e-7 is -70 dB and 1e-9
// is -90 dB.
constexpr double meterFloor = 1.0e-10;
constexpr double matchDryFloor = 1.0e-7;
constexpr double matchWetFloor = 1.0e-9;
constexpr float matchMinGain = 0.0630957f; // -24 dB
constexpr float matchMaxGain = 15.848933f; // +24 dB

// Exact, with no tolerance: the shortcuts that skip arithmetic hold only at precisely 0 or 1. NaN
// equals nothing, which copyFinite relies on.
bool same (float a, float b) noexcept { return std::equal_to<float>() (a, b); }

// Zero is caught before the logarithm, which would give minus infinity. A peak of 0.5 reads about
// -6 dB.
float peakDecibels (float peak) noexcept
{
    return peak > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (peak)) : -100.0f;
}

// The bits of |v|; for finite values they order like the magnitudes, and an
// integer maximum vectorises where a float one may not (NaN rules).
std::int32_t magnitudeBits (float v) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    // Clears the sign bit, so -0.5 and 0.5 give the same integer.
    return bits & 0x7fffffff;
}

float fromBits (std::int32_t bits) noexcept
{
    float v;
    std::memcpy (&v, &bits, sizeof v);
    return v;
}

float peakOf (const float* samples, int n) noexcept
{
    // Zero is also the bit pattern of 0.0f, so an empty run reads as silence.
    std::int32_t peak = 0;
    for (int i = 0; i < n; ++i)
        peak = std::max (peak, magnitudeBits (samples[i]));
    return fromBits (peak);
}

// Non-finite input counts as silence, so it can never poison filter state,
// the gain-match averages or the readings. Copies into both work buffers.
float copyFinite (const float* source, float* dry, float* wet, int n) noexcept
{
    std::int32_t peak = 0;
    for (int i = 0; i < n; ++i)
    {
        const float v = source[i];
        // v - v is 0 for a finite value but NaN for an infinity or a NaN. This needs strict
        // floating-point rules: a fast-math build may fold the test away.
        const float clean = same (v - v, 0.0f) ? v : 0.0f;
        dry[i] = clean;
        wet[i] = clean;
        peak = std::max (peak, magnitudeBits (clean));
    }
    return fromBits (peak);
}

// Copies and measures the peak on the way.
float copyWithPeak (const float* source, float* destination, int n) noexcept
{
    std::int32_t peak = 0;
    for (int i = 0; i < n; ++i)
    {
        destination[i] = source[i];
        peak = std::max (peak, magnitudeBits (source[i]));
    }
    return fromBits (peak);
}

// In double, in partial sums that do not wait on each other.
double sumOfSquares (const float* samples, int n) noexcept
{
    // Four running sums, two per pair. With n = 10 the first loop takes samples 0 to 7 and the
    // tail loop adds 8 and 9.
    DoublePair first = both (0.0), second = both (0.0);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const DoublePair a = pairOf (samples[i], samples[i + 1]);
        const DoublePair b = pairOf (samples[i + 2], samples[i + 3]);
        first = first + a * a;
        second = second + b * b;
    }
    double sum = (firstOf (first) + secondOf (first)) + (firstOf (second) + secondOf (second));
    for (; i < n; ++i)
        sum += (double) samples[i] * samples[i];
    return sum;
}

int samplesIn (double seconds, double sampleRate) { return (int) std::floor (seconds * sampleRate); }
} // namespace

Engine::Engine() : scope { unreadMid.data(), unreadSide.data(), &unreadWrite } {}

void Engine::prepare (double sampleRate, int maximumBlockSize, const Settings& settings)
{
    core.prepare (sampleRate);

    // At least one sample, so that a prepared engine never looks like one that was never prepared,
    // which process detects by an empty buffer.
    const auto samples = (std::size_t) std::max (1, maximumBlockSize);
    for (auto* buffer : { &dryLeft, &dryRight, &wetLeft, &wetRight })
        buffer->assign (samples, 0.0f);

    for (auto* ramp : { &mixRamp, &outputRamp, &widthRamp, &lowRamp, &midRamp, &highRamp, &stereoizeRamp })
        ramp->setLength (samplesIn (0.03, sampleRate));
    compareRamp.setLength (samplesIn (0.02, sampleRate));
    matchRamp.setLength (samplesIn (0.3, sampleRate));

    // matchRamp is left out of this and set to 1 on its own, because its target is measured from
    // the signal rather than read from a setting.
    jumpRampsTo (settings);
    matchRamp.jumpTo (1.0f);
    startAtNextSettings = true;

    matchDryPower = 0.0;
    matchWetPower = 0.0;
    matchCoef = std::exp (-1.0 / (2.0 * sampleRate));
    // No block has this length, so the first measured one recomputes matchDecay from the new
    // matchCoef.
    matchDecayLength = -1;
    // Uses the imager's own rate, so core.prepare has to run first. The time constant is 0.3 s,
    // against 2 s for gain match.
    meterCoef = std::exp (-1.0 / (0.3 * core.rate()));
}

void Engine::jumpRampsTo (const Settings& settings) noexcept
{
    mixRamp.jumpTo (settings.scaled (Id::mix));
    outputRamp.jumpTo (settings.scaled (Id::output));
    compareRamp.jumpTo (settings.scaled (Id::compare));
    widthRamp.jumpTo (settings.scaled (Id::width));
    lowRamp.jumpTo (settings.scaled (Id::lowWidth));
    midRamp.jumpTo (settings.scaled (Id::midWidth));
    highRamp.jumpTo (settings.scaled (Id::highWidth));
    stereoizeRamp.jumpTo (settings.scaled (Id::stereoize));
}

void Engine::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n,
                      const Settings& settings) noexcept
{
    // An empty block changes nothing, not even the pending jump or the last readings.
    if (n <= 0)
        return;
    const int capacity = (int) wetLeft.size();
    if (capacity == 0)
    {
        for (auto* out : { outLeft, outRight })
            if (out != nullptr)
                std::fill_n (out, n, 0.0f);
        return;
    }

    if (startAtNextSettings)
    {
        jumpRampsTo (settings);
        startAtNextSettings = false;
    }

    // Peaks are of the whole block; everything else reads as after its last piece.
    float inputPeakDb = -100.0f, outputPeakDb = -100.0f;
    // Null has a meaning of its own further down, so it must stay null instead of being moved by
    // the offset.
    const auto offset = [] (auto* p, int by) { return p != nullptr ? p + by : p; };
    for (int done = 0; done < n;)
    {
        // With room for 512, a block of 1200 runs as 512, 512 and 176.
        const int piece = std::min (capacity, n - done);
        processPiece (offset (inLeft, done), offset (inRight, done), offset (outLeft, done), offset (outRight, done),
                      piece, settings);
        inputPeakDb = std::max (inputPeakDb, last.inputLevelDb);
        outputPeakDb = std::max (outputPeakDb, last.outputLevelDb);
        done += piece;
    }
    last.inputLevelDb = inputPeakDb;
    last.outputLevelDb = outputPeakDb;
}

void Engine::processPiece (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n,
                           const Settings& settings) noexcept
{
    // Named so that it lasts until the piece is finished; an unnamed temporary would be gone
    // before the first stage.
    const NoDenormals noDenormals;

    // All input of the piece is copied before any output is written, which is what lets a host
    // pass the same buffers for both.
    last.inputLevelDb = peakDecibels (cleanInput (inLeft, inRight, n));

    processChunks (n, settings);
    applyMix (n, settings);
    trackGainMatch (n, settings);
    applyFinalStage (n, settings);

    float matchDb = 0.0f;
    if (settings.isOn (Id::gainMatch))
    {
        // Read after applyFinalStage has stepped the ramp, so the display shows the gain reached
        // at the end of the piece.
        const float matchGain = matchRamp.value();
        matchDb = matchGain > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (matchGain)) : -100.0f;
    }
    last.gainMatchDb = matchDb;

    last.outputLevelDb = peakDecibels (writeOutput (outLeft, outRight, n));
}

// Fills all four work buffers and returns the peak of the cleaned input. A null left means silence
// even when a right is given.
float Engine::cleanInput (const float* inLeft, const float* inRight, int n) noexcept
{
    if (inLeft == nullptr)
    {
        for (auto* buffer : { &dryLeft, &dryRight, &wetLeft, &wetRight })
            std::fill_n (buffer->begin(), n, 0.0f);
        return 0.0f;
    }

    float peak = copyFinite (inLeft, dryLeft.data(), wetLeft.data(), n);
    if (inRight != nullptr)
        return std::max (peak, copyFinite (inRight, dryRight.data(), wetRight.data(), n));
    // The left is already clean, so plain copies do and its peak stands for both channels.
    std::copy_n (dryLeft.begin(), n, dryRight.begin());
    std::copy_n (dryLeft.begin(), n, wetRight.begin());
    return peak;
}

// Widens the wet buffers in place. The width ramps advance chunk by chunk instead of per sample,
// and up to 16 chunks' values are gathered so that the imager can take a long stretch in one call.
void Engine::processChunks (int n, const Settings& settings) noexcept
{
    widthRamp.setTarget (settings.scaled (Id::width));
    lowRamp.setTarget (settings.scaled (Id::lowWidth));
    midRamp.setTarget (settings.scaled (Id::midWidth));
    highRamp.setTarget (settings.scaled (Id::highWidth));
    stereoizeRamp.setTarget (settings.scaled (Id::stereoize));

    Params p;
    p.xLow = settings[Id::xLow];
    p.xHigh = settings[Id::xHigh];
    p.bassMono = settings.isOn (Id::bassMono);
    p.bassHz = settings[Id::bassHz];
    p.mono = settings.isOn (Id::mono);

    float* left = wetLeft.data();
    float* right = wetRight.data();
    const double c = meterCoef;
    constexpr int spansAtOnce = 16;
    SpanWidths widths[spansAtOnce];
    for (int start = 0; start < n; start += spansAtOnce * chunkSize)
    {
        const int length = std::min (spansAtOnce * chunkSize, n - start);
        int spans = 0;
        for (int at = 0; at < length; at += chunkSize)
        {
            const int k = std::min (chunkSize, length - at);
            // Each skip covers only the samples left: a stretch of two chunks and 5 samples gives
            // three entries, the last advancing by 5. The ramps thus move exactly n samples in
            // total.
            widths[spans++] = { widthRamp.skip (k), lowRamp.skip (k), midRamp.skip (k), highRamp.skip (k),
                                stereoizeRamp.skip (k) };
        }
        // The loop ran at least once, since length is above 0. The imager's parameters get the
        // newest values, while the array carries those of each chunk.
        const auto& latest = widths[spans - 1];
        p.width = latest.width;
        p.lowWidth = latest.lowWidth;
        p.midWidth = latest.midWidth;
        p.highWidth = latest.highWidth;
        p.stereoize = latest.stereoize;
        core.set (p, false);
        core.process (left + start, right + start, length, widths, c, scope);
    }
    updateMeters();
}

void Engine::updateMeters() noexcept
{
    const auto meters = core.readings();
    const double powerL = meters.powerLeft;
    const double powerR = meters.powerRight;
    // Cross power 0.1 with channel powers 0.1 and 0.4 gives 0.1 / 0.2 = 0.5. The floors keep
    // near-silence from being divided by almost nothing, and the clamp absorbs rounding just
    // beyond 1.
    last.correlation = powerL > meterFloor && powerR > meterFloor
                           ? (float) std::clamp (meters.cross / std::sqrt (powerL * powerR), -1.0, 1.0)
                           : 1.0f;
    // The root turns a power ratio into an amplitude ratio: side 0.01 over mid 0.04 gives 50. With
    // no mid to divide by the reading is 0, even if there is side signal.
    last.widthPercent =
        meters.powerMid > meterFloor ? (float) (100.0 * std::sqrt (meters.powerSide / meters.powerMid)) : 0.0f;
    // Powers take a factor of 10, not 20. The added 1e-12 keeps the logarithm finite and sets the
    // floor at -120 dB.
    for (std::size_t b = 0; b < last.bandSideDb.size(); ++b)
        last.bandSideDb[b] = (float) (10.0 * std::log10 (meters.bandPower[b] + 1.0e-12));
}

// Blends in place, so from here on the wet buffers hold the mixed signal. At 0.25 a sample is a
// quarter wet and three quarters dry.
void Engine::applyMix (int n, const Settings& settings) noexcept
{
    mixRamp.setTarget (settings.scaled (Id::mix));

    float* wetL = wetLeft.data();
    float* wetR = wetRight.data();
    const float* dryL = dryLeft.data();
    const float* dryR = dryRight.data();

    if (! mixRamp.isMoving())
    {
        const float m = mixRamp.aim();
        if (same (m, 1.0f))
            return; // wet * 1 + dry * 0 is the wet signal itself
        const float d = 1.0f - m;
        for (int i = 0; i < n; ++i)
        {
            wetL[i] = wetL[i] * m + dryL[i] * d;
            wetR[i] = wetR[i] * m + dryR[i] * d;
        }
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        // Stepped once per sample and shared by both channels; a second step for the right would
        // double the speed and pull the channels apart.
        const float m = mixRamp.next();
        wetL[i] = wetL[i] * m + dryL[i] * (1.0f - m);
        wetR[i] = wetR[i] * m + dryR[i] * (1.0f - m);
    }
}

// Updates the averages even while gain match is off, so switching it on starts from a current
// measurement.
void Engine::trackGainMatch (int n, const Settings& settings) noexcept
{
    const float* wetL = wetLeft.data();
    const float* wetR = wetRight.data();
    const float* dryL = dryLeft.data();
    const float* dryR = dryRight.data();

    const double drySum = sumOfSquares (dryL, n) + sumOfSquares (dryR, n);
    const double wetSum = sumOfSquares (wetL, n) + sumOfSquares (wetR, n);

    // Two channels of n samples each, hence the division by 2n.
    const double dryPower = drySum / (2.0 * n);
    const double wetPower = wetSum / (2.0 * n);
    // A quiet dry signal freezes both averages, so the gain holds through a pause instead of
    // drifting.
    if (dryPower > matchDryFloor)
    {
        if (n != matchDecayLength) // blocks mostly keep their length: one pow() per new length
        {
            matchDecayLength = n;
            // Raising the per-sample decay to n makes one block of 512 fade old power as much as
            // two of 256, so the fading does not depend on the block size.
            matchDecay = std::pow (matchCoef, n);
        }
        const double a = matchDecay;
        matchDryPower = a * matchDryPower + (1.0 - a) * dryPower;
        matchWetPower = a * matchWetPower + (1.0 - a) * wetPower;
    }

    float target = 1.0f;
    // Dry power 0.04 against wet 0.16 gives sqrt(0.25) = 0.5, about -6 dB. When the switch is off
    // or either average is too low, the target stays 1 and the ramp glides back to it.
    if (settings.isOn (Id::gainMatch) && matchDryPower > matchDryFloor && matchWetPower > matchWetFloor)
        target = std::clamp ((float) std::sqrt (matchDryPower / matchWetPower), matchMinGain, matchMaxGain);
    matchRamp.setTarget (target);
}

void Engine::applyFinalStage (int n, const Settings& settings) noexcept
{
    // matchRamp already has its target from trackGainMatch, so all three ramps are current before
    // the test for movement.
    compareRamp.setTarget (settings.scaled (Id::compare));
    outputRamp.setTarget (settings.scaled (Id::output));

    float* wetL = wetLeft.data();
    float* wetR = wetRight.data();
    const float* dryL = dryLeft.data();
    const float* dryR = dryRight.data();

    if (! matchRamp.isMoving() && ! compareRamp.isMoving() && ! outputRamp.isMoving())
    {
        const float g = matchRamp.aim();
        const float x = compareRamp.aim();
        const float o = outputRamp.aim();
        if (same (g, 1.0f) && same (x, 0.0f) && same (o, 1.0f))
            return; // 1 * ((1 - 0) * 1 * wet + 0 * dry) is the wet signal itself
        for (int i = 0; i < n; ++i)
        {
            // Match gain touches only the wet side, so compare fades to the plain dry signal,
            // while the output trim scales both.
            wetL[i] = o * ((1.0f - x) * g * wetL[i] + x * dryL[i]);
            wetR[i] = o * ((1.0f - x) * g * wetR[i] + x * dryR[i]);
        }
        return;
    }

    // The ramps step first, into short runs of values, so the arithmetic runs
    // over whole runs.
    constexpr int run = 64;
    float gains[run], compares[run], outputs[run];
    for (int start = 0; start < n; start += run)
    {
        // 150 samples run as 64, 64 and 22.
        const int k = std::min (run, n - start);
        matchRamp.fill (gains, k);
        compareRamp.fill (compares, k);
        outputRamp.fill (outputs, k);
        for (int i = 0; i < k; ++i)
        {
            const float g = gains[i];
            const float x = compares[i];
            const float o = outputs[i];
            wetL[start + i] = o * ((1.0f - x) * g * wetL[start + i] + x * dryL[start + i]);
            wetR[start + i] = o * ((1.0f - x) * g * wetR[start + i] + x * dryR[start + i]);
        }
    }
}

// Returns the peak of what is actually written: for mono that is the average, so 1.0 and 0.5 count
// as 0.75. With no left output nothing is written and the peak is 0.
float Engine::writeOutput (float* outLeft, float* outRight, int n) noexcept
{
    if (outLeft == nullptr)
        return 0.0f;
    if (outRight == nullptr)
    {
        for (int i = 0; i < n; ++i)
            outLeft[i] = (wetLeft[(std::size_t) i] + wetRight[(std::size_t) i]) * 0.5f;
        return peakOf (outLeft, n);
    }
    return std::max (copyWithPeak (wetLeft.data(), outLeft, n), copyWithPeak (wetRight.data(), outRight, n));
}
} // namespace wid
