#pragma once
// The options of karvo-batch come in groups, each a heading of --help. A
// group registers its options on the parser and may check them once all
// arguments are read; the list of groups is in BatchOptions.cpp.

#include <stdexcept>
#include <string>

#include <CLI/App.hpp>

#include "batch/BatchOptions.h"

namespace karvo::batch {

struct OptionGroup {
    const char* title;
    /// Adds the group's options to `parser` under `title`; their callbacks
    /// fill `options` (and may throw UsageProblem).
    void (*add)(CLI::App& parser, const std::string& title, BatchOptions& options);
    /// After parsing: empty when the options of the group fit together, else
    /// the usage problem. May be null.
    std::string (*check)(const BatchOptions& options);
};

/// A value an option cannot take; its text is the whole message.
struct UsageProblem : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Marks an option whose callback must see each of its values in command-line
/// order, between the values of the other options (settings keys).
CLI::Option* inOrder(CLI::Option* option);

// The groups (one file each where they grow).
void addInputOptions(CLI::App& parser, const std::string& title, BatchOptions& options);
std::string checkInputOptions(const BatchOptions& options);
void addFitOptions(CLI::App& parser, const std::string& title, BatchOptions& options);
void addSettingsOptions(CLI::App& parser, const std::string& title, BatchOptions& options);
void addReportOptions(CLI::App& parser, const std::string& title, BatchOptions& options);
void addManySeriesOptions(CLI::App& parser, const std::string& title, BatchOptions& options);
std::string checkManySeriesOptions(const BatchOptions& options);
void addTableOptions(CLI::App& parser, const std::string& title, BatchOptions& options);
std::string checkTableOptions(const BatchOptions& options);
void addCompareOptions(CLI::App& parser, const std::string& title, BatchOptions& options);
std::string checkCompareOptions(const BatchOptions& options);
void addProgramOptions(CLI::App& parser, const std::string& title, BatchOptions& options);

/// The names the fit options take, for the end of --help.
std::string fitNamesText();

}  // namespace karvo::batch
