"""karvo.fit: one series, the whole "Run Computation", and what it found."""

import functools
import os

import numpy as np

from . import _karvo
from ._errors import StopError
from ._series import microseconds, numeric_times, series_arrays, utc_datetimes
from ._settings import controls

DEFAULT_LEVELS = (80, 95)


def raise_if_stopped(native):
    if not native.completed:
        raise StopError(native.stop_message)


def levels_of(level):
    """Levels in percent as a list: None or () for none, a number for one."""
    if level is None:
        return []
    if isinstance(level, (int, float, np.number)):
        return [float(level)]
    return [float(v) for v in level]


def band_names(prefix, levels):
    """Column names of the prediction intervals: prefix-lo-80, prefix-hi-80, ..."""
    def text(level):
        return f"{level:g}"
    return ([f"{prefix}-lo-{text(l)}" for l in levels], [f"{prefix}-hi-{text(l)}" for l in levels])


class Fit:
    """One fitted series: the constants and whether the criterion chose them,
    the search's runs and criterion value, the report's statistics (as
    attributes and as the dict `statistics`), the in-sample arrays, forecasts
    and the report itself."""

    def __init__(self, native, clock=None, origin=None, time_unit="D"):
        self._native = native
        self._clock, self._origin = clock, origin   # how datetimes became numbers
        self.time_unit = clock.unit if clock else time_unit

    def _times(self, numbers):
        return self._clock.datetimes(numbers, self._origin) if self._clock else numbers

    def _numbers(self, times):
        if not self._clock:
            return numeric_times(np.atleast_1d(times))
        utc, _ = utc_datetimes(times)
        if utc is None:
            raise TypeError("the series has datetimes: the times asked for must be datetimes too")
        return self._clock.numbers(microseconds(np.atleast_1d(utc)), self._origin)

    # Built on first use: a fit that is only asked for its forecasts or
    # constants costs no more than the computation.
    @functools.cached_property
    def _params(self):
        return self._native.params

    @functools.cached_property
    def _fitted(self):
        return self._native.fitted()

    # --- Constants, search, statistics ---------------------------------------
    method = property(lambda self: self._params["method"], doc='the method\'s key, "ses", "holt", ...')
    method_name = property(lambda self: self._params["method_name"])
    transformation = property(lambda self: self._params["transformation"])
    constants = property(lambda self: dict(self._params["constants"]),
                         doc="{name: value} of the constants the method uses, in the report's order")
    optimised = property(lambda self: dict(self._params["optimised"]),
                         doc="{name: True when the criterion chose it}")
    criterion = property(lambda self: self._params["criterion"], doc="the criterion's report name, or None")
    criterion_value = property(lambda self: self._params["criterion_value"])
    runs = property(lambda self: self._params["runs"], doc="engine runs of the computation")
    statistics = property(lambda self: dict(self._params["statistics"]),
                          doc="the report's statistics by name; None where the report shows none")
    messages = property(lambda self: list(self._native.messages))

    def __getattr__(self, name):
        # Constants and statistics as attributes: fit.alpha, fit.mse, fit.r2_mean ...
        if not name.startswith("_"):
            params = self._params
            if name in params["constants"]:
                return params["constants"][name]
            if name in params["statistics"]:
                return params["statistics"][name]
        raise AttributeError(f"'Fit' object has no attribute {name!r}")

    def __dir__(self):
        return sorted(set(super().__dir__()) | set(self._params["constants"]) | set(self._params["statistics"]))

    # --- In-sample arrays -------------------------------------------------------
    @property
    def times(self):
        return self._times(self._fitted["time"])

    values = property(lambda self: self._fitted["observed"].copy())
    fitted = property(lambda self: self._fitted["forecast"].copy(),
                      doc="one-step-ahead forecasts of the observations (the fitted values)")
    one_step = fitted
    smoothed = property(lambda self: self._fitted["smoothed"].copy())
    errors = property(lambda self: self._fitted["error"].copy(), doc="observed minus fitted")
    norm_errors = property(lambda self: self._fitted["norm_error"].copy(),
                           doc="normalised one-step forecasting errors")

    # --- Forecasts ----------------------------------------------------------------
    def forecast(self, horizon=None, step=None, at=None, level=DEFAULT_LEVELS, frame=False):
        """Forecasts at step, 2 step, ... up to horizon after the last
        observation (the fit's settings where not given) and at the times
        `at`, with prediction intervals at each level (percent, 50 to 99.9).
        A dict of arrays {"time", "forecast", "lo-80", "hi-80", ...}, or a
        DataFrame with frame=True."""
        levels = levels_of(level)
        at_numbers = None if at is None else self._numbers(at)
        ok, message, columns = self._native.forecast(
            None if horizon is None else float(horizon), None if step is None else float(step),
            at_numbers, levels)
        if not ok:
            raise StopError(message)
        out = {"time": self._times(columns["time"]),
               "forecast": columns["yhat"]}
        lo_names, hi_names = band_names("", levels)
        for name, lo, hi_name, hi in zip(lo_names, columns["lo"], hi_names, columns["hi"]):
            out[name[1:]], out[hi_name[1:]] = lo, hi
        if frame:
            import pandas as pd
            return pd.DataFrame(out)
        return out

    # --- Report ---------------------------------------------------------------------
    def report(self, format="text"):
        """The report karvo-batch writes for the same series and settings."""
        if format not in ("text", "rtf"):
            raise ValueError(f"format must be 'text' or 'rtf', not {format!r}")
        return self._native.report(format == "rtf")

    def __repr__(self):
        shown = ", ".join(f"{k}={v:.6g}" for k, v in self.constants.items())
        return f"<karvo.Fit {self.method}, {len(self._fitted['time'])} observations, {shown}>"


