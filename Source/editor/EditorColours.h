#pragma once

// Accent colours of the editor's controls and instruments, and the faceplate
// skin every editor installs.
#include "ui/UiKit.h"

const juce::Colour kAccent { 0xff7fb8ff };
const juce::Colour kBand { 0xff9be3d0 };
const juce::Colour kSafe { 0xffffc65c };
const juce::Colour kStz { 0xffc79bf2 };

const ui::RackSkin kEditorSkin { juce::Colour (0xffeef2fa), juce::Colour (0xffaab6cc), juce::Colour (0xff7fd8ff),
                                 juce::Colour (0xff5ad0ff), juce::Colour (0xff1d2024) };
