#pragma once

// The parameter table as a CLAP host sees it. Each parameter's CLAP ID is a
// fixed number that never changes once shipped: hosts store it in sessions
// and automation. A new parameter takes the next unused number; a removed
// one's number is never used again.
#include "core/ParameterTable.h"

#include <cstdint>
#include <optional>

namespace clap
{
constexpr std::uint32_t idOf (wid::parameters::Id id) noexcept
{
    using wid::parameters::Id;
    switch (id)
    {
        case Id::width: return 1;
        case Id::lowWidth: return 2;
        case Id::midWidth: return 3;
        case Id::highWidth: return 4;
        case Id::xLow: return 5;
        case Id::xHigh: return 6;
        case Id::stereoize: return 7;
        case Id::bassMono: return 8;
        case Id::bassHz: return 9;
        case Id::mono: return 10;
        case Id::mix: return 11;
        case Id::output: return 12;
        case Id::gainMatch: return 13;
        case Id::compare: return 14;
    }
    return 0;
}

// The table row of a CLAP ID, if it names one.
constexpr std::optional<std::size_t> indexOf (std::uint32_t clapId) noexcept
{
    for (std::size_t i = 0; i < wid::parameters::count; ++i)
        if (idOf (wid::parameters::idAt (i)) == clapId)
            return i;
    return std::nullopt;
}

// A host's value as the parameter takes it: held in range, a switch 0 or 1.
// Callers drop NaN first.
inline float plainFromHost (std::size_t index, double hostValue) noexcept
{
    const auto& d = wid::parameters::table[index];
    float plain = hostValue < d.minimum ? d.minimum : hostValue > d.maximum ? d.maximum : (float) hostValue;
    if (d.isSwitch())
        plain = plain >= 0.5f ? 1.0f : 0.0f;
    return plain;
}
} // namespace clap
