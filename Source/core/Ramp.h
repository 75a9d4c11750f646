#pragma once

// Parameter ramps: a linear one and a multiplicative one (for gains), with a
// fixed length in samples. They follow the framework's SmoothedValue step for
// step, so a ramp here sounds exactly like one there.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace wid
{
namespace ramp
{
// A new target this close to the old one is no change (absolute: the smallest
// normal float; relative: one epsilon of the larger); NaN and infinities compare exactly.
inline bool nearlyEqual (float a, float b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return std::equal_to<float>() (a, b);
    const float diff = std::abs (a - b);
    return diff <= std::numeric_limits<float>::min()
           || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}
} // namespace ramp

template <bool multiplicative>
class Ramp
{
public:
    // The length takes effect from the next target; the ramp stops where it aims.
    void setLength (int samples) noexcept
    {
        length = samples;
        jumpTo (target);
    }

    void jumpTo (float value) noexcept
    {
        target = current = value;
        countdown = 0;
    }

    void setTarget (float value) noexcept
    {
        if (ramp::nearlyEqual (value, target))
            return;
        if (length <= 0)
        {
            jumpTo (value);
            return;
        }
        target = value;
        countdown = length;
        if constexpr (multiplicative)
            step = std::exp ((std::log (std::abs (target)) - std::log (std::abs (current))) / (float) countdown);
        else
            step = (target - current) / (float) countdown;
    }

    float next() noexcept
    {
        if (countdown <= 0)
            return target;
        --countdown;
        if (countdown <= 0)
            current = target;
        else if (multiplicative)
            current *= step;
        else
            current += step;
        return current;
    }

    // The next numSamples values, as next() gives them.
    void fill (float* values, int numSamples) noexcept
    {
        int i = 0;
        for (; i < numSamples && countdown > 0; ++i)
            values[i] = next();
        for (; i < numSamples; ++i)
            values[i] = target;
    }

    // Linear only: the value after numSamples more samples.
    float skip (int numSamples) noexcept
    {
        static_assert (! multiplicative, "a gain ramp is stepped sample by sample");
        if (numSamples >= countdown)
        {
            jumpTo (target);
            return target;
        }
        current += step * (float) numSamples;
        countdown -= numSamples;
        return current;
    }

    bool isMoving() const noexcept { return countdown > 0; }
    float value() const noexcept { return current; }
    float aim() const noexcept { return target; }

private:
    float current = multiplicative ? 1.0f : 0.0f;
    float target = current;
    float step = 0.0f;
    int countdown = 0;
    int length = 0;
};

using LinearRamp = Ramp<false>;
using GainRamp = Ramp<true>;
} // namespace wid
