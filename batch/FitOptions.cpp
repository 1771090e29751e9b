// Options that name the method and its settings in words a person types.
// Each becomes SECTION.KEY=VALUE assignments of the settings file, queued
// with the --set ones in command-line order, so a later option wins.

#include <array>
#include <string_view>

#include <CLI/CLI.hpp>

#include "batch/OptionGroup.h"
#include "core/Lists.h"
#include "core/NumberText.h"

namespace karvo::batch {

namespace {

// The section names end with the dot, so set only has to join the parts: "alpha_value" and "0.3"
// give "method_specification.alpha_value=0.3".
constexpr const char* method = "method_specification.";
constexpr const char* forecasts = "forecasts_parameters.";

// The names of each list are the core's keys (Lists.h), in the order of the
// program's list, so the report's text of a name is the list item at its
// index.
template <std::size_t N>
using Names = std::array<std::string_view, N>;

/// A smoothing constant: its name on the command line and its two keys.
struct Constant {
    // Lower case and without the dashes, because sameName folds only the text the user typed.
    std::string_view typed;
    const char* valueKey;
    // Set to 1 when --optimise lists the constant, and to 0 when it does not or when the constant
    // is fixed by its own option.
    const char* optimiseKey;
    const char* reportName;
};

// Each entry yields an option of its own and a word that --optimise accepts. The help and the
// error text of --optimise spell the four names out, so a new entry has to be added there too.
constexpr std::array<Constant, 4> constants = {{
    {"alpha", "alpha_value", "optim_alpha", "Alpha smoothing constant"},
    {"gamma", "gamma_value", "optim_gamma", "Gamma smoothing constant"},
    {"damping", "damp_value", "optim_damp", "Damping constant"},
    {"delta", "delta_value", "optim_delta", "Delta smoothing constant"},
}};

// Ignores case for ASCII letters in a only; b must already be lower case. "Alpha" against "alpha"
// matches, but with the arguments swapped it would not.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (x != b[i]) return false;
    }
    return true;
}

template <std::size_t N>
std::string namesList(const Names<N>& names) {
    std::string list;
    for (std::string_view name : names) list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

// The position in the list is the number stored in the settings, so the third name gives 2 and
// reordering a list changes what a name selects. An unknown name throws, with all valid names in
// the message.
template <std::size_t N>
int indexOf(const Names<N>& names, const std::string& typed, const char* option) {
    for (std::size_t index = 0; index < N; ++index)
        if (sameName(typed, names[index])) return static_cast<int>(index);
    throw UsageProblem(std::string(option) + ": no such name \"" + typed + "\"; the names are " +
                       namesList(names));
}

// Passes text that reads as a number with either decimal mark, so "0.3" and "0,3" are both
// accepted. It checks neither range nor sign, and the callers queue the text as it was typed.
void wantNumber(const std::string& text, const std::string& option) {
    if (!parseReal(text, '.') && !parseReal(text, ','))
        throw UsageProblem(option + " wants a number, not \"" + text + "\"");
}

/// Adds an option with a value whose callback queues assignments.
template <typename Queue>
CLI::Option* addQueued(CLI::App& parser, const std::string& title, const std::string& name,
                       const char* valueName, const std::string& help, Queue queue) {
    // With inOrder the callback runs at each occurrence, so a repeated option queues one
    // assignment after another and the later one takes effect.
    return inOrder(parser.add_option_function<std::string>(name, queue, help))
        ->type_name(valueName)
        ->group(title);
}

}  // namespace

