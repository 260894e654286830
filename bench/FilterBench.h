#pragma once

// What the filter benchmarks share: the photograph-like picture they work
// on, a reporter that keeps each benchmark's time for the summary, and
// ImageMagick's convert run as a process on files in memory.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace filterbench {

// The largest picture the picture store keeps.
constexpr int PicW = 2272;
constexpr int PicH = 1704;
// ImageMagick's own binary, not a wrapper that may stand in front of it.
inline const char* const Convert = "/usr/bin/convert";

// A photograph-like picture: smooth colour gradients, a few soft blobs and
// sensor noise, so that colours vary as in real photographs.
inline const QImage& Picture()
{
    static const QImage pic = [] {
        QImage img(PicW, PicH, QImage::Format_RGB32);
        std::mt19937 rng(42);
        std::normal_distribution<float> noise(0, 6);
        for (int y = 0; y < PicH; ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < PicW; ++x) {
                const float u = float(x) / PicW;
                const float v = float(y) / PicH;
                const float blob = std::exp(-((u - 0.3f) * (u - 0.3f) + (v - 0.6f) * (v - 0.6f)) * 12);
                const float r = 60 + 150 * u + 40 * blob + noise(rng);
                const float g = 90 + 100 * v * (1 - u) + 30 * std::sin(u * 9) + noise(rng);
                const float b = 140 - 100 * v + 90 * blob + noise(rng);
                const auto c = [](float f) { return int(std::clamp(f, 0.0f, 255.0f)); };
                row[x] = qRgb(c(r), c(g), c(b));
            }
        }
        return img;
    }();
    return pic;
}

// Seconds per iteration of each benchmark, for the summary.
inline std::map<std::string, double>& Results()
{
    static std::map<std::string, double> r;
    return r;
}

// "Lumarbo/HSL/path:1/threads:2", "IM/HSL": without iteration and timing
// parts.
inline std::string Key(const benchmark::BenchmarkName& name)
{
    return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

class TCollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.iterations > 0 && !run.error_occurred && run.run_type == Run::RT_Iteration)
                Results()[Key(run.run_name)] = run.real_accumulated_time / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

template <typename F>
double Seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Pictures as MPC files (ImageMagick's memory-mapped cache) in a temporary
// folder in memory when there is one, so that the disk does not take part.
class TMagickFiles {
public:
    TMagickFiles()
        : Dir(std::make_unique<QTemporaryDir>(
              (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
              QStringLiteral("/lumarbo-bench-XXXXXX")))
    {
        Usable = Dir->isValid() && QFile::exists(QString::fromLatin1(Convert));
        if (Usable)
            Out = Path("out.mpc");
    }

    bool Ok() const { return Usable; }
    const std::string& Output() const { return Out; }

    // The picture as an MPC file of that name; empty when it failed.
    std::string Stage(const QImage& img, const char* name)
    {
        if (!Usable)
            return {};
        const std::string ppm = Path((std::string(name) + ".ppm").c_str());
        if (!img.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(ppm), "PPM"))
            return {};
        const std::string mpc = Path((std::string(name) + ".mpc").c_str());
        const std::string cmd = std::string(Convert) + " '" + ppm + "' '" + mpc + "'";
        return std::system(cmd.c_str()) == 0 ? mpc : std::string();
    }

private:
    std::string Path(const char* name) const
    {
        return Dir->filePath(QString::fromLatin1(name)).toStdString();
    }

    std::unique_ptr<QTemporaryDir> Dir;
    std::string Out;
    bool Usable = false;
};

// convert on the staged picture, as a whole process, per iteration; an
// empty operation only reads and writes.
inline void RunMagick(benchmark::State& state, const std::string& in, const std::string& out,
                      const char* operation)
{
    if (in.empty()) {
        state.SkipWithError("ImageMagick's convert is not available");
        return;
    }
    const std::string cmd = std::string(Convert) + " '" + in + "' " + operation + " '" + out + "'";
    for (auto _ : state) {
        int rc = 0;
        state.SetIterationTime(Seconds([&] { rc = std::system(cmd.c_str()); }));
        if (rc != 0) {
            state.SkipWithError("convert failed");
            break;
        }
    }
}

// The benchmarks asked for on the command line, then the summary.
template <typename F>
int RunAndSummarize(int argc, char** argv, F&& summary)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TCollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summary();
    benchmark::Shutdown();
    return 0;
}

} // namespace filterbench
