#pragma once
// The states a smoothing run writes: arrays of n + 1 states (state i at
// index i; an array the method does not use has length 0) and the sums the
// variance queries read. The command's record holds one; a worker that
// evaluates points of a search holds its own.

#include <vector>

namespace karvo {

struct EngineStates {
    std::vector<double> levels;
    std::vector<double> trends;
    std::vector<double> quadTerms;
    std::vector<double> levelWeights;
    std::vector<double> trendWeights;
    std::vector<double> arimaVariances;
    std::vector<std::vector<double>> seasonStates;  // seasonCount arrays of n + 1
    std::vector<double> seasonSquareSums;
    std::vector<double> harmValues;
    double stepWeight = 0;
    double smooth1 = 0, smooth2 = 0, smooth3 = 0;
    double smoothAge1 = 0, smoothAge2 = 0, smoothAge3 = 0;
    double smoothAgeSq1 = 0, smoothAgeSq2 = 0, smoothAgeSq3 = 0;
    double dlsValueSum0 = 0, dlsValueSum1 = 0, dlsValueSum2 = 0;
    double dlsAgeSum0 = 0, dlsAgeSum1 = 0, dlsAgeSum2 = 0, dlsAgeSum3 = 0, dlsAgeSum4 = 0;
    // The start of the two-point line stands for observation 0 (set by the
    // run of codes 5 and 7; the owner of the series writes it there).
    bool startIsObservationZero = false;
};

}  // namespace karvo
