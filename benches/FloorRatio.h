#pragma once

// Prints, after the usual table, each benchmark's per-frame cost as a multiple
// of the floor kernel's measured in the same run (BM_Floor at the same block size).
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
            // Medians when repeated, the single run otherwise.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            if (run.run_type == Run::RT_Iteration && run.repetitions > 1)
                continue;
            perFrame.push_back ({ run.run_name.str(), counter->second.value });
        }
    }

    void Finalize() override
    {
        benchmark::ConsoleReporter::Finalize();
        std::map<std::string, double> floors; // by block-size argument
        for (const auto& [name, value] : perFrame)
            if (name.rfind ("BM_Floor/", 0) == 0)
                floors[argumentOf (name)] = value;
        if (floors.empty())
            return;
        std::printf ("\nper frame against the floor (five double biquads in series, same run):\n");
        for (const auto& [name, value] : perFrame)
            if (const auto floor = floors.find (argumentOf (name)); floor != floors.end() && floor->second > 0.0)
                std::printf ("  %-36s %7.2f ns  %5.2fx\n", name.c_str(), value * 1.0e9, value / floor->second);
    }

private:
    static std::string argumentOf (const std::string& name) { return name.substr (name.rfind ('/') + 1); }

    std::vector<std::pair<std::string, double>> perFrame;
};
} // namespace floorkernel
