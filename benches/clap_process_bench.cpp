// The built .clap's process() through its entry point, as a host calls it,
// against the engine called directly, side by side in one run, at defaults and
// with everything on, at block 512 and at 64 (Qtractor's). Both take a fresh
// block of noise each iteration into buffers apart from their output. After
// the table, each CLAP figure is printed as a multiple of the engine's.
#include "ClapHost.h"
#include "core/Engine.h"
#include "formats/clap/ClapParameters.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace
{
using wid::parameters::Id;

// Both the engine and the plug-in read this one table, so the two sides of a ratio run the same
// settings.
const std::pair<Id, float> everythingOn[] {
    { Id::stereoize, 50.0f }, { Id::bassMono, 1.0f },  { Id::gainMatch, 1.0f },  { Id::mix, 50.0f },
    { Id::width, 130.0f },    { Id::lowWidth, 60.0f }, { Id::midWidth, 120.0f }, { Id::highWidth, 150.0f },
};

// The fixed seed gives both sides the same samples in each run. The generator carries on from one
// channel to the next, so left and right differ.
claptest::Stereo noise (int frames)
{
    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    claptest::Stereo s { std::vector<float> ((std::size_t) frames), std::vector<float> ((std::size_t) frames) };
    for (auto& channel : s)
        for (auto& x : channel)
            x = uniform (random);
    return s;
}

// The rate multiplies the frames by the iterations and divides by the time; the inversion turns it
// into seconds per frame. 1000 blocks of 512 frames in 5.12 ms are 100 million frames a second, or
// 10 ns each.
void perFrame (benchmark::State& state, int blockSize)
{
    state.counters["per_frame"] = benchmark::Counter ((double) blockSize, benchmark::Counter::kIsIterationInvariantRate
                                                                              | benchmark::Counter::kInvert);
}

void engineAlone (benchmark::State& state, bool allOn)
{
    const int blockSize = (int) state.range (0);
    wid::Settings settings;
    if (allOn)
        for (auto [id, value] : everythingOn)
            settings[id] = value;
    wid::Engine engine;
    engine.prepare (48000.0, blockSize, settings);
    const auto source = noise (blockSize);
    // Made before the loop, so that allocating the buffers isn't timed.
    auto in = source, out = source;
    for (auto _ : state)
    {
        // This copy is timed, and clapProcess() makes the same one. A change to either loop needs
        // its match in the other, or the ratio compares different work.
        for (std::size_t c = 0; c < 2; ++c)
            std::copy (source[c].begin(), source[c].end(), in[c].begin());
        engine.process (in[0].data(), in[1].data(), out[0].data(), out[1].data(), blockSize, settings);
        benchmark::DoNotOptimize (out[0].data());
    }
    perFrame (state, blockSize);
}

void clapProcess (benchmark::State& state, bool allOn)
{
    const int blockSize = (int) state.range (0);
    claptest::Host host;
    claptest::InputEvents settings;
    if (allOn)
        for (auto [id, value] : everythingOn)
            settings.value (0, clap::idOf (id), value);
    // The values go in before activation, just as engineAlone() hands its settings to prepare().
    // With allOn false nothing has been added to the list, so the plug-in keeps its defaults.
    host.params().flush (host.plugin, settings.list(), nullptr);
    host.activate (blockSize);
    const auto source = noise (blockSize);
    auto in = source, out = source;
    // Stays empty, so the timed calls carry no parameter changes.
    const claptest::InputEvents none;
    for (auto _ : state)
    {
        for (std::size_t c = 0; c < 2; ++c)
            std::copy (source[c].begin(), source[c].end(), in[c].begin());
        host.process (in, out, none, nullptr);
        benchmark::DoNotOptimize (out[0].data());
    }
    perFrame (state, blockSize);
}

// The names are part of the logic: Finalize() swaps BM_Clap for BM_Engine to find the partner, so
// each pair must share the rest of its name.
void BM_EngineDefaults (benchmark::State& state) { engineAlone (state, false); }
void BM_ClapDefaults (benchmark::State& state) { clapProcess (state, false); }
void BM_EngineEverythingOn (benchmark::State& state) { engineAlone (state, true); }
void BM_ClapEverythingOn (benchmark::State& state) { clapProcess (state, true); }

double best (const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element (v.begin(), v.end()); }

// Each CLAP result over the engine's of the same settings and block size.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Only gathers figures, since a result's partner may come in a later call. The run name leaves
    // out the aggregate's suffix, so the median and best of one benchmark land in the same entry.
    void ReportRuns (const std::vector<Run>& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            const auto counter = run.counters.find ("per_frame");
            if (counter == run.counters.end() || run.error_occurred)
                continue;
            auto& r = perFrame[run.run_name.str()];
            // A single repetition has no aggregates, so its one figure serves as both. With more,
            // the separate runs match no branch and only the two named aggregates are kept.
            if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                r.median = r.best = counter->second.value;
            else if (run.aggregate_name == "median")
                r.median = counter->second.value;
            else if (run.aggregate_name == "best")
                r.best = counter->second.value;
        }
    }

    void Finalize() override
    {
        benchmark::ConsoleReporter::Finalize();
        std::printf ("\nCLAP process() against the engine alone (same run, target at most 1.05x):\n");
        std::printf ("  %-32s %9s %9s %7s %9s %9s %7s\n", "", "median", "engine", "ratio", "best", "engine", "ratio");
        for (const auto& [name, clap] : perFrame)
        {
            if (name.rfind ("BM_Clap", 0) != 0)
                continue;
            // "BM_Clap" is 7 characters long, so BM_ClapDefaults/64 looks up BM_EngineDefaults/64.
            // When a filter has left the engine's run out, the row is skipped.
            const auto engine = perFrame.find ("BM_Engine" + name.substr (7));
            // Zero means the figure was never filled in, and it would also be the divisor below.
            if (engine == perFrame.end() || engine->second.median <= 0.0 || engine->second.best <= 0.0)
                continue;
            std::printf ("  %-32s %6.2f ns %6.2f ns %6.3fx %6.2f ns %6.2f ns %6.3fx\n", name.c_str(),
                         clap.median * 1.0e9, engine->second.median * 1.0e9, clap.median / engine->second.median,
                         clap.best * 1.0e9, engine->second.best * 1.0e9, clap.best / engine->second.best);
        }
    }

private:
    struct Result
    {
        double median = 0.0, best = 0.0;
    };
    std::map<std::string, Result> perFrame;
};
} // namespace

// The statistic's name must match the string that ReportRuns() compares with.
BENCHMARK (BM_EngineDefaults)->Arg (64)->Arg (512)->ComputeStatistics ("best", best);
BENCHMARK (BM_ClapDefaults)->Arg (64)->Arg (512)->ComputeStatistics ("best", best);
BENCHMARK (BM_EngineEverythingOn)->Arg (64)->Arg (512)->ComputeStatistics ("best", best);
BENCHMARK (BM_ClapEverythingOn)->Arg (64)->Arg (512)->ComputeStatistics ("best", best);

int main (int argc, char** argv)
{
    // Removes the flags it knows from argv, so whatever remains is reported as unrecognized and
    // ends the program with 1.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
