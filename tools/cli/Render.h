#pragma once

#include "Arguments.h"

namespace cli
{
struct RenderResult
{
    juce::int64 frames = 0;
    juce::int64 clippedSamples = 0; // beyond full scale in an integer format
    float peak = 0.0f;
};

// Runs IN through the plug-in's engine as a host would and writes OUT in IN's format.
// Everything that can be refused is refused before OUT is touched; the audio goes
// to a temporary file beside OUT that only replaces it once complete.
RenderResult render (const RenderOptions& options);
} // namespace cli
