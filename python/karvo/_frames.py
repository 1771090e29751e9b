"""Many series in one long DataFrame (id, time, value rows), fitted on
threads inside the module: forecasts, fitted values and parameters as
DataFrames in the forecasting ecosystem's layout. A series that stops does
not raise: its rows say why in the column `status`. Rows whose value is
missing (NaN) are left out; params counts them in `missing`. Datetimes
count in `time_unit` (or "auto") from each series' first time."""

import os

import numpy as np
import pandas as pd

from . import _karvo
from ._fit import DEFAULT_LEVELS, band_names, levels_of
from ._series import AUTO, Clock, auto_unit, microseconds, numeric_times, utc_datetimes
from ._settings import METHODS, controls

OK = "ok"


def _jobs(n_jobs):
    if n_jobs == -1:
        return 0   # every core
    if isinstance(n_jobs, (int, np.integer)) and n_jobs >= 1:
        return int(n_jobs)
    raise ValueError(f"n_jobs must be -1 (every core) or a positive number of threads, not {n_jobs!r}")


def method_key(settings):
    """The method's key for column names, as the settings choose it."""
    raw = (settings.get("settings") or {}).get("method_specification.method")
    method = settings.get("method", raw if raw is not None else 0)
    return METHODS[int(method)] if not isinstance(method, str) else method.lower()


def _series_order(codes, times):
    """Rows grouped by series in the order the series first appear, each in
    time order; equal times keep their order (the computation refuses them)."""
    order = np.argsort(codes, kind="stable")
    grouped, at = codes[order], times[order]
    same = grouped[1:] == grouped[:-1]
    if (at[1:][same] < at[:-1][same]).any():
        order = np.lexsort((times, codes))   # some series out of time order: sort the times too
    return order


class _Series:
    """The series of a long frame, grouped by id and sorted by time in each."""

    def __init__(self, df, id_col, time_col, target_col, time_unit):
        for column in (id_col, time_col, target_col):
            if column not in df.columns:
                raise KeyError(f"the frame has no column {column!r} (columns: {', '.join(map(str, df.columns))})")
        values = df[target_col].to_numpy()
        if values.dtype.kind not in "biuf":
            raise TypeError(f"column {target_col!r} must hold numbers, not {values.dtype}")
        codes, self.ids = pd.factorize(df[id_col], sort=False)
        # Missing values are left out and counted, as a table run does.
        kept = ~np.isnan(values) if values.dtype.kind == "f" else np.ones(len(values), dtype=bool)
        self.missing = np.bincount(codes[~kept], minlength=len(self.ids))
        codes, values = codes[kept], values[kept]
        utc, zone = utc_datetimes(df[time_col])
        self.datetimes = utc is not None
        times = microseconds(utc[kept]) if self.datetimes else numeric_times(df[time_col].to_numpy()[kept])
        order = _series_order(codes, times)
        times, codes = times[order], codes[order]
        counts = np.bincount(codes, minlength=len(self.ids))
        self.offsets = np.concatenate(([0], np.cumsum(counts))).astype(np.int64)
        if self.datetimes:
            # Each series counts from its own first time.
            self.origins = np.zeros(len(self.ids), dtype=np.int64)
            present = counts > 0
            self.origins[present] = times[self.offsets[:-1][present]]
            row_origins = np.repeat(self.origins, counts)
            if time_unit == AUTO:
                time_unit = auto_unit(times, codes, row_origins)
            self.clock = Clock(time_unit, zone)
            times = self.clock.numbers(times, row_origins)
        self.times = np.ascontiguousarray(times, dtype=np.float64)
        self.values = np.ascontiguousarray(values[order], dtype=np.float64)
        self.id_dtype = df[id_col].dtype

    def ids_of(self, series):
        if len(self.ids) == 0:
            return pd.Series([], dtype=self.id_dtype)
        return np.asarray(self.ids)[series] if len(series) else np.asarray(self.ids)[:0]

    def times_of(self, numbers, series):
        """Naive UTC datetime64 of the rows' numbers when the times were datetimes."""
        if self.datetimes:
            return Clock(self.clock.unit).datetimes(numbers, self.origins[series])
        return numbers

    def zoned(self, name, values):
        return self.clock.zoned(values) if name == "ds" and self.datetimes else values


def _fit_all(df, id_col, time_col, target_col, time_unit, n_jobs, levels, fitted, params, settings):
    series = _Series(df, id_col, time_col, target_col, time_unit)
    out = _karvo.fit_many(series.times, series.values, series.offsets, controls(**settings),
                          _jobs(n_jobs), levels, fitted, params)
    return series, out


