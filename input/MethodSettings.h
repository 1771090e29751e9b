#pragma once
// The method and its settings: enabled states of the data page, readmethod, forepar.

#include <cstdint>

#include "core/ComputationState.h"
#include "core/Controls.h"

namespace karvo {

/// Enabled states of the data page's method controls (MetOptChange,
/// UseAllClick, UseHarmClick as one pure function).
struct MethodControlStates {
    std::uint8_t methodCode = 0;
    bool alfat = true;
    bool LabGama = false, optgama = false, gamat = false;
    bool LabDamp = false, optdamp = false, dampt = false;
    bool LabDelta = false, optdelta = false, deltat = false;
    bool seasonality = false;  // periodt, SeasLab, PerLab, UseHarm, UseInd, UseAdit, UseMult
    bool HarmNum = false;
    bool LabCrit = false;                     // criterion list takes the same state
    std::uint32_t criterionColor = 0x808080;  // 0 when enabled
    bool initcount = true;
};

/// `previousCode` is kept when no method item is chosen. HarmNum is enabled
/// for the Holt-Winters method with harmonics selected (the state the window
/// shows once MetOptChange and UseHarmClick have both run).
MethodControlStates methodControlStates(const Controls& controls, std::uint8_t previousCode);

/// Copies the enabled states into the controls (what the widgets would show):
/// the four edits, the four "optimize" boxes and the criterion list.
void applyMethodControlStates(Controls& controls, const MethodControlStates& states);

/// The controls as the window holds them when a command starts: the enabled
/// states that MetOptChange gives the widgets for the chosen method.
void prepareControls(Controls& controls);

/// Seasonality and initialisation settings. Needs obsCount and meanSpacing.
void readmethod(ComputationState& state, const Controls& controls);

/// Forecast horizon, step and interval quantile.
void forepar(ComputationState& state, const Controls& controls);

}  // namespace karvo
