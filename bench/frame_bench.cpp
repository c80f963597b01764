// SPDX-License-Identifier: GPL-3.0-or-later
// A frame of the main window (700x505): reset the Surface to the Background,
// blend a window-sized picture over it at a constant alpha, hand the Surface
// to the presenter. Measured next to a plain copy of the same bytes; the
// summary line gives each frame's cost in copies.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>

#include "imaging/layered_image.h"

namespace {

constexpr int kWidth = 700;
constexpr int kHeight = 505;

// The hand-off alone: the presenter only takes the pixels.
class HandOffHost : public platform::SurfaceHost {
public:
    QSize OuterSize() const override { return {kWidth, kHeight}; }
    void Present(const QImage& surface, std::uint8_t constant_alpha) override
    {
        benchmark::DoNotOptimize(surface.constBits());
        benchmark::DoNotOptimize(constant_alpha);
    }
};

// Like the artwork: opaque areas, fully transparent ones and soft edges.
std::unique_ptr<Bitmap32> Artwork(int salt)
{
    auto bitmap = NewBitmap32(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(bitmap->scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int v = (x * 3 + y * salt) % 400;
            const int a = v < 100 ? 0 : v < 300 ? (v - 100) * 255 / 200 : 255;
            row[x] = qRgba((x * a) / kWidth, (y * a) / kHeight, (salt * 40 * a / 255) & 255, a);
        }
    }
    return bitmap;
}

void CopyFrame(benchmark::State& state)
{
    const auto from = Artwork(1);
    auto to = NewBitmap32(kWidth, kHeight);
    for (auto _ : state) {
        std::memcpy(to->bits(), from->constBits(), static_cast<std::size_t>(from->sizeInBytes()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * from->sizeInBytes());
}

void Frame(benchmark::State& state)
{
    HandOffHost host;
    TLayeredImage image(&host, false);
    image.SetBackground(*Artwork(1));
    const auto picture = Artwork(2);
    const auto alpha = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        image.Clear(false);
        image.DrawBitmap(*picture, dmOver, alpha);
        image.Update();
    }
}

void ClearOnly(benchmark::State& state)
{
    HandOffHost host;
    TLayeredImage image(&host, false);
    image.SetBackground(*Artwork(1));
    for (auto _ : state) {
        image.Clear(false);
    }
}

void BlendOnly(benchmark::State& state)
{
    HandOffHost host;
    TLayeredImage image(&host, false);
    image.SetBackground(*Artwork(1));
    const auto picture = Artwork(2);
    const auto alpha = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        image.DrawBitmap(*picture, dmOver, alpha);
    }
}

BENCHMARK(CopyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Frame)->Arg(128)->Arg(255)->Unit(benchmark::kMicrosecond);
BENCHMARK(ClearOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlendOnly)->Arg(128)->Arg(255)->Unit(benchmark::kMicrosecond);

// The console report, then each run's time as a multiple of the copy's, in
// real time and in CPU time (steadier when other work shares the machine).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                if (!times_.count(run.benchmark_name())) {
                    order_.push_back(run.benchmark_name());
                }
                times_[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto copy = times_.find("CopyFrame");
        if (copy == times_.end() || copy->second.real <= 0 || copy->second.cpu <= 0) {
            return;
        }
        const Times one = copy->second;
        std::cout << std::fixed << std::setprecision(2) << "\nIn copies of the 700x505 surface (" << one.real
                  << " us real, " << one.cpu << " us CPU each):\n";
        for (const std::string& name : order_) {
            const Times t = times_[name];
            std::cout << "  " << std::left << std::setw(14) << name << std::right << std::setw(6) << t.real / one.real
                      << " real " << std::setw(6) << t.cpu / one.cpu << " CPU\n";
        }
    }

private:
    std::vector<std::string> order_;
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    std::map<std::string, Times> times_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
