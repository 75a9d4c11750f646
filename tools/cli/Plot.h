#pragma once

#include "Analyze.h"

#include <juce_graphics/juce_graphics.h>

namespace cli
{
constexpr int plotWidth = 1200;
constexpr int plotHeight = 760;

// Correlation per second over time, and the side level per band, for the input
// and (if given) the processed file.
juce::Image drawPlot (const Analysis& analysis);

// Refuses names that are not .png or would replace one of the analysed files.
void checkPlotFile (const AnalyzeOptions& options);
void writePlot (const juce::Image& image, const juce::File& file);
} // namespace cli
