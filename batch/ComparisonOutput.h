#pragma once
// The comparison of methods as data: CSV (one row per method) or a JSON
// document with the rows and each backtest by lead time.

#include <string>

#include "output/ResultsWriter.h"
#include "pipeline/CompareMethods.h"

namespace karvo::batch {

std::string comparisonData(const Comparison& comparison, output::Format format);

}  // namespace karvo::batch
