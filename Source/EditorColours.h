#pragma once

// Accent colours of the editor's controls and instruments.
#include <juce_graphics/juce_graphics.h>

const juce::Colour kAccent { 0xff7fb8ff };
const juce::Colour kBand { 0xff9be3d0 };
const juce::Colour kSafe { 0xffffc65c };
const juce::Colour kStz { 0xffc79bf2 };