def _with_failures(series, status, rows, columns):
    """The rows of the completed series and one row per stopped series (its
    message in `status`, numbers missing), in the order of the series."""
    failed = np.array([k for k, message in enumerate(status) if message], dtype=np.int64)
    at = np.concatenate((rows, failed))
    order = np.argsort(at, kind="stable")
    frame = {}
    for name, values in columns.items():
        if name == "ds" and series.datetimes:
            filler = np.full(len(failed), np.datetime64("NaT"), dtype="datetime64[ns]")
        else:
            filler = np.full(len(failed), np.nan)
        frame[name] = np.concatenate((values, filler))[order]
    frame["status"] = np.array([OK] * len(rows) + [status[k] for k in failed], dtype=object)[order]
    return at[order], frame


def _frame(series, at, columns, id_col):
    frame = pd.DataFrame({id_col: series.ids_of(at)})
    for name, values in columns.items():
        frame[name] = series.zoned(name, values)
    return frame


def forecast(df, h=None, level=DEFAULT_LEVELS, *, id_col="unique_id", time_col="ds", target_col="y",
             time_unit="D", n_jobs=-1, **settings):
    """Forecasts of every series of a long frame: h is the horizon in time
    units (forecasts at step, 2 step, ... up to h after each series' last
    observation; step from `step=`, default 1), with intervals at each level.
    Columns: id_col, "ds", "<method>", "<method>-lo-80", "<method>-hi-80", ...,
    "status". Settings as karvo.fit takes them; n_jobs threads (-1: every core)."""
    if h is not None:
        settings["horizon"] = h
    levels = levels_of(level)
    series, out = _fit_all(df, id_col, time_col, target_col, time_unit, n_jobs, levels, False, False, settings)
    rows = out["forecasts"]
    name = method_key(settings)
    columns = {"ds": series.times_of(rows["time"], rows["series"]), name: rows["yhat"]}
    lo_names, hi_names = band_names(name, levels)
    for lo_name, lo, hi_name, hi in zip(lo_names, rows["lo"], hi_names, rows["hi"]):
        columns[lo_name], columns[hi_name] = lo, hi
    at, columns = _with_failures(series, out["status"], rows["series"], columns)
    return _frame(series, at, columns, id_col)


def fitted(df, *, id_col="unique_id", time_col="ds", target_col="y", time_unit="D", n_jobs=-1, **settings):
    """The in-sample rows of every series: id_col, "ds", target_col, "<method>"
    (the one-step-ahead forecast), "smoothed", "error", "norm_error", "status"."""
    series, out = _fit_all(df, id_col, time_col, target_col, time_unit, n_jobs, [], True, False, settings)
    rows = out["fitted"]
    columns = {"ds": series.times_of(rows["time"], rows["series"]), target_col: rows["observed"],
               method_key(settings): rows["forecast"], "smoothed": rows["smoothed"],
               "error": rows["error"], "norm_error": rows["norm_error"]}
    at, columns = _with_failures(series, out["status"], rows["series"], columns)
    return _frame(series, at, columns, id_col)


# Every constant has its columns, whichever the method uses: the frames of
# all partitions and all methods share one layout.
_CONSTANT_NAMES = ("alpha", "gamma", "damping", "delta")
PARAMS_COLUMNS = ("method", "transformation", "missing",
                  *[c for name in _CONSTANT_NAMES for c in (name, f"{name}_optimised")],
                  "criterion", "criterion_value", "runs", *_karvo.STATISTICS, "status")


def params(df, *, id_col="unique_id", time_col="ds", target_col="y", time_unit="D", n_jobs=-1, **settings):
    """One row per series: the method, the missing values left out, each constant and whether it was
    optimised (missing where the method has no such constant), the criterion
    and its value, the runs, the report's statistics, and "status"."""
    series, out = _fit_all(df, id_col, time_col, target_col, time_unit, n_jobs, [], False, True, settings)
    records = []
    for row, message, missing in zip(out["params"], out["status"], series.missing):
        record = {f"{name}_optimised": False for name in _CONSTANT_NAMES}
        record["missing"] = int(missing)
        if row is not None:
            record.update(method=row["method"], transformation=row["transformation"])
            for name, value in row["constants"].items():
                record[name] = value
                record[f"{name}_optimised"] = row["optimised"][name]
            record.update(criterion=row["criterion"], criterion_value=row["criterion_value"], runs=row["runs"])
            record.update(row["statistics"])
        record["status"] = message or OK
        records.append(record)
    frame = pd.DataFrame.from_records(records, columns=list(PARAMS_COLUMNS))
    for name in ("criterion_value", "runs", *_karvo.STATISTICS, *_CONSTANT_NAMES):
        frame[name] = frame[name].astype(np.float64)
    frame.insert(0, id_col, series.ids_of(np.arange(len(records), dtype=np.int64)))
    return frame
