// readdata on a long series: a million "time<tab>value" lines, as a data
// file loaded into the editor would give them.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <string>

#include "core/CommandFrame.h"
#include "core/FpGuard.h"
#include "core/NumberText.h"
#include "input/SeriesReader.h"

namespace {

struct SilentNotifier : karvo::Notifier {
    void showPlainMessage(const std::string&) override {}
};

/// n lines with increasing irregular times and values of a few decimals;
/// every tenth line has blanks to remove, every hundredth is a comment.
std::string seriesText(int n) {
    std::string text;
    text.reserve(static_cast<std::size_t>(n) * 24);
    double time = 0;
    for (int i = 0; i < n; ++i) {
        if (i % 100 == 99) {
            text += "// checkpoint\n";
            continue;
        }
        time += 1 + (i % 3) * 0.25;
        double value = 100 + 10 * std::sin(i * 0.01) + (i % 7) * 0.125;
        text += karvo::formatFixedPlain(time, 2, '.');
        text += '\t';
        if (i % 10 == 0) text += "  ";
        text += karvo::formatGeneral(value, 8, '.');
        text += "\r\n";
    }
    return text;
}

double peakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_readdata(benchmark::State& bench) {
    const std::string text = seriesText(static_cast<int>(bench.range(0)));
    karvo::ComputationState state;
    karvo::Controls controls;
    SilentNotifier notifier;
    for (auto _ : bench) {
        karvo::clearFp();
        karvo::readdata(state, controls, text, notifier);
        benchmark::DoNotOptimize(state.valueMean);
    }
    bench.counters["observations"] = state.obsCount;
    bench.counters["text_MB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    bench.counters["peak_RSS_MB"] = peakRssMegabytes();
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

/// n plain lines as a data file usually holds them ("time<tab>value", six
/// decimals), read into a fresh state each time as the batch command reads
/// its one series: the first touch of every array is part of the figure.
std::string plainText(int n) {
    std::string text;
    text.reserve(static_cast<std::size_t>(n) * 26);
    double time = 0;
    for (int i = 0; i < n; ++i) {
        time += 0.2 + 2.6 * (0.5 + 0.5 * std::sin(i * 0.77));
        text += karvo::formatFixedPlain(time, 6, '.');
        text += '\t';
        text += karvo::formatFixedPlain(50 + 10 * std::sin(i * 0.01), 6, '.');
        text += '\n';
    }
    return text;
}

void BM_readdata_plain(benchmark::State& bench) {
    const std::string text = plainText(static_cast<int>(bench.range(0)));
    karvo::Controls controls;
    SilentNotifier notifier;
    int observations = 0;
    for (auto _ : bench) {
        karvo::ComputationState state;
        karvo::clearFp();
        karvo::readdata(state, controls, text, notifier);
        observations = state.obsCount;
        benchmark::DoNotOptimize(state.valueMean);
    }
    bench.counters["observations"] = observations;  // at 10^6 lines, ms a read = ns a line
}

}  // namespace

BENCHMARK(BM_readdata)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_readdata_plain)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
