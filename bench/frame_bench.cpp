// SPDX-License-Identifier: GPL-3.0-or-later
// A frame of the main window (700x505): reset the Surface to the Background,
// blend a window-sized picture over it at a constant alpha, hand the Surface
// to the presenter. Measured next to a plain copy of the same bytes; the
// summary line gives each frame's cost in copies. Frame resets and blends
// in two calls (two passes), FusedFrame in the one Draw the windows make
// (one pass); the second argument is the blend kernel: 0 scalar, 1 SSE2,
// 2 AVX2, 3 AVX-512.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>

#include "imaging/blend.h"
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

// Uses the kernel of the run's second argument, or skips the run.
class KernelOf {
public:
    explicit KernelOf(benchmark::State& state)
        : kernel_(static_cast<blend::Kernel>(state.range(1))), before_(blend::ForceKernel(kernel_))
    {
        if (!blend::Supports(kernel_)) {
            state.SkipWithError("kernel not supported here");
        }
    }
    ~KernelOf() { blend::ForceKernel(before_); }

private:
    blend::Kernel kernel_;
    blend::Kernel before_;
};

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
    const KernelOf kernel(state);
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

void FusedFrame(benchmark::State& state)
{
    const KernelOf kernel(state);
    HandOffHost host;
    TLayeredImage image(&host, false);
    image.SetBackground(*Artwork(1));
    const auto picture = Artwork(2);
    const auto alpha = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        image.DrawBitmap(*picture, dmClearAll, alpha);
        image.Update();
    }
}

void BlendOnly(benchmark::State& state)
{
    const KernelOf kernel(state);
    HandOffHost host;
    TLayeredImage image(&host, false);
    image.SetBackground(*Artwork(1));
    const auto picture = Artwork(2);
    const auto alpha = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        image.DrawBitmap(*picture, dmOver, alpha);
    }
}

// Alpha 0 (the reset alone), 37 (a step of a fade), 128 and 255, each
// kernel.
void Alphas(benchmark::internal::Benchmark* b)
{
    for (const int alpha : {0, 37, 128, 255}) {
        for (const int kernel : {0, 1, 2, 3}) {
            b->Args({alpha, kernel});
        }
    }
}

BENCHMARK(CopyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Frame)->Apply(Alphas)->Unit(benchmark::kMicrosecond);
BENCHMARK(FusedFrame)->Apply(Alphas)->Unit(benchmark::kMicrosecond);
BENCHMARK(ClearOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlendOnly)->Apply(Alphas)->Unit(benchmark::kMicrosecond);

// The console report, then each run's time as a multiple of the copy's, in
// real time and in CPU time (steadier when other work shares the machine),
// the least of its repetitions (--benchmark_repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const Times t{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
                const auto [at, first] = times_.emplace(run.benchmark_name(), t);
                if (first) {
                    order_.push_back(run.benchmark_name());
                }
                // The least of the repetitions: what other work did not slow down.
                at->second = {std::min(at->second.real, t.real), std::min(at->second.cpu, t.cpu)};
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
            std::cout << "  " << std::left << std::setw(20) << name << std::right << std::setw(6) << t.real / one.real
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
