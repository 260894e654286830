#pragma once

// What several benchmark programs share: a memory probe that never holds
// anything back, and a reporter that keeps each run's time for the ratios
// a program prints at its end.

#include "model/MemoryProbe.h"

#include <QByteArray>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Plenty of memory and no pauses: the window logic is not what is timed.
class TAmpleMemory : public IMemoryProbe {
public:
    std::uint64_t TotalPhysical() override { return std::uint64_t(8) << 30; }
    std::uint64_t AvailablePhysical() override { return std::uint64_t(4) << 30; }
    void Pause(int) override {}
};

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                Millis[run.run_name.function_name] = run.GetAdjustedRealTime()
                                               * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond)
                                               / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    // Milliseconds per iteration of a benchmark (by its function's name);
    // 0 when it did not run.
    double Ms(const char* name) const
    {
        const auto it = Millis.find(name);
        return it == Millis.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> Millis;
};

// The main of a benchmark program without a window system: runs the
// benchmarks the flags select, then lets note (if any) print its ratios.
// TApplication: QApplication for a program that times widgets.
template <class TApplication = QGuiApplication>
int RunBenchmarks(int argc, char** argv, const std::function<void(const TRatioReporter&)>& note = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (note)
        note(reporter);
    benchmark::Shutdown();
    return 0;
}
