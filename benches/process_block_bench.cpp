// ns per stereo frame of processBlock at 48 kHz. Each iteration copies a fresh
// block of noise in (a memcpy, well under 1 % of the cost) so the signal stays
// realistic instead of feeding the output back.
#include "FloorKernel.h"
#include "ProcessorSetup.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
using parameters::Id;

void everythingOn (WidthProcessor& p)
{
    setup::setParameter (p, Id::stereoize, 50.0f);
    setup::setParameter (p, Id::bassMono, 1.0f);
    setup::setParameter (p, Id::gainMatch, 1.0f);
    setup::setParameter (p, Id::mix, 50.0f);
    setup::setParameter (p, Id::width, 130.0f);
    setup::setParameter (p, Id::lowWidth, 60.0f);
    setup::setParameter (p, Id::midWidth, 120.0f);
    setup::setParameter (p, Id::highWidth, 150.0f);
}

void processBlock (benchmark::State& state, bool allOn)
{
    const int blockSize = (int) state.range (0);
    WidthProcessor processor;
    if (allOn)
        everythingOn (processor);
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> source (2, blockSize), work (2, blockSize);
    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (ch, i, uniform (random));

    juce::MidiBuffer midi;
    for (int warm = 0; warm < 200; ++warm)
    {
        work.makeCopyOf (source, true);
        processor.processBlock (work, midi);
    }

    for (auto _ : state)
    {
        work.makeCopyOf (source, true);
        processor.processBlock (work, midi);
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    // Seconds per frame; printed with an SI prefix, so "14.4n" reads 14.4 ns per frame.
    state.counters["per_frame"] = benchmark::Counter ((double) blockSize, benchmark::Counter::kIsIterationInvariantRate
                                                                              | benchmark::Counter::kInvert);
}

// Silence after loud input: long filter and decorrelator tails must not turn
// into denormals that slow every block down.
void BM_SilenceAfterLoud (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    WidthProcessor processor;
    everythingOn (processor);
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> work (2, blockSize);
    std::mt19937 random (2);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    juce::MidiBuffer midi;
    for (int block = 0; block < 48000 / blockSize; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                work.setSample (ch, i, uniform (random));
        processor.processBlock (work, midi);
    }

    for (auto _ : state)
    {
        work.clear();
        processor.processBlock (work, midi);
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }

    state.counters["per_frame"] = benchmark::Counter ((double) blockSize, benchmark::Counter::kIsIterationInvariantRate
                                                                              | benchmark::Counter::kInvert);
}

void BM_Floor (benchmark::State& state) { floorkernel::run (state); }
void BM_Defaults (benchmark::State& state) { processBlock (state, false); }
void BM_EverythingOn (benchmark::State& state) { processBlock (state, true); }
} // namespace

BENCHMARK (BM_Floor)->Arg (32)->Arg (512)->Arg (4096)->ComputeStatistics ("best", floorkernel::best);
BENCHMARK (BM_Defaults)->Arg (32)->Arg (512)->Arg (4096)->ComputeStatistics ("best", floorkernel::best);
BENCHMARK (BM_EverythingOn)->Arg (32)->Arg (512)->Arg (4096)->ComputeStatistics ("best", floorkernel::best);
BENCHMARK (BM_SilenceAfterLoud)->Arg (512)->ComputeStatistics ("best", floorkernel::best);
