#pragma once

// Putting a processor in a state worth looking at, for the tests, the
// benchmarks and the contact sheet alike (no test framework here).
#include "plugin/PluginProcessor.h"

namespace setup
{
// Sets a parameter to a plain value the way a host does (normalised, notifying).
void setParameter (WidthProcessor& processor, parameters::Id id, float plainValue);

// Prepares the processor at 48 kHz in blocks of 512 and runs partly correlated
// noise through it, so the scope and the meters show real readings. Each
// channel is a shared part plus one of its own, roughly Gaussian, with the
// given amplitudes; the same seed every time, so pictures repeat.
void feedNoise (WidthProcessor& processor, double seconds, float together = 0.2f, float apart = 0.08f);
} // namespace setup
