#pragma once

// Every host parameter, declared once: the layout, the raw-value reads, the
// editor's controls, the presets, the command line and the LV2 description all
// read this table, and name a parameter by its handle, so a mistyped name does
// not compile. Standard C++ only, so the signal core can take its defaults.
#include <array>
#include <cstddef>
#include <iterator>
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
    std::string_view description; // one or two sentences for a host's generic controls (LV2 port comments)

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

inline constexpr Description table[] {
    { "width", "Width", 0.0f, 200.0f, 0.1f, 1.0f, 100.0f, "%", Text::width,
      "Overall width of the side signal: 0 % is mono, 100 % leaves it untouched, 200 % is twice as wide. The mid is "
      "never changed." },
    { "low_width", "Low Width", 0.0f, 200.0f, 0.1f, 1.0f, 100.0f, "%", Text::width,
      "Width of the side signal below the Low / Mid Split." },
    { "mid_width", "Mid Width", 0.0f, 200.0f, 0.1f, 1.0f, 100.0f, "%", Text::width,
      "Width of the side signal between the two splits." },
    { "high_width", "High Width", 0.0f, 200.0f, 0.1f, 1.0f, 100.0f, "%", Text::width,
      "Width of the side signal above the Mid / High Split." },
    { "x_low", "Low / Mid Split", 60.0f, 800.0f, 1.0f, 0.5f, 200.0f, "Hz", Text::frequency,
      "Crossover frequency between the low and mid width bands." },
    { "x_high", "Mid / High Split", 1500.0f, 12000.0f, 10.0f, 0.5f, 4000.0f, "Hz", Text::frequency,
      "Crossover frequency between the mid and high width bands." },
    { "stereoize", "Stereoize", 0.0f, 100.0f, 0.1f, 1.0f, 0.0f, "%", Text::percent,
      "Adds a decorrelated, high-passed copy of the mid to the side only, so the added width cancels completely in "
      "mono." },
    { "bass_mono", "Bass Mono", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", Text::onOff,
      "Removes the side signal below Bass Mono Freq, so the low end stays in the centre." },
    { "bass_hz", "Bass Mono Freq", 40.0f, 300.0f, 1.0f, 0.6f, 120.0f, "Hz", Text::frequency,
      "Frequency below which Bass Mono removes the side signal (24 dB/octave high-pass on the side)." },
    { "mono", "Mono Listen", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", Text::onOff,
      "Plays the mid signal on both channels, to check how the mix holds up in mono." },
    { "mix", "Mix", 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, "%", Text::percent,
      "Blend between the untouched input (0 %) and the processed signal (100 %)." },
    { "output", "Output", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB", Text::decibels,
      "Output level, applied last, also to the input heard through Compare." },
    { "gain_match", "Gain Match", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", Text::onOff,
      "Keeps the processed signal as loud as the input; the correction stays within 24 dB either way." },
    { "compare", "Compare (Dry)", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", Text::onOff,
      "Crossfades to the untouched input in 20 ms, for A/B listening." },
};

inline constexpr std::size_t count = std::size (table);

constexpr const Description& describe (Id id) noexcept { return table[static_cast<std::size_t> (id)]; }

constexpr Id idAt (std::size_t index) noexcept { return static_cast<Id> (index); }

// Handles and rows are matched by position; these keep the two lists in step.
static_assert (count == static_cast<std::size_t> (Id::compare) + 1, "one row per handle");
static_assert (describe (Id::width).id == "width");
static_assert (describe (Id::lowWidth).id == "low_width");
static_assert (describe (Id::midWidth).id == "mid_width");
static_assert (describe (Id::highWidth).id == "high_width");
static_assert (describe (Id::xLow).id == "x_low");
static_assert (describe (Id::xHigh).id == "x_high");
static_assert (describe (Id::stereoize).id == "stereoize");
static_assert (describe (Id::bassMono).id == "bass_mono");
static_assert (describe (Id::bassHz).id == "bass_hz");
static_assert (describe (Id::mono).id == "mono");
static_assert (describe (Id::mix).id == "mix");
static_assert (describe (Id::output).id == "output");
static_assert (describe (Id::gainMatch).id == "gain_match");
static_assert (describe (Id::compare).id == "compare");

// How the signal chain reads a plain value, from the row's unit.
enum class Scale
{
    plain,    // hertz, as they are
    percent,  // a factor: 150 % is 1.5
    decibels, // a gain: 0 at -100 dB or lower
    onOff,    // 0 or 1
};

constexpr Scale scaleOf (Id id) noexcept
{
    const auto& d = describe (id);
    if (d.isSwitch())
        return Scale::onOff;
    if (d.unit == "%")
        return Scale::percent;
    if (d.unit == "dB")
        return Scale::decibels;
    return Scale::plain;
}
} // namespace wid::parameters
