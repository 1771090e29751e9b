/*
 * Turns the controls' method choices and edit texts into enabled states and computation settings.
 * methodControlStates derives the states from the chosen method's traits, and
 * applyMethodControlStates copies them into the controls, where the series checks later consult
 * criterionEnabled. readmethod and forepar parse the texts into the ComputationState and stop
 * through error on bad input. readmethod relies on methodCode, obsCount and meanSpacing being set
 * already, so the series has to be read before it runs.
 */
#include "input/MethodSettings.h"

#include <array>
#include <cmath>
#include <string>

#include "core/CommandFrame.h"
#include "core/Lists.h"
#include "core/MethodList.h"
#include "core/NumberText.h"

namespace karvo {

namespace {

/// Two-sided standard normal quantiles of the confidence list ("none" first).
constexpr std::array<double, 6> confidenceQuantiles = {
    0, 0.6744897502, 1.1503493804, 1.644853627, 1.9599639846, 2.5758293036,
};

}  // namespace

// Depends on its arguments alone and changes neither. Each constant has a label and an optimize
// box that follow the method's trait, and an edit that is open only when the constant exists and
// is not being optimized.
MethodControlStates methodControlStates(const Controls& controls, std::uint8_t previousCode) {
    MethodControlStates s;
    // The sign is tested first, so a negative index never reaches the cast, where it would turn
    // into a huge number.
    const bool chosen =
        controls.method >= 0 && static_cast<std::size_t>(controls.method) < methodCodeOfItem.size();
    s.methodCode = chosen ? methodCodeOfItem[controls.method] : previousCode;
    const MethodTraits& method = traitsOfCode(s.methodCode);

    // Alpha has no trait to consult, so its edit depends on the optimize box alone.
    s.alfat = !controls.optalfa;
    s.LabGama = s.optgama = method.gamma;
    // With a method that has gamma and optgama ticked, the box stays enabled and the edit is
    // closed; unticking opens the edit.
    s.gamat = s.optgama && !controls.optgama;
    s.LabDamp = s.optdamp = method.damping;
    s.dampt = s.optdamp && !controls.optdamp;
    s.LabDelta = s.optdelta = method.delta;
    s.deltat = s.optdelta && !controls.optdelta;

    s.seasonality = method.seasons;
    s.HarmNum = method.seasons && controls.UseHarm;

    // A ticked box counts only while its constant exists for the method.
    s.LabCrit = controls.optalfa || (s.optgama && controls.optgama) || (s.optdamp && controls.optdamp) ||
                (s.optdelta && controls.optdelta);
    s.criterionColor = s.LabCrit ? 0x000000 : 0x808080;

    s.initcount = !controls.UseAll;
    return s;
}

// The box for alpha has no field in the states and is enabled for every method. The label, colour,
// seasonality and initcount states are not copied.
void applyMethodControlStates(Controls& controls, const MethodControlStates& states) {
    controls.alfatEnabled = states.alfat;
    controls.optalfaEnabled = true;
    controls.gamatEnabled = states.gamat;
    controls.optgamaEnabled = states.optgama;
    controls.damptEnabled = states.dampt;
    controls.optdampEnabled = states.optdamp;
    controls.deltatEnabled = states.deltat;
    controls.optdeltaEnabled = states.optdelta;
    controls.criterionEnabled = states.LabCrit;
}

// Code 0 is what the states are built from when no method item is chosen.
void prepareControls(Controls& controls) {
    applyMethodControlStates(controls, methodControlStates(controls, 0));
}

namespace {

/// Harmonics: 2H components of the period periodt.
void readHarmonics(ComputationState& state, const Controls& controls) {
    const int H = controls.HarmNum;
    require(H >= 1 && H <= 20);  // the spin box's range
    const std::size_t components = static_cast<std::size_t>(2 * H);
    // One element more than there are observations: observations count from 1 and index 0 holds
    // the state before the first.
    const std::size_t length = static_cast<std::size_t>(state.obsCount) + 1;
    state.seasonCount = 2 * H;
    state.harmPeriods.resize(components);
    state.harmValues.resize(components);
    state.harmShifts.resize(components);
    state.seasonStates.resize(components);
    for (auto& states : state.seasonStates) states.resize(length);
    state.seasonSquareSums.resize(components);

    auto period = parseEditReal(des(controls.periodt));
    if (!period) error(state, "Invalid period length");
    state.periodLength = *period;
    // Written as a negated comparison so that NaN is refused along with zero and negative periods.
    if (!(state.periodLength > 0)) error(state, "Period length must be a positive number");

    // The quotient may exceed every integer for a huge period: a fault, not a wrap.
    require(state.meanSpacing > 0);
    // Half the number of observations in one period, the most harmonics that spacing can resolve.
    // A period of 12 with spacing 1 gives 6, so H = 7 is refused with a message naming 6.
    const long double ratio = static_cast<long double>(state.periodLength) / state.meanSpacing / 2;
    const long double floored = std::floor(ratio);
    // Tested before the cast, since converting a floating value beyond the integer's range is
    // undefined.
    require(floored <= static_cast<long double>(INT32_MAX));
    const std::int32_t K = static_cast<std::int32_t>(floored);
    if (K < H) error(state, "At most " + formatInteger(K) + " full harmonics can be used");

    // Components come in pairs sharing one period, the second shifted by a quarter of it. With
    // period 12, j = 0 and 1 have period 12 and shifts 0 and 3; j = 2 and 3 have period 6 and
    // shifts 0 and 1.5.
    for (std::size_t j = 0; j < components; ++j) {
        state.harmPeriods[j] = state.periodLength / static_cast<double>(j / 2 + 1);
        state.harmShifts[j] = state.harmPeriods[j] / 4 * static_cast<double>(j % 2);
    }
}

/// Seasonal indices: a whole period of 2..99 components, starting at 0.
void readSeasonalIndices(ComputationState& state, const Controls& controls) {
    auto period = parseWholeNumber(controls.periodt);
    if (!period || *period < 2 || *period > 99)
        error(state, "Period length must be an integer number from [2, 99] when using seasonal indeces");
    state.seasonCount = *period;
    const std::size_t length = static_cast<std::size_t>(state.obsCount) + 1;
    // assign overwrites vectors left from an earlier run, so every index really starts at 0;
    // resize would keep their old contents.
    state.seasonStates.assign(static_cast<std::size_t>(*period), std::vector<double>(length, 0.0));
    state.seasonSquareSums.resize(static_cast<std::size_t>(*period));
}

}  // namespace

void readmethod(ComputationState& state, const Controls& controls) {
    const MethodTraits& method = traitsOfCode(state.methodCode);
    if (method.seasons) {
        if (controls.UseHarm)
            readHarmonics(state, controls);
        else
            readSeasonalIndices(state, controls);
    }

    if (controls.UseAll) {
        state.initCount = state.obsCount;
    } else {
        auto count = parseWholeNumber(controls.initcount);
        if (!count) error(state, "Invalid number of observations for inicialization");
        state.initCount = *count;
    }

    // The order of the checks decides the message: a count of 0 is told that some observations are
    // needed, before the method's own minimum is considered.
    const std::int32_t m = state.initCount;
    if (m > state.obsCount)
        error(state, "Can\xC2\xB4t use more observations for inicialization than available");
    if (m < 1) error(state, "Must use some observations for inicialization");
    if (m < method.leastInitCount)
        error(state, "Must use at least " + formatInteger(method.leastInitCount) +
                         " observations for inicialization");
}

// A horizon of 0 is accepted but a step of 0 is not. Both tests are negated comparisons, so NaN
// fails them.
void forepar(ComputationState& state, const Controls& controls) {
    auto horizon = parseEditReal(des(controls.horizt));
    if (!horizon) error(state, "Invalid value of forecasting horizon");
    state.horizon = *horizon;
    if (!(state.horizon >= 0)) error(state, "Forecasting horizon must be a nonnegative number");

    auto step = parseEditReal(des(controls.stept));
    if (!step) error(state, "Incorect value of forecasting step");
    state.forecastStep = *step;
    if (!(state.forecastStep > 0)) error(state, "Forecasting step must be a positive number");

    // "none" (and no choice) keeps the quantile of the last run with a confidence.
    if (controls.percents >= 1 && controls.percents <= 5)
        state.intervalQuantile = confidenceQuantiles[static_cast<std::size_t>(controls.percents)];
}

}  // namespace karvo
