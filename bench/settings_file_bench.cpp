// Reading settings.ini when the file is far longer than the program ever
// writes it: the time must grow with the file, not with its square.

#include <benchmark/benchmark.h>

#include <string>

#include "core/Settings.h"

namespace {

std::string longSettingsFile(int keys) {
    std::string text = "[settings]\n";
    for (int i = 0; i < keys; ++i) text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    return text + "digits=4\n";
}

void readLongSettingsFile(benchmark::State& state) {
    const std::string text = longSettingsFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        karvo::Settings settings = karvo::readSettings(karvo::IniFile::parse(text), "/opt/karvo/");
        benchmark::DoNotOptimize(settings.controls.digits);
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) *
                            static_cast<long long>(text.size()));
}
BENCHMARK(readLongSettingsFile)
    ->RangeMultiplier(10)
    ->Range(1000, 1'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
