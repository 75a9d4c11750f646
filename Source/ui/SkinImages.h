#pragma once

// The skin images, one row each: the file in Resources/, its size (twice the
// size it is drawn at), whether it has alpha, and the nine-slice border of the
// images drawn that way. The painters, the art generator and its checks, the
// contact sheet and the tests read these rows, and cmake/Art.cmake embeds the
// files named on the `inline constexpr SkinImage` lines, so a new image is a
// row here, a line in skinImages and a painter in tools/artgen. Standard C++
// only: the generator's checks and CMake read it too.

namespace art
{
struct SkinImage
{
    const char* file;
    int width, height;
    bool alpha;
    int border = 0; // source pixels; 0 for an image not drawn nine-slice
};

// clang-format off
inline constexpr SkinImage rackPlate  { "rack_plate.png",  512,  256,  false };
inline constexpr SkinImage screw      { "screw.png",       56,   56,   true };
inline constexpr SkinImage recess     { "recess2.png",     320,  320,  true,  28 };
inline constexpr SkinImage rackKnob   { "rack_knob.png",   320,  320,  true };
inline constexpr SkinImage buttonUp   { "button_up.png",   200,  64,   true,  22 };
inline constexpr SkinImage buttonDown { "button_down.png", 200,  64,   true,  22 };
inline constexpr SkinImage lampOff    { "lamp_off.png",    48,   48,   true };
inline constexpr SkinImage lampGlow   { "lamp_glow.png",   48,   48,   true };
inline constexpr SkinImage bezel      { "bezel.png",       240,  180,  true };
inline constexpr SkinImage glass      { "glass.png",       512,  320,  true };
inline constexpr SkinImage meterGlow  { "meterglow.png",   512,  320,  true };
inline constexpr SkinImage bronzeKnob { "knob3d.png",      400,  400,  true };
inline constexpr SkinImage powder     { "powder.png",      1024, 1024, false };
inline constexpr SkinImage wood       { "wood2.png",       96,   1600, false };
// clang-format on

// Every row, in the order the generator draws them and the sheet shows them.
inline constexpr const SkinImage* skinImages[] = {
    &rackPlate, &screw, &recess, &rackKnob,  &buttonUp,   &buttonDown, &lampOff,
    &lampGlow,  &bezel, &glass,  &meterGlow, &bronzeKnob, &powder,     &wood,
};
} // namespace art