// Registers callbacks that check a value and then queue assignments; no setting is changed here.
// Each callback does its checks before its first set, so a refused value leaves nothing half
// queued.
void addFitOptions(CLI::App& parser, const std::string& title, BatchOptions& options) {
    auto& overrides = options.overrides;
    // The callbacks run after this function has returned. They hold copies of set, and its
    // reference leads to options.overrides itself rather than to a local, so it remains valid as
    // long as options does.
    auto set = [&overrides](const char* section, std::string_view key, const std::string& value) {
        overrides.push_back(std::string(section) + std::string(key) + "=" + value);
    };
    addQueued(parser, title, "--method", "NAME", "the method (method_specification.method); NAME below",
              [set](const std::string& typed) {
                  set(method, "method", formatInteger(indexOf(methodKeys, typed, "--method")));
              });
    addQueued(
        parser, title, "--criterion", "NAME",
        "the criterion the optimised constants minimise\n(method_specification.criterion); NAME below",
        [set](const std::string& typed) {
            set(method, "criterion", formatInteger(indexOf(criterionKeys, typed, "--criterion")));
        });
    addQueued(parser, title, "--transform", "NAME",
              "the transformation (method_specification.transformation);\nNAME below",
              [set](const std::string& typed) {
                  set(method, "transformation",
                      formatInteger(indexOf(transformationKeys, typed, "--transform")));
              });
    addQueued(parser, title, "--optimise,--optimize", "LIST",
              "the constants chosen optimally: a comma list of alpha, gamma,\n"
              "damping, delta, or \"none\" (optim_alpha=1 ... for those listed,\n"
              "0 for the others)",
              [set](const std::string& list) {
                  std::array<bool, constants.size()> chosen{};
                  // "none" counts only as the whole value; in "alpha,none" it is refused as an
                  // unknown constant.
                  if (!sameName(list, "none")) {
                      std::size_t start = 0;
                      // With "alpha,delta", 11 characters long, the first round takes "alpha" and
                      // moves start to 6, the second takes "delta" and moves it to 12, which ends
                      // the loop. Because start may equal the length, a trailing comma or an empty
                      // value yields an empty name, which is refused.
                      while (start <= list.size()) {
                          // find returns npos after the last comma, and min turns that into the
                          // end of the text.
                          const std::size_t comma = std::min(list.find(',', start), list.size());
                          const std::string typed = list.substr(start, comma - start);
                          std::size_t k = 0;
                          while (k < constants.size() && !sameName(typed, constants[k].typed)) ++k;
                          if (k == constants.size())
                              throw UsageProblem(
                                  "--optimise: no such constant \"" + typed +
                                  "\"; the constants are alpha, gamma, damping, delta (or none)");
                          chosen[k] = true;
                          start = comma + 1;
                      }
                  }
                  // All four switches are written, not just the chosen ones, so the last
                  // --optimise decides alone: after "--optimise alpha --optimise gamma" only gamma
                  // is optimised.
                  for (std::size_t k = 0; k < constants.size(); ++k)
                      set(method, constants[k].optimiseKey, chosen[k] ? "1" : "0");
              });
    // Fixing a constant takes two assignments: "--alpha 0.3" queues alpha_value=0.3 and then
    // optim_alpha=0. Without the second, an optim_alpha=1 from the settings file would stay in
    // force.
    for (const Constant& constant : constants) {
        const std::string option = "--" + std::string(constant.typed);
        // The callback copies option and constant, since option is gone after this round of the
        // loop, long before the command line is parsed.
        addQueued(parser, title, option, "X",
                  std::string(constant.reportName) + " fixed at X (" + constant.valueKey + "=X,\n" +
                      constant.optimiseKey + "=0)",
                  [set, option, constant](const std::string& value) {
                      wantNumber(value, option);
                      set(method, constant.valueKey, value);
                      set(method, constant.optimiseKey, "0");
                  });
    }
    addQueued(parser, title, "--period", "P", "the period length (method_specification.period_length)",
              [set](const std::string& value) {
                  wantNumber(value, "--period");
                  set(method, "period_length", value);
              });
    addQueued(parser, title, "--harmonics", "K",
              "K full harmonics, 1 to 20 (use_harmonics=1, num_harmonics=K);\n"
              "0: seasonal indices (use_harmonics=0)",
              [set](const std::string& value) {
                  // The result is empty for text that is not a whole number, so it is tested
                  // before the range.
                  const auto count = parseWholeNumber(value);
                  if (!count || *count < 0 || *count > 20)
                      throw UsageProblem("--harmonics wants a whole number from 0 to 20, not \"" +
                                         value + "\"");
                  set(method, "use_harmonics", *count ? "1" : "0");
                  // "--harmonics 3" queues use_harmonics=1 and num_harmonics=3, while 0 only
                  // switches harmonics off and leaves the stored number as it was.
                  if (*count) set(method, "num_harmonics", formatInteger(*count));
              });
    // The inner callback copies its pointers, which is enough because the callers pass string
    // literals, and those last as long as the program.
    auto flag = [&](const char* name, const char* help, const char* key, const char* value) {
        inOrder(parser.add_flag_callback(
                    name, [set, key, value] { set(method, key, value); }, help))
            ->group(title);
    };
    // This flag and --additive write the same key, so when both are given the later one decides.
    flag("--multiplicative", "multiplicative seasonality (use_multipl_seasonality=1)",
         "use_multipl_seasonality", "1");
    flag("--additive", "additive seasonality (use_multipl_seasonality=0)", "use_multipl_seasonality",
         "0");
    addQueued(parser, title, "--horizon", "H", "the forecasting horizon (forecasts_parameters.horizon)",
              [set](const std::string& value) {
                  wantNumber(value, "--horizon");
                  set(forecasts, "horizon", value);
              });
    addQueued(parser, title, "--step", "S", "the forecasting step (forecasts_parameters.step)",
              [set](const std::string& value) {
                  wantNumber(value, "--step");
                  set(forecasts, "step", value);
              });
    flag("--skip-failed-trials",
         "a trial of the search that fails counts as worse than any\n"
         "other instead of stopping the computation\n"
         "(method_specification.skip_failed_trials=1)",
         "skip_failed_trials", "1");
}

namespace {

// Pairs each typed name with the report's text at the same index. The assertion stops the build
// when the two lists differ in length, but it cannot notice a different order.
template <std::size_t N, std::size_t M>
std::string namesTable(const char* heading, const Names<N>& names,
                       const std::array<std::string_view, M>& items) {
    static_assert(N == M);
    std::string text = std::string(heading) + "\n";
    for (std::size_t index = 0; index < N; ++index) {
        std::string line = "  " + std::string(names[index]);
        // Pads the name to the column where the help texts start. resize would also cut a longer
        // line, so a name may have at most 20 characters if a space is to remain after it.
        line.resize(23, ' ');
        text += line + std::string(items[index]) + "\n";
    }
    return text;
}

}  // namespace

// Reads the same key lists that indexOf searches, so the names shown in the help are the ones the
// options accept.
std::string fitNamesText() {
    return namesTable("Names of --method, and what the report calls them:", methodKeys, methodItems) +
           "\n" + namesTable("Names of --criterion:", criterionKeys, criterionItems) + "\n" +
           namesTable("Names of --transform:", transformationKeys, transformationItems);
}

}  // namespace karvo::batch
