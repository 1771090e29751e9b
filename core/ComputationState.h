#pragma once
// The one record every computing command reads and writes. Field names are the
// program's own; series-indexed arrays hold n + 1 elements (observation i at
// index i), arrays a method does not use have length 0.

#include <cstdint>
#include <string>
#include <vector>

#include "core/EngineStates.h"

namespace karvo {

struct CommandWatch;

enum class Editor { data, results };

/// The engine's states (EngineStates) come first; run writes only them.
struct ComputationState : EngineStates {
    // Command bookkeeping.
    std::string errorText;
    double startTime = 0;  // days since the epoch, fraction = time of day
    bool resultsValid = false;
    std::int32_t runCount = 0;
    Editor activeEditor = Editor::data;
    std::uint8_t resultDigits = 6;
    std::string programDir;
    /// Set while a front end runs the command on another thread: progress
    /// goes there and a stop asked for there ends the command.
    CommandWatch* watch = nullptr;

    // Series (readdata).
    std::int32_t obsCount = 0;
    std::vector<double> times;        // [0] = t[1] - meanSpacing
    std::vector<double> values;       // [0] = 0
    std::vector<double> transValues;  // Transform(values[i])
    bool allPositive = false;
    double valueMean = 0;
    double valueVariance = 0;  // divisor n
    double meanIncrement = 0;
    double incrementVariance = 0;  // divisor n - 1
    double meanSpacing = 0;

    // The chosen method and its settings (MetOptChange, readmethod, forepar).
    std::uint8_t methodCode = 0;
    std::int32_t initCount = 0;
    std::int32_t seasonCount = 0;
    double periodLength = 0;
    std::vector<double> harmPeriods;
    std::vector<double> harmShifts;
    double horizon = 0;
    double forecastStep = 0;
    double intervalQuantile = 0;

    // Smoothing constants and their search.
    double alpha = 0;
    double gamma = 0;
    double delta = 0;  // delta of code 4, damping constant of codes 0, 2, 3
    bool optimizeAlpha = false;
    bool optimizeGamma = false;
    bool optimizeDelta = false;
    double alphaSlope = 0, alphaOffset = 0;
    double gammaSlope = 0, gammaOffset = 0;
    double deltaSlope = 0, deltaOffset = 0;
    double searchTolerance = 0;
    double criterionValue = 0;

    // Report outputs, reused by the plot.
    std::vector<double> normErrors;  // [0] = 0
    double meanSqNormError = 0;
    double meanNormError = 0;
    double mse = 0;
    double mae = 0;

    // Plot view.
    double plotLeft = 0, plotRight = 1;
    double plotTop = 1, plotBottom = 0;
    double plotScaleX = 1, plotOffsetX = 0;
    double plotScaleY = 1, plotOffsetY = 0;
    std::int32_t selAnchorX = 0, selAnchorY = 0;
    bool selecting = false;
    int resizeMode = 0;  // 0 none, 1..3 the handle being dragged
    std::int16_t resizeDX = 0, resizeDY = 0;
};

}  // namespace karvo
