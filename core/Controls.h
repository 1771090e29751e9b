#pragma once
// What a command reads from the window: the data page and the settings
// dialog. The desktop program fills it from its widgets at the start of each
// command, the batch tool from the settings file, tests in one line.

#include <cstdint>
#include <string>

namespace karvo {

/// Plot style of the settings dialog. Colours are 00BBGGRR.
struct PlotStyle {
    bool PlotActual = true;
    bool PlotForecast = true;
    bool PlotInterval = true;
    int ActualSize = 5;                        // circle diameter, 3..15
    int ForecastWidth = 1;                     // 1..5
    int IntervalWidth = 1;                     // 1..5
    std::uint32_t actualColor = 0xFF0000;      // blue
    std::uint32_t forecastColor = 0x0000FF;    // red
    std::uint32_t intervalColor = 0x008000;    // green
    std::uint32_t backgroundColor = 0xFFFFFF;  // white
};

struct Controls {
    // --- Data page -----------------------------------------------------
    int method = 0;          // list index 0..8, -1 when nothing is chosen
    int transformation = 0;  // list index 0..4
    int criterion = 0;       // list index 0..3
    bool criterionEnabled = false;

    std::string alfat = "0,2";
    std::string gamat = "0,2";
    std::string dampt = "1";
    std::string deltat = "0,2";
    bool alfatEnabled = true;
    bool gamatEnabled = false;
    bool damptEnabled = false;
    bool deltatEnabled = false;

    // "optimize" boxes: ticked and enabled.
    bool optalfa = false, optgama = false, optdamp = false, optdelta = false;
    bool optalfaEnabled = true, optgamaEnabled = false, optdampEnabled = false, optdeltaEnabled = false;

    std::string periodt = "12";
    bool UseHarm = false;  // harmonics selected (otherwise seasonal indices)
    bool UseMult = false;  // multiplicative selected (otherwise additive)
    int HarmNum = 1;       // 1..20

    std::string initcount = "10";
    bool UseAll = false;

    std::string horizt = "10";
    std::string stept = "1";
    int percents = 4;  // 0 "none" .. 5 "99%"

    // --- Settings dialog -------------------------------------------------
    int DataDecSep = 0;  // 0 '.', 1 ','
    int ResultsDecSep = 0;
    int digits = 6;       // 2..14
    bool writes = false;  // write historical values and forecasts
    bool useformating = true;
    bool fitplot = true;
    // A trial point of the constants' search whose run fails counts as worse
    // than any finite criterion value instead of stopping the command.
    bool skipFailedTrials = false;
    std::string resultsFontName = "Arial";
    int resultsFontSize = 10;
    std::uint32_t resultsFontColor = 0;
    PlotStyle plot;

    // --- Plot tool bar ---------------------------------------------------
    bool CombPlot = false;  // "Combine Plots" down
};

}  // namespace karvo
