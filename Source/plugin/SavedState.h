#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

// Reading a saved state that came from outside: only text the framework could
// have written reaches its XML parser, and no number in it reaches the
// framework's number parsers unchecked.
namespace savedstate
{
// The XML of a "VC2!" block, or nothing when the block is truncated, foreign,
// not UTF-8, carries markup the framework never writes, or names an attribute
// twice in one element.
std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes);

// Rewrites the parameter values and the "preset" index of a restored tree as
// numbers: exponents beyond any float are capped (the framework's parser
// overflows an int on them), a value reading as NaN counts as missing, and the
// index saturates at the int range.
void tameNumbers (juce::ValueTree& tree);
} // namespace savedstate
