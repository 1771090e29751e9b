#pragma once
// What the fuzz programs share: the way a defect ends the run, the check for
// non-finite numbers in a report, and edit-box texts drawn from the input.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "report/ReportDocument.h"

namespace karvo::fuzz {

/// A defect: libFuzzer keeps the input as a crash artifact.
[[noreturn]] inline void defect(std::string_view what, std::string_view detail = {}) {
    std::fprintf(stderr, "\n*** KARVO DEFECT: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

inline bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/// The first line of the text that shows a non-finite number ("NAN", "INF",
/// "-INF" as a word of its own), or nothing.
inline std::string nonFiniteLine(const std::string& text) {
    for (std::string_view word : {"NAN", "INF"}) {
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
            bool before = at == 0 || !isLetter(text[at - 1]);
            bool after = at + word.size() >= text.size() || !isLetter(text[at + word.size()]);
            if (!before || !after) continue;
            std::size_t start = text.rfind('\n', at);
            start = start == std::string::npos ? 0 : start + 1;
            std::size_t end = text.find('\n', at);
            return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        }
    }
    return {};
}

/// Ends the run when the report shows a non-finite number.
inline void requireFiniteReport(const ReportDocument& document, std::string_view where) {
    std::string text = toPlainText(document);
    std::string line = nonFiniteLine(text);
    if (!line.empty())
        defect(std::string("non-finite number in the report ") + std::string(where), line);
}

/// Texts a user might leave in a real-number edit box: ordinary values of
/// both separators, the ends of (0, 1), signs, blanks, junk and the extremes
/// of a double.
inline constexpr std::array<const char*, 40> realTexts = {
    "0,2",   "0.2",    "0",        "1",      "0,5", "0.999999", "1e-9", "0,000001", "-0,1", "1,5",
    "2",     "10",     "12",       "7",      "4",   "24",       "100",  "0,9",      "0.1",  "1E-300",
    "1e308", "-1e308", "4,9e-324", "1e-320", "",    " ",        "abc",  "1.5.5",    "1,,5", "+0,3",
    " 0,3 ", "nan",    "inf",      "1e",     ".",   ",",        "-0",   "3,7",      "1000", "0.05",
};

/// An edit-box text: mostly a choice from realTexts, sometimes raw bytes.
inline std::string editText(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) return in.ConsumeRandomLengthString(12);
    return realTexts[in.ConsumeIntegralInRange<std::size_t>(0, realTexts.size() - 1)];
}

}  // namespace karvo::fuzz
