#pragma once

// The engine's controls: one plain value per parameter, as a host sets them,
// read once a block.
#include "core/ParameterTable.h"

#include <array>
#include <cmath>

namespace wid
{
class Settings
{
public:
    constexpr Settings() noexcept
    {
        for (std::size_t i = 0; i < parameters::count; ++i)
            plain[i] = parameters::table[i].defaultValue;
    }

    constexpr float operator[] (parameters::Id id) const noexcept { return plain[index (id)]; }
    constexpr float& operator[] (parameters::Id id) noexcept { return plain[index (id)]; }

    // The value in the chain's terms, by the row's unit: a factor for a
    // percentage, a gain for decibels, 0 or 1 for a switch.
    float scaled (parameters::Id id) const noexcept
    {
        const float v = (*this)[id];
        switch (parameters::scaleOf (id))
        {
            case parameters::Scale::percent: return v * 0.01f;
            case parameters::Scale::decibels: return v <= -100.0f ? 0.0f : std::pow (10.0f, v / 20.0f);
            case parameters::Scale::onOff: return v > 0.5f ? 1.0f : 0.0f;
            case parameters::Scale::plain: break;
        }
        return v;
    }

    bool isOn (parameters::Id id) const noexcept { return (*this)[id] > 0.5f; }

private:
    static constexpr std::size_t index (parameters::Id id) noexcept { return static_cast<std::size_t> (id); }

    std::array<float, parameters::count> plain {};
};
} // namespace wid
