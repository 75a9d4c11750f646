#pragma once

// What the chain is measured against: five double-precision biquads in series
// on one signal, a frame at a time; the least a five-section filter costs here.
#include "core/Imager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace floorkernel
{
// The lowest of the repetitions, a statistic beside the median: on a shared
// machine the steadier figure of the two.
inline double best (const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element (values.begin(), values.end());
}

inline void run (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    std::array<wid::Biquad, 5> sections;
    const double frequencies[] = { 200.0, 4000.0, 120.0, 120.0, 300.0 };
    for (std::size_t k = 0; k < sections.size(); ++k)
    {
        if (k == 1)
            sections[k].setLowPass (frequencies[k], 1.4142, 48000.0);
        else
            sections[k].setHighPass (frequencies[k], 1.4142, 48000.0);
    }

    std::vector<float> source ((std::size_t) blockSize), work ((std::size_t) blockSize);
    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (auto& v : source)
        v = uniform (random);

    for (auto _ : state)
    {
        std::copy (source.begin(), source.end(), work.begin());
        for (auto& v : work)
        {
            double x = v;
            for (auto& section : sections)
                x = section.process (x);
            v = (float) x;
        }
        benchmark::DoNotOptimize (work.data());
    }
    state.counters["per_frame"] = benchmark::Counter ((double) blockSize, benchmark::Counter::kIsIterationInvariantRate
                                                                              | benchmark::Counter::kInvert);
}
} // namespace floorkernel
