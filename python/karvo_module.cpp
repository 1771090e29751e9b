// The native half of the Python module `karvo`: arrays in, results as arrays
// and dicts out. The Python half (karvo/*.py) checks arguments and builds
// DataFrames.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "core/Cores.h"
#include "core/Lists.h"
#include "core/Version.h"
#include "python/SeriesFit.h"
#include "report/ReportDocument.h"

namespace py = pybind11;

namespace karvo::python {

namespace {

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;
using OffsetArray = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>;

// The span points into the array's own buffer and copies nothing, so the array must outlive it.
// The c_style and forcecast flags of the type have already turned any input into contiguous
// doubles, which is why size() elements can be read in a row.
std::span<const double> spanOf(const DoubleArray& array) {
    return {array.data(), static_cast<std::size_t>(array.size())};
}

// No base object is passed, so pybind11 copies the elements into memory that the new array owns,
// and the vector may go right after the call.
template <typename T>
py::array_t<T> arrayOf(const std::vector<T>& v) {
    return py::array_t<T>(static_cast<py::ssize_t>(v.size()), v.data());
}

// Bound below as the constructor of Controls, so a bad assignment reaches Python as a ValueError
// carrying the text left in problem, and no half-filled object gets out.
Controls controlsOrThrow(const std::vector<std::string>& assignments) {
    Controls controls;
    std::string problem;
    if (!controlsFromAssignments(assignments, controls, problem)) throw py::value_error(problem);
    return controls;
}

// size() counts the elements of all dimensions, so a 2 by 3 array would match a vector of 6 by
// length alone; the ndim tests rule that out.
void requirePairs(const DoubleArray& times, const DoubleArray& values) {
    if (times.ndim() != 1 || values.ndim() != 1 || times.size() != values.size())
        throw py::value_error("times and values must be one-dimensional and of one length");
}

// Runs while the GIL is still held, because its error is a Python exception. A null `at` means
// that no explicit times are asked for.
output::OutputRequest requestOf(const std::vector<double>& levels, const DoubleArray* at,
                                bool horizonRows, bool fitted) {
    for (double level : levels)
        if (!output::validLevel(level))
            throw py::value_error("levels must lie from 50 to 99.9 percent, not " +
                                  std::to_string(level));
    output::OutputRequest request;
    request.levels = levels;
    // The times are copied out of the array, so the request holds no reference to a Python object
    // and can be used once the GIL is released.
    if (at) request.at.assign(at->data(), at->data() + at->size());
    request.horizonRows = horizonRows;
    request.fitted = fitted;
    return request;
}

/// Columns of rows from many series; `series` names the series of each row.
struct ForecastColumns {
    std::vector<std::int64_t> series;
    std::vector<double> time, yhat;
    std::vector<std::vector<double>> lo, hi;  // one column per level

    // The number of levels fixes the number of lo and hi columns for good. add() reads that many
    // bands of each row, so the results must come from a request with at least as many levels, in
    // the same order.
    explicit ForecastColumns(std::size_t levels) : lo(levels), hi(levels) {}
    // Appends, so repeated calls stack the rows of one series after another. Each row adds one
    // element to every column, which keeps all columns of equal length; results without rows add
    // nothing.
    void add(std::int64_t k, const output::SeriesResults& results) {
        for (const output::ForecastRow& row : results.forecasts) {
            series.push_back(k);
            time.push_back(row.time);
            yhat.push_back(row.yhat);
            for (std::size_t l = 0; l < lo.size(); ++l) {
                lo[l].push_back(row.bands[l].lo);
                hi[l].push_back(row.bands[l].hi);
            }
        }
    }
    py::dict toDict() const {
        py::dict d;
        d["series"] = arrayOf(series);
        d["time"] = arrayOf(time);
        d["yhat"] = arrayOf(yhat);
        // With two levels, lo and hi are lists of two arrays, each as long as time; without levels
        // both lists are empty.
        py::list los, his;
        for (std::size_t l = 0; l < lo.size(); ++l) {
            los.append(arrayOf(lo[l]));
            his.append(arrayOf(hi[l]));
        }
        d["lo"] = los;
        d["hi"] = his;
        return d;
    }
};

// The counterpart of ForecastColumns for the observed range. Index i of every column belongs to
// the same row, so a new column must be filled in add() as well as named in toDict().
struct FittedColumns {
    std::vector<std::int64_t> series;
    std::vector<double> time, observed, smoothed, forecast, error, normError;

