#pragma once

// What the audio thread publishes for the editor: independent lock-free
// values, each stored and read on its own.
#include "core/Imager.h"

#include <array>
#include <atomic>

struct Readings
{
    static constexpr int scopeSize = wid::ScopeTap::ringSize;
    static constexpr float silentBandDb = -120.0f; // 10 log10 of the 1e-12 power floor

    // The scope's rings of processed mid and side, and where the next sample goes.
    std::array<std::atomic<float>, scopeSize> scopeMid {};
    std::array<std::atomic<float>, scopeSize> scopeSide {};
    std::atomic<int> scopeWrite { 0 };
    std::atomic<float> correlation { 1.0f };
    std::atomic<float> widthPercent { 0.0f };
    // Start at the silence floor, so an editor opened before any audio shows no side level.
    std::array<std::atomic<float>, 3> bandSideDb { { { silentBandDb }, { silentBandDb }, { silentBandDb } } };
    std::atomic<float> inputLevelDb { -100.0f };
    std::atomic<float> outputLevelDb { -100.0f };
    std::atomic<float> gainMatchDb { 0.0f };
};
