#pragma once

#include "Arguments.h"

#include <array>
#include <optional>
#include <vector>

namespace cli
{
// Every level and ratio is limited to this many dB either way, so reports stay
// finite: -140 dB reads as "nothing", for example an untouched mono sum.
constexpr double decibelLimit = 140.0;

// A channel quieter than this (mean square, -100 dBFS) counts as silent.
constexpr double silentPower = 1.0e-10;

struct CorrelationFigures
{
    // Empty for silence, where correlation means nothing; a signal in one channel only reads 0.
    std::optional<double> overall;
    std::vector<std::optional<double>> perSecond;
    std::vector<double> windowStarts; // seconds
    // Over the seconds that are not silent.
    std::optional<double> minimum, mean, shareBelowZero;
    double minimumAtSeconds = 0.0;
};

struct FileFigures
{
    juce::File file;
    juce::String format;
    double sampleRate = 0.0;
    int channels = 0;
    int bitsPerSample = 0;
    juce::int64 frames = 0;

    CorrelationFigures correlation;
    std::optional<double> sideToMidDb; // empty when both are silent
    double midDb = -decibelLimit, sideDb = -decibelLimit;
    std::array<double, 3> bandSideDb {}; // side level below, between and above the split frequencies
};

// The processed file's mono sum (L + R) against the input's.
struct MonoSumComparison
{
    double differenceDb = -decibelLimit;     // RMS of the difference relative to the input's mono sum
    double peakDifferenceDbfs = -decibelLimit; // largest single-sample difference
};

struct Analysis
{
    double splitLowHz = 0.0, splitHighHz = 0.0;
    FileFigures input;
    std::optional<FileFigures> processed;
    std::optional<MonoSumComparison> monoSum;
};

// Per-second figures use whole seconds; a remainder of half a second or more is a
// window of its own, a shorter one joins the last second.
Analysis analyze (const AnalyzeOptions& options);
} // namespace cli