    void add(std::int64_t k, const output::SeriesResults& results) {
        for (const output::FittedRow& row : results.fitted) {
            series.push_back(k);
            time.push_back(row.time);
            observed.push_back(row.observed);
            smoothed.push_back(row.smoothed);
            forecast.push_back(row.forecast);
            error.push_back(row.error);
            normError.push_back(row.normError);
        }
    }
    py::dict toDict() const {
        py::dict d;
        d["series"] = arrayOf(series);
        d["time"] = arrayOf(time);
        d["observed"] = arrayOf(observed);
        d["smoothed"] = arrayOf(smoothed);
        d["forecast"] = arrayOf(forecast);
        d["error"] = arrayOf(error);
        d["norm_error"] = arrayOf(normError);
        return d;
    }
};

// Both branches are wrapped as py::object because the conditional needs one type. The test is for
// presence, so a stored 0.0 comes out as a float and not as None.
py::object optional(const std::optional<double>& value) {
    return value ? py::object(py::float_(*value)) : py::object(py::none());
}

using output::ParamsRow;
using Statistic = py::object (*)(const ParamsRow&);

/// The report's statistics of a run by the names the module gives them, in
/// the report's order; None where the report shows none.
const std::pair<const char*, Statistic> statistics[] = {
    {"observations", [](const ParamsRow& p) -> py::object { return py::int_(p.observations); }},
    {"mean_spacing", [](const ParamsRow& p) -> py::object { return py::float_(p.meanSpacing); }},
    {"mse", [](const ParamsRow& p) -> py::object { return py::float_(p.mse); }},
    {"rmse", [](const ParamsRow& p) -> py::object { return py::float_(p.rmse); }},
    {"mae", [](const ParamsRow& p) -> py::object { return py::float_(p.mae); }},
    {"mape", [](const ParamsRow& p) { return optional(p.mape); }},
    {"r2_mean", [](const ParamsRow& p) -> py::object { return py::float_(p.r2Mean); }},
    {"r2_random_walk", [](const ParamsRow& p) -> py::object { return py::float_(p.r2RandomWalk); }},
    {"r2_regression", [](const ParamsRow& p) -> py::object { return py::float_(p.r2Regression); }},
    {"r2_extrapolation", [](const ParamsRow& p) -> py::object { return py::float_(p.r2Extrapolation); }},
    {"mean_norm_error", [](const ParamsRow& p) -> py::object { return py::float_(p.meanNormError); }},
    {"mean_sq_norm_error",
     [](const ParamsRow& p) -> py::object { return py::float_(p.meanSqNormError); }},
    {"unbiasedness_p", [](const ParamsRow& p) -> py::object { return py::float_(p.unbiasednessP); }},
    {"autocorrelation", [](const ParamsRow& p) -> py::object { return py::float_(p.autocorrelation); }},
    {"uncorrelation_p", [](const ParamsRow& p) -> py::object { return py::float_(p.uncorrelationP); }},
    {"kurtosis", [](const ParamsRow& p) { return optional(p.kurtosis); }},
    {"kurtosis_p", [](const ParamsRow& p) { return optional(p.kurtosisP); }},
    {"skewness", [](const ParamsRow& p) { return optional(p.skewness); }},
    {"skewness_p", [](const ParamsRow& p) { return optional(p.skewnessP); }},
    {"interval_level", [](const ParamsRow& p) { return optional(p.intervalLevel); }},
    {"above", [](const ParamsRow& p) -> py::object { return py::int_(p.above); }},
    {"inside", [](const ParamsRow& p) -> py::object { return py::int_(p.inside); }},
    {"under", [](const ParamsRow& p) -> py::object { return py::int_(p.under); }},
};

/// The parameters and statistics of a run, keyed as the module names them.
py::dict paramsDict(const ParamsRow& p) {
    py::dict d;
    d["method"] = p.method;
    d["method_name"] = p.methodName;
    d["transformation"] = p.transformation;
    // Both dicts get the same keys, the names of the constants, so a caller can look up a value in
    // one and whether it was optimised in the other.
    py::dict constants, optimised;
    for (const output::ConstantRow& c : p.constants) {
        constants[py::str(c.name)] = c.value;
        optimised[py::str(c.name)] = c.optimised;
    }
    d["constants"] = constants;
    d["optimised"] = optimised;
    d["criterion"] = p.criterion ? py::object(py::str(*p.criterion)) : py::object(py::none());
    d["criterion_value"] = p.criterionValue;
    d["runs"] = p.runs;
    py::dict s;
    // Each entry's function is called on the row, so the keys here are those of the STATISTICS
    // attribute, in the same order.
    for (const auto& [name, value] : statistics) s[name] = value(p);
    d["statistics"] = s;
    return d;
}

// The result is a shared_ptr because that is the holder type SeriesFit is bound with below; Python
// shares ownership of the fit and can ask it for forecasts later.
std::shared_ptr<SeriesFit> fitOne(const DoubleArray& times, const DoubleArray& values,
                                  const Controls& controls, int searchThreads) {
    requirePairs(times, values);
    auto fit = std::make_shared<SeriesFit>();
    fit->controls = controls;
    FitRequest request;
    // No levels, no times and no horizon rows are asked for at this stage. The fitted rows are,
    // since fittedOf reads them from the stored computation.
    request.data = requestOf({}, nullptr, false, true);
    request.searchThreads = searchThreads;
    // Released only after the checks that can raise. From here to the end of the function no
    // Python object may be created or changed; the spans stay valid because the caller's arguments
    // hold the arrays.
    py::gil_scoped_release released;
    fitSeries(*fit, spanOf(times), spanOf(values), request);
    return fit;
}

// A failure reported by resultsFor comes back as the first two items of the tuple, not as an
// exception; an invalid level still raises a ValueError from requestOf.
py::tuple forecastOf(SeriesFit& fit, std::optional<double> horizon, std::optional<double> step,
                     const std::optional<DoubleArray>& at, const std::vector<double>& levels) {
    const output::OutputRequest request = requestOf(levels, at ? &*at : nullptr, true, false);
    output::SeriesResults results = resultsFor(fit, request, horizon, step);
    ForecastColumns columns(levels.size());
    // There is one series here, so its number is 0 in every row, which keeps the column layout the
    // same as in fitMany.
    columns.add(0, results);
    return py::make_tuple(results.ok, results.message, columns.toDict());
}

py::dict fittedOf(const SeriesFit& fit) {
    FittedColumns columns;
    columns.add(0, fit.computation.data);
    return columns.toDict();
}

/// Fits every series of one long pair of arrays (series k from offsets[k] up
/// to offsets[k + 1]) on `jobs` threads, each fit alone on its thread, and
/// gives the rows of all of them as columns: what `want` names of
/// "forecasts", "fitted", "params", and "status" (empty for a completed fit,
/// else the stop message).
py::dict fitMany(const DoubleArray& times, const DoubleArray& values, const OffsetArray& offsetArray,
                 const Controls& controls, int jobs, const std::vector<double>& levels, bool fitted,
                 bool params) {
    requirePairs(times, values);
    // Copied into a plain vector that the workers can index without touching the Python array.
    const std::vector<std::int64_t> offsets(offsetArray.data(), offsetArray.data() + offsetArray.size());
    // Each offset must be at least the one before it and at most the array length, which keeps
    // every subspan below in range. Equal neighbours pass and give an empty series: offsets 0, 3,
    // 3, 5 over five times make series of 3, 0 and 2 observations.
    for (std::size_t k = 0; k < offsets.size(); ++k)
        if (offsets[k] < (k ? offsets[k - 1] : 0) || offsets[k] > times.size())
            throw py::value_error("series offsets must be increasing and within the arrays");
    FitRequest request;
    request.data = requestOf(levels, nullptr, true, fitted);
    // Only the rows and parameters are taken from each fit below, so no report is asked for.
    request.report = false;
    // The series themselves are spread over the threads; more search threads in each fit would
    // multiply the load by the number of jobs.
    request.searchThreads = 1;
    // n offsets bound n - 1 series. The test for empty is needed because size() - 1 would wrap
    // around to a huge unsigned number.
    const std::size_t count = offsets.empty() ? 0 : offsets.size() - 1;

    // Sized before the workers start, so each one writes its own element without a lock and no
    // growth moves the elements under another thread.
    std::vector<output::SeriesResults> results(count);
    {
        // Covers this block alone: the workers must not touch Python objects, while the dicts and
        // lists after it need the GIL back.
        py::gil_scoped_release released;
        const auto t = spanOf(times), v = spanOf(values);
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            // fetch_add hands each k to one thread only. A thread takes the next series when it is
            // done with its last, so one long series does not hold up the rest. The counter ends
            // above count, which does no harm.
            for (std::size_t k; (k = next.fetch_add(1)) < count;) {
                const auto from = static_cast<std::size_t>(offsets[k]);
                const auto length = static_cast<std::size_t>(offsets[k + 1] - offsets[k]);
                // A new fit for each series, with its own copy of the controls, so the threads
                // share no state that is written. Only the data is moved out; the rest is freed
                // before the next series.
                SeriesFit fit;
                fit.controls = controls;
                fitSeries(fit, t.subspan(from, length), v.subspan(from, length), request);
                results[k] = std::move(fit.computation.data);
            }
        };
        // jobs of 0 or less means the usable cores. The upper bound is the number of series: 8
        // jobs for 3 series run 3 threads. The inner max keeps that bound at 1 for no series,
        // since clamp needs its low bound not to exceed its high one.
        const std::size_t threads =
            std::clamp<std::size_t>(jobs > 0 ? static_cast<std::size_t>(jobs) : usableCores(), 1,
                                    std::max<std::size_t>(count, 1));
        std::vector<std::thread> pool;
        // Counts from 1 because the calling thread works too: 4 threads mean 3 started here and
        // the call to work() below.
        for (std::size_t i = 1; i < threads; ++i) pool.emplace_back(work);
        work();
        // The workers refer to locals of this block, so all of them must end before it is left.
        for (std::thread& thread : pool) thread.join();
    }

