#pragma once
// Running "Run Computation" on hostile input and judging the outcome: a stop
// with a message or a completed run, and never a non-finite number in the
// report.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "input/MethodSettings.h"
#include "pipeline/Computation.h"

namespace karvo::robustness {

struct Host : PipelineHost {
    std::vector<std::string> plain;
    std::vector<std::string> stops;
    void showPlainMessage(const std::string& text) override { plain.push_back(text); }
    void showStopMessage(const std::string& text) override { stops.push_back(text); }
    std::string nowText() override { return "1. 2. 2026, 03:04:05"; }
};

/// Controls after the window's MetOptChange: enabled states follow the method;
/// all observations initialise, as on a first start.
inline Controls controlsFor(int methodItem, Controls c = {}) {
    c.method = methodItem;
    c.UseAll = true;
    prepareControls(c);
    return c;
}

struct Outcome {
    bool completed = false;
    std::string stop;    // the stop message, ". Process stopped." included
    std::string report;  // plain text of the report (also a partial one)
    std::int32_t obsCount = 0;
};

inline Outcome runComputation(const Controls& controls, std::string_view data) {
    Computation computation;
    prepareComputation(computation, controls);
    Host host;
    Outcome outcome;
    outcome.completed = computation.Execute(controls, data, host, nullptr);
    if (!host.stops.empty()) outcome.stop = host.stops.back();
    outcome.report = toPlainText(computation.results);
    outcome.obsCount = computation.state.obsCount;
    return outcome;
}

/// The first word NAN, INF or -INF of the text, with its line; empty when none.
inline std::string nonFiniteLine(const std::string& text) {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    for (std::string_view word : {"NAN", "INF"})
        for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
            if ((at > 0 && letter(text[at - 1])) ||
                (at + word.size() < text.size() && letter(text[at + word.size()])))
                continue;
            auto start = text.rfind('\n', at);
            start = start == std::string::npos ? 0 : start + 1;
            return text.substr(start, text.find('\n', at) - start);
        }
    return {};
}

/// A message or a result, and a report without non-finite numbers.
inline void expectMessageOrResult(const Outcome& o, const std::string& what) {
    if (o.completed) {
        EXPECT_TRUE(o.stop.empty()) << what;
    } else {
        EXPECT_FALSE(o.stop.empty()) << what << ": a stop must show its message";
        EXPECT_NE(o.stop.find(". Process stopped."), std::string::npos) << what;
    }
    EXPECT_EQ(nonFiniteLine(o.report), "") << what << ": non-finite number in the report";
}

}  // namespace karvo::robustness
