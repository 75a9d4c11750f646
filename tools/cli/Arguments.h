#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>
#include <vector>

namespace cli
{
// A request the tool refuses; main prints it as one line and exits non-zero.
struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Throws a Failure built from a juce::String.
[[noreturn]] void fail (const juce::String& message);

struct Setting
{
    juce::String id;
    juce::String value;
};

struct RenderOptions
{
    juce::File input, output;
    juce::String preset;           // empty: none
    std::vector<Setting> settings; // applied in the order given, after the preset
    int blockSize = 512;
};

struct AnalyzeOptions
{
    juce::File input, processed;   // processed: juce::File() when not given
    bool json = false;
    juce::File plot;               // juce::File() when not asked for
};

enum class Command
{
    help,
    version,
    render,
    analyze
};

struct Arguments
{
    Command command = Command::help;
    RenderOptions render;
    AnalyzeOptions analyze;
};

// Relative paths are taken from the working directory.
Arguments parseArguments (const juce::StringArray& args, const juce::File& workingDirectory);

constexpr int minBlockSize = 1;
constexpr int maxBlockSize = 65536;
} // namespace cli
