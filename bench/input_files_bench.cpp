// Reading a data file whole, as karvo-batch does before "Run Computation":
// the bounded reader beside a plain stream read of the same file.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "batch/InputFiles.h"

namespace {

/// A 10^6-line series file, made once and removed at exit.
struct SeriesFile {
    std::string path =
        (std::filesystem::temp_directory_path() / ("karvo_input_bench_" + std::to_string(::getpid())))
            .string();
    SeriesFile() {
        std::ofstream out(path, std::ios::binary);
        for (int i = 1; i <= 1'000'000; ++i) out << i << '\t' << 100 + (i * 37 % 101) * 0.25 << '\n';
    }
    ~SeriesFile() { std::filesystem::remove(path); }
};

const std::string& seriesFile() {
    static const SeriesFile file;
    return file.path;
}

void BM_boundedRead(benchmark::State& state) {
    std::string text, reason;
    for (auto _ : state) {
        if (!karvo::batch::readInputFile(seriesFile(), text, reason))
            state.SkipWithError(reason.c_str());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}

void BM_streamRead(benchmark::State& state) {
    std::string text;
    for (auto _ : state) {
        std::ifstream in(seriesFile(), std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        text = std::move(buffer).str();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}

BENCHMARK(BM_boundedRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_streamRead)->Unit(benchmark::kMillisecond);

}  // namespace
