/*
 * Turns the argument list into a BatchOptions value or into one message that names a usage error.
 * parseArguments answers help and version requests first, then builds a CLI::App from the group
 * table; the option callbacks write straight into the BatchOptions, so that object has to stay
 * alive while the parser is used. After parsing, leftover words that look like options are
 * refused, and then the group checks run in table order until one returns a message. helpText
 * builds the same parser over an empty BatchOptions, so the help and the parsing share one set of
 * options.
 */
#include "batch/BatchOptions.h"

#include <algorithm>
#include <array>
#include <sstream>

#include <CLI/CLI.hpp>

#include "batch/InputFiles.h"
#include "batch/OptionGroup.h"
#include "core/Version.h"

namespace karvo::batch {

const char* const usageLine =
    "usage: karvo-batch [--settings FILE] [--set SECTION.KEY=VALUE]... [METHOD OPTIONS]\n"
    "                   [--report FILE] [--plot FILE [--plot-size WxH] [--jpeg-quality Q]]\n"
    "                   [--timing] DATA_FILE|-\n"
    "       karvo-batch [--settings FILE] [--set SECTION.KEY=VALUE]... [METHOD OPTIONS]\n"
    "                   --report-dir DIR [--rtf] [--jobs N] [--timing] DATA_FILE...\n"
    "       karvo-batch [--settings FILE] [--set SECTION.KEY=VALUE]... [METHOD OPTIONS]\n"
    "                   --table FILE|- [TABLE OPTIONS] [--output FILE|-] [--report-dir DIR]\n"
    "       karvo-batch [--settings FILE] [--set SECTION.KEY=VALUE]... [METHOD OPTIONS]\n"
    "                   --compare|--select aicc|bic|backtest\n"
    "                   [--backtest HORIZON[,WINDOWS[,STEP]] [--no-refit]] DATA_FILE|-\n";

namespace {

// Every option group, in the order --help shows them. A new group is one line
// here and its add (and check) function.
const std::array<OptionGroup, 8> optionGroups = {{
    {"Input", addInputOptions, checkInputOptions},
    {"Method (each option sets keys of the settings file, after it is read)", addFitOptions, nullptr},
    {"Settings", addSettingsOptions, nullptr},
    {"Report and plot", addReportOptions, nullptr},
    {"Choosing a method", addCompareOptions, checkCompareOptions},
    {"Several series", addManySeriesOptions, checkManySeriesOptions},
    {"Tables", addTableOptions, checkTableOptions},
    {"Program", addProgramOptions, nullptr},
}};

const char* const description =
    "karvo-batch runs \"Run Computation\" of KARVO on one series and writes its report.\n";

std::string footer() {
    return fitNamesText() +
           "\n"
           "Data and settings files larger than " +
           inputLimitText() +
           " are refused.\n"
           "\n"
           "Exit status: 0 success; 1 the computation stopped (its message goes to standard\n"
           "error) or a file could not be read or written; 2 a usage error. With --report-dir\n"
           "every failing file is named on standard error, the others still get their reports,\n"
           "and the status is 1 when any file failed.";
}

/// The help layout: the description, each group under its heading (a
/// positional in the group it belongs to) in the columns of old, the footer.
class HelpFormat : public CLI::Formatter {
public:
    // fitNamesText pads its names to the same 23 columns and is printed below these options, so
    // the two widths have to change together.
    HelpFormat() { column_width(23); }
    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
        std::string text = app->get_description();
        // CLI11 lists groups in the order in which they first received an option, so the headings
        // follow the optionGroups table.
        for (const std::string& group : app->get_groups()) {
            text += "\n" + group + ":\n";
            for (const CLI::Option* option :
                 app->get_options([&](const CLI::Option* o) { return o->get_group() == group; }))
                text += make_option(option, option->get_positional());
        }
        return text + "\n" + app->get_footer() + "\n";
    }
    std::string make_option_name(const CLI::Option* option, bool positional) const override {
        return positional ? option->get_name(true) : CLI::Formatter::make_option_name(option, false);
    }
    // Replaces the CLI11 text, which would also append notes such as defaults and required marks
    // to the type name.
    std::string make_option_opts(const CLI::Option* option) const override {
        return option->get_type_name().empty() || option->get_positional()
                   ? std::string{}
                   : " " + option->get_type_name();
    }
};

// Counts the single-character insertions, deletions and replacements that turn a into b, keeping
// one row of the usual table. After round i, row[j] is the distance from the first i characters of
// a to the first j of b. From "--alfa" to "--alpha" it gives 2: f becomes p, and h is inserted.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous round's value for j - 1, which row[j - 1] no longer holds once it has
        // been overwritten.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Compares just the part before '=', so "--methd=x" is looked up as "--methd". The strict
// comparison keeps the earlier option on a tie and leaves best empty when nothing is closer than
// three edits.
std::string unknownOption(const CLI::App& parser, const std::string& given) {
    const std::string name = given.substr(0, given.find('='));
    std::string best;
    std::size_t bestDistance = 3;  // further than two edits is no longer a typing slip
    for (const CLI::Option* option : parser.get_options())
        for (const std::string& known : option->get_lnames()) {
            const std::size_t distance = editDistance(name, "--" + known);
            if (distance < bestDistance) bestDistance = distance, best = "--" + known;
        }
    return "unknown option " + name + (best.empty() ? "" : " (did you mean " + best + "?)");
}

void describe(CLI::App& parser, BatchOptions& options) {
    parser.formatter(std::make_shared<HelpFormat>());
    parser.set_help_flag();  // --help is seen before parsing, see parseArguments
    parser.allow_extras();   // unknown options are named by us, with a suggestion
    // CLI11 copies these defaults into an option when it is created, so this has to come before
    // the groups add theirs.
    parser.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    for (const OptionGroup& group : optionGroups) group.add(parser, group.title, options);
    parser.footer(footer());
}

// Looks for whole words up to "--", after which everything is data. The value of another option
// counts as well: in "--report --help" the second word is a help request.
bool asked(const std::vector<std::string>& arguments, std::initializer_list<const char*> names) {
    for (const std::string& a : arguments) {
        if (a == "--") return false;
        for (const char* name : names)
            if (a == name) return true;
    }
    return false;
}

}  // namespace