    ForecastColumns forecasts(levels.size());
    FittedColumns fittedRows;
    py::list status, paramRows;
    // Going through k in order makes the rows come out by series number, whatever order the
    // threads finished in.
    for (std::size_t k = 0; k < count; ++k) {
        const auto id = static_cast<std::int64_t>(k);
        forecasts.add(id, results[k]);
        if (fitted) fittedRows.add(id, results[k]);
        status.append(results[k].ok ? std::string() : results[k].message);
        // A series without parameters gets None rather than being skipped, so the index in the
        // list stays the series number.
        if (params)
            paramRows.append(results[k].params ? py::object(paramsDict(*results[k].params))
                                               : py::object(py::none()));
    }
    py::dict out;
    out["forecasts"] = forecasts.toDict();
    // The keys "fitted" and "params" exist only when asked for; "forecasts" and "status" are set
    // on every call.
    if (fitted) out["fitted"] = fittedRows.toDict();
    if (params) out["params"] = paramRows;
    out["status"] = status;
    return out;
}

}  // namespace

}  // namespace karvo::python

PYBIND11_MODULE(_karvo, m) {
    using namespace karvo;
    using namespace karvo::python;
    m.doc() = "Native computation of the karvo module";
    m.attr("__version__") = programVersion;
    // The short names of the program's lists, in list order: the one table
    // the keyword arguments are read by.
    auto keys = [](const auto& names) {
        py::list list;
        // A string_view need not end in a zero byte, so the length is passed along with the
        // pointer.
        for (std::string_view key : names) list.append(py::str(key.data(), key.size()));
        return py::tuple(list);
    };
    m.attr("METHOD_KEYS") = keys(methodKeys);
    m.attr("CRITERION_KEYS") = keys(criterionKeys);
    m.attr("TRANSFORMATION_KEYS") = keys(transformationKeys);
    py::list statisticNames;
    // Read from the table that paramsDict uses, so adding a statistic there extends both.
    for (const auto& entry : statistics) statisticNames.append(entry.first);
    m.attr("STATISTICS") = py::tuple(statisticNames);

    // Settings read once and shared by every fit that uses them.
    py::class_<Controls>(m, "Controls").def(py::init(&controlsOrThrow), py::arg("assignments"));

    py::class_<SeriesFit, std::shared_ptr<SeriesFit>>(m, "SeriesFit")
        .def_property_readonly("completed", &SeriesFit::completed)
        .def_property_readonly("stop_message", &SeriesFit::stopMessage)
        .def_readonly("messages", &SeriesFit::messages)
        .def_property_readonly("params",
                               [](const SeriesFit& f) {
                                   // The dict is built anew on each access, so changing it in
                                   // Python does not change the fit.
                                   return f.computation.data.params
                                              ? py::object(paramsDict(*f.computation.data.params))
                                              : py::object(py::none());
                               })
        .def_property_readonly("fit_seconds",
                               [](const SeriesFit& f) { return f.computation.fitSeconds; })
        .def_readonly("run_seconds", &SeriesFit::runSeconds)
        .def("fitted", &fittedOf)
        .def("forecast", &forecastOf, py::arg("horizon"), py::arg("step"), py::arg("at"),
             py::arg("levels"))
        .def(
            "report",
            [](const SeriesFit& f, bool rich) {
                // Either string becomes a Python str, which pybind11 decodes as UTF-8.
                return rich ? toRtf(f.computation.results) : toPlainText(f.computation.results);
            },
            py::arg("rich") = false);

    m.def(
        "read_series",
        [](const std::string& text, int dataDecSep) {
            std::vector<double> times, values;
            std::string stopMessage;
            // The flag and the stop message go back with the arrays, so a text that cannot be read
            // is reported by value and the Python side decides what to raise.
            bool read = readSeriesText(text, dataDecSep, times, values, stopMessage);
            return py::make_tuple(read, arrayOf(times), arrayOf(values), stopMessage);
        },
        py::arg("text"), py::arg("data_decimal_separator") = 0);
    m.def("fit", &fitOne, py::arg("times"), py::arg("values"), py::arg("controls"),
          py::arg("search_threads") = 0,
          "Runs the computation on one series; the GIL is released meanwhile.");
    // No argument has a default here, unlike in "fit": the caller must pass every one.
    m.def("fit_many", &fitMany, py::arg("times"), py::arg("values"), py::arg("offsets"),
          py::arg("controls"), py::arg("jobs"), py::arg("levels"), py::arg("fitted"), py::arg("params"),
          "Runs the computation on every series of the arrays on `jobs` threads (0: every core).");
}
