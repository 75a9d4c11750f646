#pragma once

#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace fixture
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A processor prepared at 48 kHz with the given block size, after the
// parameters named in the set-up call have been given their plain values.
std::unique_ptr<WidthProcessor> makeProcessor (const std::function<void (WidthProcessor&)>& setUp = {},
                                               double rate = sampleRate,
                                               int maxBlock = blockSize);

// Sets a parameter to a plain value the way a host does (normalised, notifying).
void setParam (WidthProcessor& processor, const char* id, float plainValue);
float getParam (WidthProcessor& processor, const char* id);

// Deterministic test signals.
juce::AudioBuffer<float> noise (int channels, int samples, std::uint32_t seed, float amplitude = 0.5f);
juce::AudioBuffer<float> sine (int samples, double frequency, float midAmplitude, float sideAmplitude,
                               double rate = sampleRate);

// Runs the whole buffer through the processor in blocks of blockSamples.
void processInBlocks (WidthProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSamples = blockSize);

double rms (const float* samples, int numSamples);
double decibels (double gain);
} // namespace fixture
