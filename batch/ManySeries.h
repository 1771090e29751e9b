#pragma once
// Several series in one call: every data file is run on its own, in
// parallel, and gets its own report in the report folder. Also the pieces
// the one-series path shares with it.

#include <chrono>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "batch/BatchOptions.h"
#include "batch/InputFiles.h"
#include "core/Controls.h"
#include "core/Settings.h"
#include "pipeline/Computation.h"

namespace karvo::batch {

/// Collects what the window would show in message boxes.
struct BatchHost : PipelineHost {
    std::vector<std::string> messages;
    std::string stopMessage;
    void showPlainMessage(const std::string& text) override { messages.push_back(text); }
    void showStopMessage(const std::string& text) override { stopMessage = text; }
};

bool endsWith(const std::string& text, std::string_view suffix);

/// The whole file (see InputFiles.h); false with a reason naming it.
bool readSeriesFile(const std::string& path, SeriesText& text, std::string& reason);

/// Controls as the window would hold them after start: settings applied and
/// the method controls' enabled states set.
Controls controlsFrom(const Settings& settings);

/// Seconds with six decimals, for --timing.
std::string secondsText(std::chrono::steady_clock::duration elapsed);

/// The report file of each data file: DIR/NAME.txt or DIR/NAME.rtf, NAME the
/// data file's name without its extension. Empty with `problem` set when two
/// data files would write the same report.
std::vector<std::string> reportFiles(const std::string& dir, const std::vector<std::string>& dataFiles,
                                     bool rtf, std::string& problem);

/// Runs every data file of `options` (which has a report folder) with
/// `controls`, writes the reports and names every failing file on `err` as
/// soon as it fails. A report that would replace one of `inputs` stops the
/// run before anything is written. `separator` is the decimal separator each
/// command starts with. Returns the exit status.
int runManySeries(const BatchOptions& options, const Controls& controls, char separator,
                  const std::vector<std::string>& inputs, std::ostream& err);

}  // namespace karvo::batch