def fit(times, values=None, *, time_unit="D", **settings):
    """Fits one series as "Run Computation" does.

    times, values: numpy arrays or sequences; times are numbers, or
    datetimes (datetime64, or zoned pandas ones) counted in `time_unit`
    ("D", "h", "m", "s", ..., or "auto": the unit closest to the median
    spacing) from the first time; with `values` left out the one array
    given is the values at times 1, 2, 3, ... Values must be finite: leave
    missing observations out (karvo.forecast does so on a frame).

    Settings: method ("ses", "arima", "double", "dls-linear", "holt",
    "modified-holt", "holt-winters", "triple", "dls-quadratic"), criterion
    ("mse", "mae", "mape", "likelihood"), transform (None, "log", "sqrt",
    "logistic", "gompertz"), alpha, gamma, damping, delta, optimise (names
    of constants), period, harmonics (None: seasonal indices), multiplicative,
    init_count (None: all observations), horizon, step, confidence (the
    report's level: None, 50, 75, 90, 95, 99), digits, write_history,
    skip_failed_trials, and settings={"section.key": value} for any key of
    settings.ini. What is not given takes the settings file's default, as
    karvo-batch does with an empty settings file.

    Raises StopError with the program's message when the computation stops.
    The interpreter's lock is released while the computation runs."""
    if values is None:
        times, values = None, times
    t, v, clock, origin = series_arrays(times, values, time_unit)
    native = _karvo.fit(t, v, controls(**settings))
    raise_if_stopped(native)
    return Fit(native, clock, origin, time_unit)


def read_series(source, decimal_separator="."):
    """(times, values) of a series file or text in the program's series format
    (time<TAB>value or value lines, '*' a missing observation, '/' comments,
    ';' the end), read as the program reads it."""
    if isinstance(source, os.PathLike) or (isinstance(source, str) and "\n" not in source
                                            and os.path.exists(source)):
        with open(source, encoding="utf-8", errors="replace") as file:
            source = file.read()
    if decimal_separator not in (".", ","):
        raise ValueError(f"decimal_separator must be '.' or ',', not {decimal_separator!r}")
    read, times, values, message = _karvo.read_series(source, (".", ",").index(decimal_separator))
    if not read:
        raise StopError(message)
    return times, values
