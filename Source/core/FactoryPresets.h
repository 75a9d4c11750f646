#pragma once

// The built-in presets as plain data: program order, category, name and the
// plain values each sets. Settings name parameters by handle, so a preset
// naming one that does not exist does not compile; every value is checked
// against its parameter's range at compile time too.
#include "core/ParameterTable.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace wid::presets
{
struct Setting
{
    parameters::Id id = parameters::Id::width;
    float value = 0.0f;
};

struct Factory
{
    static constexpr std::size_t maxSettings = 8;

    constexpr Factory (std::string_view presetCategory, std::string_view presetName,
                       std::initializer_list<Setting> values)
        : category (presetCategory), name (presetName)
    {
        for (const auto& setting : values)
            settings[count++] = setting; // more than maxSettings does not compile
    }

    std::string_view category;
    std::string_view name;
    std::array<Setting, maxSettings> settings {};
    std::size_t count = 0;
};

namespace detail
{
using parameters::Id;
// clang-format off
inline constexpr Factory factory[] {
    { "Start", "Default", {} },
    { "Vocals", "Lead Focus", { { Id::width, 85 }, { Id::highWidth, 115 }, { Id::bassMono, 1 }, { Id::bassHz, 150 } } },
    { "Vocals", "Double Spread", { { Id::width, 150 }, { Id::stereoize, 15 }, { Id::bassMono, 1 }, { Id::bassHz, 150 } } },
    { "BGV", "Wide Stack", { { Id::width, 160 }, { Id::highWidth, 170 }, { Id::bassMono, 1 }, { Id::bassHz, 180 } } },
    { "BGV", "Mono To Wide", { { Id::stereoize, 55 }, { Id::bassMono, 1 }, { Id::bassHz, 180 } } },
    { "Bass", "Mono Low End", { { Id::lowWidth, 0 }, { Id::bassMono, 1 }, { Id::bassHz, 150 } } },
    { "Bass", "Wide Top, Solid Bottom", { { Id::lowWidth, 0 }, { Id::highWidth, 160 }, { Id::bassMono, 1 }, { Id::bassHz, 200 } } },
    { "Guitar", "Wide Guitars", { { Id::width, 140 }, { Id::midWidth, 150 }, { Id::bassMono, 1 }, { Id::bassHz, 120 } } },
    { "Guitar", "Mono Guitar Spread", { { Id::stereoize, 45 }, { Id::bassMono, 1 }, { Id::bassHz, 150 } } },
    { "Drums", "Open Overheads", { { Id::width, 130 }, { Id::lowWidth, 70 }, { Id::highWidth, 150 }, { Id::bassMono, 1 }, { Id::bassHz, 100 } } },
    { "Drums", "Tight Kit", { { Id::width, 80 }, { Id::bassMono, 1 }, { Id::bassHz, 140 } } },
    { "Keys", "Pad Spread", { { Id::width, 160 }, { Id::stereoize, 30 }, { Id::bassMono, 1 }, { Id::bassHz, 120 } } },
    { "Keys", "Piano Wide", { { Id::width, 125 }, { Id::highWidth, 140 }, { Id::bassMono, 1 }, { Id::bassHz, 100 } } },
    { "Keys", "Mono Synth To Stereo", { { Id::stereoize, 60 }, { Id::bassMono, 1 }, { Id::bassHz, 150 } } },
    { "Mix Bus", "Master Polish", { { Id::width, 110 }, { Id::lowWidth, 80 }, { Id::highWidth, 120 }, { Id::bassMono, 1 }, { Id::bassHz, 100 } } },
    { "Mix Bus", "Club Safe", { { Id::bassMono, 1 }, { Id::bassHz, 150 } } },
    { "Mix Bus", "Narrow Check", { { Id::width, 50 } } },
};
// clang-format on

constexpr bool valuesInRange()
{
    for (const auto& preset : factory)
        for (std::size_t i = 0; i < preset.count; ++i)
        {
            const auto& row = parameters::describe (preset.settings[i].id);
            if (preset.settings[i].value < row.minimum || preset.settings[i].value > row.maximum)
                return false;
        }
    return true;
}
} // namespace detail

// Program numbers are positions: append new presets at the end.
inline constexpr const auto& factory = detail::factory;
inline constexpr std::size_t factoryCount = std::size (detail::factory);

static_assert (detail::valuesInRange(), "every preset value lies inside its parameter's range");
} // namespace wid::presets
