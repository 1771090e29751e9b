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

constexpr const char* method = "method_specification.";
constexpr const char* forecasts = "forecasts_parameters.";

/// A typed name and the list index it stands for.
struct Name {
    std::string_view typed;
    int index;
};

// Each list of names in the order of the program's list, so the report's
// text of a name is the list item at its index.
constexpr std::array<Name, 9> methodNames = {{{"ses", 0},
                                              {"arima", 1},
                                              {"double", 2},
                                              {"dls-linear", 3},
                                              {"holt", 4},
                                              {"modified-holt", 5},
                                              {"holt-winters", 6},
                                              {"triple", 7},
                                              {"dls-quadratic", 8}}};
constexpr std::array<Name, 4> criterionNames = {{{"mse", 0}, {"mae", 1}, {"mape", 2}, {"likelihood", 3}}};
constexpr std::array<Name, 5> transformNames = {
    {{"none", 0}, {"log", 1}, {"sqrt", 2}, {"logistic", 3}, {"gompertz", 4}}};

/// A smoothing constant: its name on the command line and its two keys.
struct Constant {
    std::string_view typed;
    const char* valueKey;
    const char* optimiseKey;
    const char* reportName;
};

constexpr std::array<Constant, 4> constants = {{
    {"alpha", "alpha_value", "optim_alpha", "Alpha smoothing constant"},
    {"gamma", "gamma_value", "optim_gamma", "Gamma smoothing constant"},
    {"damping", "damp_value", "optim_damp", "Damping constant"},
    {"delta", "delta_value", "optim_delta", "Delta smoothing constant"},
}};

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
std::string namesList(const std::array<Name, N>& names) {
    std::string list;
    for (const Name& name : names) list += (list.empty() ? "" : ", ") + std::string(name.typed);
    return list;
}

template <std::size_t N>
int indexOf(const std::array<Name, N>& names, const std::string& typed, const char* option) {
    for (const Name& name : names)
        if (sameName(typed, name.typed)) return name.index;
    throw UsageProblem(std::string(option) + ": no such name \"" + typed + "\"; the names are " + namesList(names));
}

void wantNumber(const std::string& text, const std::string& option) {
    if (!parseReal(text, '.') && !parseReal(text, ','))
        throw UsageProblem(option + " wants a number, not \"" + text + "\"");
}

/// Adds an option with a value whose callback queues assignments.
template <typename Queue>
CLI::Option* addQueued(CLI::App& parser, const std::string& title, const std::string& name, const char* valueName,
                       const std::string& help, Queue queue) {
    return inOrder(parser.add_option_function<std::string>(name, queue, help))->type_name(valueName)->group(title);
}

}  // namespace

void addFitOptions(CLI::App& parser, const std::string& title, BatchOptions& options) {
    auto& overrides = options.overrides;
    auto set = [&overrides](const char* section, std::string_view key, const std::string& value) {
        overrides.push_back(std::string(section) + std::string(key) + "=" + value);
    };
    addQueued(parser, title, "--method", "NAME", "the method (method_specification.method); NAME below",
              [set](const std::string& typed) {
                  set(method, "method", formatInteger(indexOf(methodNames, typed, "--method")));
              });
    addQueued(parser, title, "--criterion", "NAME",
              "the criterion the optimised constants minimise\n(method_specification.criterion); NAME below",
              [set](const std::string& typed) {
                  set(method, "criterion", formatInteger(indexOf(criterionNames, typed, "--criterion")));
              });
    addQueued(parser, title, "--transform", "NAME",
              "the transformation (method_specification.transformation);\nNAME below",
              [set](const std::string& typed) {
                  set(method, "transformation", formatInteger(indexOf(transformNames, typed, "--transform")));
              });
    addQueued(parser, title, "--optimise,--optimize", "LIST",
              "the constants chosen optimally: a comma list of alpha, gamma,\n"
              "damping, delta, or \"none\" (optim_alpha=1 ... for those listed,\n"
              "0 for the others)",
              [set](const std::string& list) {
                  std::array<bool, constants.size()> chosen{};
                  if (!sameName(list, "none")) {
                      std::size_t start = 0;
                      while (start <= list.size()) {
                          const std::size_t comma = std::min(list.find(',', start), list.size());
                          const std::string typed = list.substr(start, comma - start);
                          std::size_t k = 0;
                          while (k < constants.size() && !sameName(typed, constants[k].typed)) ++k;
                          if (k == constants.size())
                              throw UsageProblem("--optimise: no such constant \"" + typed +
                                                 "\"; the constants are alpha, gamma, damping, delta (or none)");
                          chosen[k] = true;
                          start = comma + 1;
                      }
                  }
                  for (std::size_t k = 0; k < constants.size(); ++k)
                      set(method, constants[k].optimiseKey, chosen[k] ? "1" : "0");
              });
    for (const Constant& constant : constants) {
        const std::string option = "--" + std::string(constant.typed);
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
                  const auto count = parseWholeNumber(value);
                  if (!count || *count < 0 || *count > 20)
                      throw UsageProblem("--harmonics wants a whole number from 0 to 20, not \"" + value + "\"");
                  set(method, "use_harmonics", *count ? "1" : "0");
                  if (*count) set(method, "num_harmonics", formatInteger(*count));
              });
    auto flag = [&](const char* name, const char* help, const char* key, const char* value) {
        inOrder(parser.add_flag_callback(name, [set, key, value] { set(method, key, value); }, help))
            ->group(title);
    };
    flag("--multiplicative", "multiplicative seasonality (use_multipl_seasonality=1)", "use_multipl_seasonality",
         "1");
    flag("--additive", "additive seasonality (use_multipl_seasonality=0)", "use_multipl_seasonality", "0");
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

template <std::size_t N, std::size_t M>
std::string namesTable(const char* heading, const std::array<Name, N>& names,
                       const std::array<std::string_view, M>& items) {
    std::string text = std::string(heading) + "\n";
    for (const Name& name : names) {
        std::string line = "  " + std::string(name.typed);
        line.resize(23, ' ');
        text += line + std::string(items[static_cast<std::size_t>(name.index)]) + "\n";
    }
    return text;
}

}  // namespace

std::string fitNamesText() {
    return namesTable("Names of --method, and what the report calls them:", methodNames, methodItems) + "\n" +
           namesTable("Names of --criterion:", criterionNames, criterionItems) + "\n" +
           namesTable("Names of --transform:", transformNames, transformationItems);
}

}  // namespace karvo::batch
