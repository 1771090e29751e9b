"""karvo.fit: one series, the whole "Run Computation", and what it found."""

import numpy as np

from . import _karvo
from ._errors import StopError
from ._series import series_arrays
from ._settings import CONSTANTS, assignments

# Constants each method uses, by method code: the third constant is the
# damping constant of codes 0, 2 and 3 and the delta constant of code 4.
_CONSTANTS_OF_CODE = {0: ("alpha", "gamma", "damp"), 1: ("alpha",), 2: ("alpha", "gamma", "damp"),
                      3: ("alpha", "gamma", "damp"), 4: ("alpha", "gamma", "delta"),
                      5: ("alpha",), 6: ("alpha",), 7: ("alpha",), 8: ("alpha",)}


def raise_if_stopped(native):
    if not native.completed:
        raise StopError(native.stop_message)


class Fit:
    """The result of one karvo.fit: constants, statistics, arrays, forecasts, report."""

    def __init__(self, native, datetimes=False, time_unit="D"):
        self._native = native
        self._datetimes = datetimes
        self.time_unit = time_unit

    # --- Constants and search ----------------------------------------------
    @property
    def constants(self):
        """{name: value} of the constants the method uses."""
        return {name: self._value(name) for name in _CONSTANTS_OF_CODE[self._native.method_code]}

    @property
    def optimised(self):
        """{name: True when the criterion chose it} for the constants the method uses."""
        return {name: self._optimised(name) for name in _CONSTANTS_OF_CODE[self._native.method_code]}

    def _value(self, name):
        n = self._native
        return {"alpha": n.alpha, "gamma": n.gamma, "damp": n.delta, "delta": n.delta}[name]

    def _optimised(self, name):
        n = self._native
        return {"alpha": n.optimize_alpha, "gamma": n.optimize_gamma, "damp": n.optimize_delta,
                "delta": n.optimize_delta}[name]

    alpha = property(lambda self: self._native.alpha)
    gamma = property(lambda self: self._value("gamma") if "gamma" in self.constants else None)
    damp = property(lambda self: self._value("damp") if "damp" in self.constants else None)
    delta = property(lambda self: self._value("delta") if "delta" in self.constants else None)
    runs = property(lambda self: self._native.runs, doc="engine runs of the computation")
    criterion_value = property(lambda self: self._native.criterion_value)
    messages = property(lambda self: list(self._native.messages))

    # --- Arrays -------------------------------------------------------------
    @property
    def times(self):
        from ._series import times_from_numbers
        return times_from_numbers(self._native.times, self._datetimes, self.time_unit)

    values = property(lambda self: self._native.values)
    norm_errors = property(lambda self: self._native.norm_errors,
                           doc="normalised one-step forecasting errors of the observations")

    # --- Report -------------------------------------------------------------
    def report(self, format="text"):
        """The report karvo-batch writes for the same series and settings."""
        if format not in ("text", "rtf"):
            raise ValueError(f"format must be 'text' or 'rtf', not {format!r}")
        return self._native.report(format == "rtf")

    def __repr__(self):
        shown = ", ".join(f"{k}={v:.6g}" for k, v in self.constants.items())
        return f"<karvo.Fit {self._native.obs_count} observations, {shown}>"


def fit(times, values=None, *, time_unit="D", **settings):
    """Fits one series: numpy arrays or sequences of times (numbers, or
    datetime64 counted in `time_unit`) and values; `values` alone when the
    times are 1, 2, 3, ... Keywords: method, criterion, transform, alpha,
    gamma, damp, delta, optimise, period, harmonics, multiplicative,
    init_count, horizon, step, confidence, digits, skip_failed_trials and
    settings={"section.key": value}; what is not given takes the settings
    file's default. Raises StopError with the program's message when the
    computation stops."""
    if values is None:
        times, values = None, times
    t, v, datetimes = series_arrays(times, values, time_unit)
    native = _karvo.fit(t, v, assignments(**settings))
    raise_if_stopped(native)
    return Fit(native, datetimes, time_unit)


def read_series(source, decimal_separator="."):
    """(times, values) of a series file or text in the program's series format
    (time<TAB>value or value lines, '*' a missing observation, '/' comments,
    ';' the end), read as the program reads it."""
    import os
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
