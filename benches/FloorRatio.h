#pragma once

// Prints, after the usual table, each benchmark's per-frame cost as a multiple
// of the floor kernel's measured in the same run (BM_Floor at the same block
// size): the medians' ratio and the best repetitions' ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace floorkernel
{
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            const auto counter = run.counters.find ("per_frame");
            if (counter == run.counters.end() || run.error_occurred)
                continue;
            auto& result = perFrame[run.run_name.str()];
            if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                result.median = result.best = counter->second.value;
            else if (run.aggregate_name == "median")
                result.median = counter->second.value;
            else if (run.aggregate_name == "best")
                result.best = counter->second.value;
        }
    }

    void Finalize() override
    {
        benchmark::ConsoleReporter::Finalize();
        std::map<std::string, Result> floors; // by block-size argument
        for (const auto& [name, result] : perFrame)
            if (name.rfind ("BM_Floor/", 0) == 0)
                floors[argumentOf (name)] = result;
        if (floors.empty())
            return;
        // On a shared machine the best of the repetitions is the steadier figure.
        std::printf ("\nper frame against the floor (five double biquads in series, same run):\n");
        std::printf ("  %-40s %9s %7s %9s %7s\n", "", "median", "ratio", "best", "ratio");
        for (const auto& [name, result] : perFrame)
            if (const auto floor = floors.find (argumentOf (name));
                floor != floors.end() && floor->second.median > 0.0 && floor->second.best > 0.0)
                std::printf ("  %-40s %6.2f ns %6.2fx %6.2f ns %6.2fx\n", name.c_str(), result.median * 1.0e9,
                             result.median / floor->second.median, result.best * 1.0e9,
                             result.best / floor->second.best);
    }

private:
    struct Result
    {
        double median = 0.0, best = 0.0;
    };

    static std::string argumentOf (const std::string& name) { return name.substr (name.rfind ('/') + 1); }

    std::map<std::string, Result> perFrame; // by name, in name order
};
} // namespace floorkernel
