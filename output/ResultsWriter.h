#pragma once
// The results of many series as tables: CSV (one file per table:
// NAME.forecasts.csv, NAME.fitted.csv, NAME.params.csv, or a single
// forecasts file) or one JSON document with the tables as arrays of objects.
// Rows are written series by series into scratch files while the series are
// computed and put in place at the end, so memory does not grow with the
// number of series.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "output/ResultsData.h"
#include "table/LongTable.h"

namespace karvo::output {

enum class Format { csv, json };

/// The series the results belong to and how its times are written.
struct SeriesLabel {
    std::string id;
    std::optional<table::DateAxis> axis;  // times were dates
    std::int64_t missing = 0;             // observations left out
};

struct WriterOptions {
    Format format = Format::csv;
    std::vector<double> levels;  // the lo-L / hi-L columns, in this order
    bool fitted = false;         // the fitted table
    bool forecastsOnly = false;  // CSV: only the forecasts, in the one file named
};

class ResultsWriter {
public:
    explicit ResultsWriter(WriterOptions options);
    ~ResultsWriter();
    ResultsWriter(const ResultsWriter&) = delete;
    ResultsWriter& operator=(const ResultsWriter&) = delete;

    /// False when the scratch files cannot be made (reason set).
    bool ready(std::string& reason) const;

    /// Appends the rows of one series (callers serialise the calls).
    void add(const SeriesLabel& label, const SeriesResults& results);

    /// The files finish(path) writes.
    std::vector<std::string> files(const std::string& path) const;

    /// Writes the tables to their files (each replaced whole, or not at all).
    bool finish(const std::string& path, std::string& reason);
    /// Writes the forecasts table (CSV) or the document (JSON) to a stream.
    bool finish(std::ostream& out, std::string& reason);

private:
    struct Table;
    void produceDocument(const std::function<void(std::string_view)>& write) const;
    WriterOptions options_;
    std::vector<std::unique_ptr<Table>> tables_;  // forecasts, fitted, params
    std::int64_t series_ = 0;
};

}  // namespace karvo::output
