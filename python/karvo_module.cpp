// The native half of the Python module `karvo`: arrays in, fits out. The
// Python half (karvo/*.py) checks arguments and builds DataFrames.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <memory>
#include <thread>

#include "core/Cores.h"
#include "core/Version.h"
#include "python/SeriesFit.h"
#include "report/ReportDocument.h"

namespace py = pybind11;

namespace karvo::python {

namespace {

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

std::span<const double> spanOf(const DoubleArray& array) {
    return {array.data(), static_cast<std::size_t>(array.size())};
}

py::array_t<double> arrayOf(const std::vector<double>& v, std::size_t from = 0) {
    if (from > v.size()) from = v.size();
    return py::array_t<double>(static_cast<py::ssize_t>(v.size() - from), v.data() + from);
}

Controls controlsOrThrow(const std::vector<std::string>& assignments) {
    Controls controls;
    std::string problem;
    if (!controlsFromAssignments(assignments, controls, problem)) throw py::value_error(problem);
    return controls;
}

std::shared_ptr<SeriesFit> fitOne(const DoubleArray& times, const DoubleArray& values,
                                  const std::vector<std::string>& assignments, int searchThreads) {
    if (times.ndim() != 1 || values.ndim() != 1 || times.size() != values.size())
        throw py::value_error("times and values must be one-dimensional and of one length");
    auto fit = std::make_shared<SeriesFit>();
    fit->controls = controlsOrThrow(assignments);
    {
        py::gil_scoped_release released;
        fitSeries(*fit, spanOf(times), spanOf(values), searchThreads);
    }
    return fit;
}

/// Fits every series of one long pair of arrays (series k at offsets[k] up
/// to offsets[k + 1]) on `jobs` threads; each fit alone on its thread.
std::vector<std::shared_ptr<SeriesFit>> fitMany(const DoubleArray& times, const DoubleArray& values,
                                                const py::array_t<std::int64_t>& offsetArray,
                                                const std::vector<std::string>& assignments, int jobs) {
    if (times.ndim() != 1 || values.ndim() != 1 || times.size() != values.size())
        throw py::value_error("times and values must be one-dimensional and of one length");
    std::vector<std::int64_t> offsets(offsetArray.data(), offsetArray.data() + offsetArray.size());
    for (std::size_t k = 1; k < offsets.size(); ++k)
        if (offsets[k] < offsets[k - 1] || offsets[k] > times.size())
            throw py::value_error("series offsets must be increasing and within the arrays");
    const Controls controls = controlsOrThrow(assignments);
    const std::size_t count = offsets.empty() ? 0 : offsets.size() - 1;
    std::vector<std::shared_ptr<SeriesFit>> fits(count);
    for (auto& fit : fits) {
        fit = std::make_shared<SeriesFit>();
        fit->controls = controls;
    }
    auto t = spanOf(times);
    auto v = spanOf(values);
    {
        py::gil_scoped_release released;
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t k; (k = next.fetch_add(1)) < count;) {
                auto from = static_cast<std::size_t>(offsets[k]);
                auto length = static_cast<std::size_t>(offsets[k + 1] - offsets[k]);
                fitSeries(*fits[k], t.subspan(from, length), v.subspan(from, length), 1);
            }
        };
        int threads = jobs > 0 ? jobs : usableCores();
        threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), std::max<std::size_t>(count, 1)));
        std::vector<std::thread> pool;
        for (int i = 1; i < threads; ++i) pool.emplace_back(work);
        work();
        for (std::thread& thread : pool) thread.join();
    }
    return fits;
}

}  // namespace

}  // namespace karvo::python

PYBIND11_MODULE(_karvo, m) {
    using namespace karvo;
    using namespace karvo::python;
    m.doc() = "Native computation of the karvo module";
    m.attr("__version__") = programVersion;

    py::class_<SeriesFit, std::shared_ptr<SeriesFit>>(m, "SeriesFit")
        .def_property_readonly("completed", &SeriesFit::completed)
        .def_readonly("stop_message", &SeriesFit::stopMessage)
        .def_readonly("messages", &SeriesFit::messages)
        .def_property_readonly("alpha", [](const SeriesFit& f) { return f.computation.state.alpha; })
        .def_property_readonly("gamma", [](const SeriesFit& f) { return f.computation.state.gamma; })
        .def_property_readonly("delta", [](const SeriesFit& f) { return f.computation.state.delta; })
        .def_property_readonly("optimize_alpha", [](const SeriesFit& f) { return f.computation.state.optimizeAlpha; })
        .def_property_readonly("optimize_gamma", [](const SeriesFit& f) { return f.computation.state.optimizeGamma; })
        .def_property_readonly("optimize_delta", [](const SeriesFit& f) { return f.computation.state.optimizeDelta; })
        .def_property_readonly("runs", [](const SeriesFit& f) { return f.computation.state.runCount; })
        .def_property_readonly("criterion_value", [](const SeriesFit& f) { return f.computation.state.criterionValue; })
        .def_property_readonly("method_code", [](const SeriesFit& f) { return int(f.computation.state.methodCode); })
        .def_property_readonly("obs_count", [](const SeriesFit& f) { return f.computation.state.obsCount; })
        .def_property_readonly("fit_seconds", [](const SeriesFit& f) { return f.computation.fitSeconds; })
        .def_property_readonly("times", [](const SeriesFit& f) { return arrayOf(f.computation.state.times, 1); })
        .def_property_readonly("values", [](const SeriesFit& f) { return arrayOf(f.computation.state.values, 1); })
        .def_property_readonly("norm_errors", [](const SeriesFit& f) { return arrayOf(f.computation.state.normErrors, 1); })
        .def("report", [](const SeriesFit& f, bool rich) {
            return rich ? toRtf(f.computation.results) : toPlainText(f.computation.results);
        }, py::arg("rich") = false);

    m.def("read_series", [](const std::string& text, int dataDecSep) {
        std::vector<double> times, values;
        std::string stopMessage;
        bool read = readSeriesText(text, dataDecSep, times, values, stopMessage);
        return py::make_tuple(read, arrayOf(times), arrayOf(values), stopMessage);
    }, py::arg("text"), py::arg("data_decimal_separator") = 0);
    m.def("fit", &fitOne, py::arg("times"), py::arg("values"), py::arg("assignments"),
          py::arg("search_threads") = 0,
          "Runs the computation on one series; the GIL is released meanwhile.");
    m.def("fit_many", &fitMany, py::arg("times"), py::arg("values"), py::arg("offsets"),
          py::arg("assignments"), py::arg("jobs") = 0,
          "Runs the computation on every series of the arrays on `jobs` threads (0: every core).");
}
