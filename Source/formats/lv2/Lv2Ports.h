#pragma once

// The LV2 bundle's ports and the URIs its state and presets use. The wrapper,
// its UI and the Turtle generator all read them from here.
#include "core/ParameterTable.h"

#include <cstdint>

namespace lv2
{
// Set by the build, so the tests and the Turtle name the same plug-in.
inline constexpr const char* pluginUri = ZOVRA_LV2_URI;
inline constexpr const char* uiUri = ZOVRA_LV2_URI ":UI";
// Saved sessions and presets written by earlier builds use these two keys.
inline constexpr const char* stateKey = ZOVRA_LV2_URI ":StateString";
inline constexpr const char* programKey = ZOVRA_LV2_URI ":Program";

inline constexpr std::uint32_t audioInLeft = 0;
inline constexpr std::uint32_t audioInRight = 1;
inline constexpr std::uint32_t audioOutLeft = 2;
inline constexpr std::uint32_t audioOutRight = 3;
// One control input per parameter, in the table's order, then the latency output.
inline constexpr std::uint32_t firstParameterPort = 4;
inline constexpr std::uint32_t latencyPort = firstParameterPort + (std::uint32_t) wid::parameters::count;

constexpr std::uint32_t portOf (wid::parameters::Id id) noexcept { return firstParameterPort + (std::uint32_t) id; }

constexpr bool isParameterPort (std::uint32_t port) noexcept
{
    return port >= firstParameterPort && port < latencyPort;
}
} // namespace lv2
