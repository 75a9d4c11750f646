#pragma once

#include "Analyze.h"

namespace cli
{
// For people: a few aligned lines per file.
juce::String textReport (const Analysis& analysis);

// For machines: stable keys, finite numbers, null where a figure means nothing.
juce::String jsonReport (const Analysis& analysis);
} // namespace cli
