#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr const char* kBaseline = "baseline/memcpyRaster";

// A run that was skipped or failed has no times to count. Google Benchmark 1.8 replaced the
// flag error_occurred with the reason skipped (0 when the run was not skipped).
template <typename Run>
bool skipped(const Run& run)
{
    if constexpr (requires { run.skipped; })
        return static_cast<int>(run.skipped) != 0;
    else
        return run.error_occurred;
}

// The usual console table, then each benchmark's median CPU time over its repetitions as a
// ratio to the memcpy baseline measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || skipped(run))
                continue;
            const std::string name = run.run_name.str();
            order_.emplace(run.family_index, name);
            times_[name].push_back(run.GetAdjustedCPUTime());
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto baseline = times_.find(kBaseline);
        if (baseline == times_.end())
            return;
        const double base = median(baseline->second);
        std::printf("\nRatio to %s (median CPU time; targets: renderView <= 2.0, lineToolPointerMove <= 3.0)\n",
                    kBaseline);
        for (const auto& [family, name] : order_)
            std::printf("  %-28s %6.2f\n", name.c_str(), median(times_[name]) / base);
    }

private:
    static double median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    std::map<std::string, std::vector<double>> times_;
    std::map<std::int64_t, std::string> order_;  // registration order, also when interleaved
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The window benchmarks run the real widgets on the same platform on every machine, with
    // or without a display; the toolkit gets no arguments of the benchmark's.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int toolkitArgc = 1;
    QApplication application(toolkitArgc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
