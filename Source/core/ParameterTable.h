#pragma once

// Every host parameter, declared once: the layout, the raw-value reads, the
// editor's controls, the presets, the command line and the LV2 description all
// read this table, and name a parameter by its handle, so a mistyped name does
// not compile. Standard C++ only, so the signal core can take its defaults.
#include <array>
#include <cstddef>
#include <string_view>

namespace wid::parameters
{
// How a value reads as text; the plug-in holds the functions.
enum class Text
{
    width,     // "Mono" below 0.5, else "150%"
    percent,   // "15%"
    frequency, // "120 Hz", "4.0 kHz"
    decibels,  // "-6.0 dB"
    onOff,     // a switch: "On" / "Off"
};

struct Description
{
    std::string_view id;
    std::string_view name;
    float minimum;
    float maximum;
    float interval;
    float skew;
    float defaultValue;
    std::string_view unit;
    Text text;

    constexpr bool isSwitch() const noexcept { return text == Text::onOff; }
};

// Handles, in the order hosts list the parameters.
enum class Id : std::size_t
{
    width,
    lowWidth,
    midWidth,
    highWidth,
    xLow,
    xHigh,
    stereoize,
    bassMono,
    bassHz,
    mono,
    mix,
    output,
    gainMatch,
    compare,
};

inline constexpr std::size_t count = 14;

inline constexpr std::array<Description, count> table { {
    { "width", "Width", 0.0f, 200.0f, 0.1f, 1.0f, 100.0f, "%", Text::width },
    { "low_width", "Low Width", 0.0f, 200.0f, 0.1f, 1.0f, 100.0f, "%", Text::width },
    { "mid_width", "Mid Width", 0.0f, 200.0f, 0.1f, 1.0f, 100.0f, "%", Text::width },
    { "high_width", "High Width", 0.0f, 200.0f, 0.1f, 1.0f, 100.0f, "%", Text::width },
    { "x_low", "Low / Mid Split", 60.0f, 800.0f, 1.0f, 0.5f, 200.0f, "Hz", Text::frequency },
    { "x_high", "Mid / High Split", 1500.0f, 12000.0f, 10.0f, 0.5f, 4000.0f, "Hz", Text::frequency },
    { "stereoize", "Stereoize", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%", Text::percent },
    { "bass_mono", "Bass Mono", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", Text::onOff },
    { "bass_hz", "Bass Mono Freq", 40.0f, 300.0f, 1.0f, 0.6f, 120.0f, "Hz", Text::frequency },
    { "mono", "Mono Listen", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", Text::onOff },
    { "mix", "Mix", 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, "%", Text::percent },
    { "output", "Output", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB", Text::decibels },
    { "gain_match", "Gain Match", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", Text::onOff },
    { "compare", "Compare (Dry)", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", Text::onOff },
} };

constexpr const Description& describe (Id id) noexcept { return table[static_cast<std::size_t> (id)]; }

constexpr Id idAt (std::size_t index) noexcept { return static_cast<Id> (index); }
} // namespace wid::parameters