// Runs the callback as soon as the option is read; otherwise CLI11 runs callbacks after the whole
// line, in the order the options were added. The overrides list needs the typed order: in "--alpha
// 0.2 --optimise alpha" the assignments of --optimise have to be queued last.
CLI::Option* inOrder(CLI::Option* option) { return option->trigger_on_parse(); }

std::optional<BatchOptions> parseArguments(const std::vector<std::string>& arguments,
                                           std::string& problem) {
    BatchOptions options;
    // Answered before any parsing, so help still appears when the rest of the line has errors, and
    // it wins over --version.
    if (asked(arguments, {"--help", "-h"})) {
        options.help = true;
        return options;
    }
    if (asked(arguments, {"--version"})) {
        options.version = true;
        return options;
    }
    CLI::App parser(description, "karvo-batch");
    describe(parser, options);
    try {
        // The vector form of CLI11's parse takes its arguments from the back, so they are handed
        // over in reverse.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        parser.parse(reversed);
    } catch (const UsageProblem& e) {
        problem = e.what();
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        problem = e.what();
        return std::nullopt;
    }
    // A lone "-" stands for standard input and "--" ends the options, so neither is reported as
    // unknown.
    for (const std::string& extra : parser.remaining())
        if (extra.size() > 1 && extra[0] == '-' && extra != "--") {
            problem = unknownOption(parser, extra);
            return std::nullopt;
        }
    // The checks compare options with each other, so they wait until the whole line has been read.
    // An empty string means that the group has no objection.
    for (const OptionGroup& group : optionGroups)
        if (group.check) {
            problem = group.check(options);
            if (!problem.empty()) return std::nullopt;
        }
    return options;
}

std::string helpText() {
    BatchOptions unused;
    CLI::App parser(description, "karvo-batch");
    describe(parser, unused);
    return parser.help();
}

std::string versionText() { return std::string("karvo-batch ") + programVersion + "\n"; }

}  // namespace karvo::batch
