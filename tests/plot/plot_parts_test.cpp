// A long series is sampled and drawn in parts side by side: the margins and
// the canvas's calls must be those of the same plot on one core, also when
// the drawing stops at a fault part way.

#include <gtest/gtest.h>
#include <sched.h>

#include <cmath>
#include <optional>
#include <string>

#include "PlotTestSupport.h"
#include "core/CommandFrame.h"
#include "core/Cores.h"
#include "core/FpGuard.h"
#include "plot/PlotDrawing.h"

namespace karvo {
namespace {

using plottest::FakeCurves;
using plottest::RecordingCanvas;

// Runs `work` with this thread allowed on one processor only.
template <class Work>
void onOneCore(Work&& work) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &before)) {
            CPU_SET(c, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    ASSERT_EQ(usableCores(), 1);
    work();
    sched_setaffinity(0, sizeof before, &before);
}

struct Plotted {
    std::vector<std::string> calls;
    double left = 0, right = 0, top = 0, bottom = 0;
    std::string fault;  // what ended the drawing, if anything
};

// 150,000 observations at uneven times: a dense plot, several parts of each loop.
ComputationState longRun() {
    std::vector<double> times, values;
    double t = 0;
    for (int i = 1; i <= 150'000; ++i) {
        t += i % 7 == 0 ? 3.5 : 0.25 + (i % 5) * 0.1;
        times.push_back(t);
        values.push_back(50 + 20 * std::sin(t / 500) + (i % 13) * 0.7);
    }
    ComputationState state = plottest::seriesState(times, values);
    state.horizon = 4000;
    state.intervalQuantile = 1.96;
    state.meanSqNormError = 1.5;
    return state;
}

Plotted plot(const FakeCurves& curves, bool shareSamples, int width, int height) {
    clearFp();
    ComputationState state = longRun();
    Plotted out;
    RecordingCanvas canvas(width, height);
    PlotStyle style;
    try {
        CurveSamples samples;
        fitPlotMargins(state, true, curves, width, height, &samples);
        out.left = state.plotLeft, out.right = state.plotRight;
        out.top = state.plotTop, out.bottom = state.plotBottom;
        drawPlot(state, style, true, curves, canvas, shareSamples ? &samples : nullptr);
    } catch (const ComputationFault&) {
        out.fault = "computation";
    } catch (const FloatingPointFault&) {
        out.fault = "floating point";
    }
    out.calls = std::move(canvas.calls);
    return out;
}

TEST(plot_parts, drawing_in_parts_gives_the_plot_of_one_core) {
    FakeCurves smooth;
    smooth.smoothOf = [](int i) { return 50 + 15 * std::sin(i / 900.0) + (i % 11) * 0.9; };
    smooth.forecastOf = [](int i, double x) { return 50 + 15 * std::sin(i / 900.0) + 2 * std::cos(x); };
    // A forecast far off the image part way, where the line starts a column
    // behind the observation (the margins see only leads ahead): the drawing
    // ends there.
    FakeCurves offImage = smooth;
    offImage.forecastOf = [](int i, double x) {
        return i >= 97'000 && i < 98'000 && x < 0 ? 1e12 : 50 + x / 1000;
    };
    // A fault of the curves at a few observations, only where the line
    // starts a column behind them: found at the end of the line's layer.
    FakeCurves overflowing = smooth;
    overflowing.forecastOf = [](int i, double x) {
        volatile double big = i >= 120'000 && i < 121'000 && x < 0 ? 1e308 : 1;
        volatile double value = big * 10;
        return 50 + (value > 100 ? 0 : value) + x / 1000;
    };
    struct Case {
        const char* name;
        const FakeCurves& curves;
        const char* fault;
    };
    for (const Case& c : {Case{"smooth", smooth, ""}, Case{"off the image", offImage, "computation"},
                          Case{"overflowing", overflowing, "floating point"}})
        for (bool share : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (share ? ", samples shared" : ", samples not shared"));
            std::optional<Plotted> alone;
            onOneCore([&] { alone = plot(c.curves, share, 250, 200); });
            const Plotted inParts = plot(c.curves, share, 250, 200);
            ASSERT_TRUE(alone);
            EXPECT_EQ(inParts.fault, c.fault);
            EXPECT_EQ(inParts.fault, alone->fault);
            EXPECT_EQ(inParts.left, alone->left);
            EXPECT_EQ(inParts.right, alone->right);
            EXPECT_EQ(inParts.top, alone->top);
            EXPECT_EQ(inParts.bottom, alone->bottom);
            EXPECT_GT(inParts.calls.size(), 300'000u);
            EXPECT_TRUE(inParts.calls == alone->calls);
        }
    clearFp();
}

}  // namespace
}  // namespace karvo
