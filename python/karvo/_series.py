"""Times and values as the computation takes them: float64, one-dimensional,
finite. Datetimes become numbers of a unit counted from the series' own
first time, from whole microseconds, as a table run counts them; zoned ones
are taken as UTC instants and go back in their zone."""

import numpy as np

AUTO = "auto"
# The units "auto" chooses among, with their seconds, shortest first.
_AUTO_UNITS = (("s", 1.0), ("m", 60.0), ("h", 3600.0), ("D", 86400.0), ("W", 604800.0))
_MICROSECOND = np.timedelta64(1, "us")


def _fixed_unit_microseconds(time_unit):
    try:
        micros = np.timedelta64(1, time_unit) / _MICROSECOND
    except (TypeError, ValueError):
        micros = 0.0
    if not micros >= 1 or micros != int(micros):
        raise ValueError("time_unit must be 'auto' or a fixed span of at least a microsecond "
                         f"('W', 'D', 'h', 'm', 's', 'ms', 'us'), not {time_unit!r}")
    return float(micros)


class Clock:
    """How datetimes become the computation's numbers and back: `unit` of
    numpy's names ("D", "h", "m", "s", ...), `zone` the times' zone or None."""

    def __init__(self, unit, zone=None):
        self.unit, self.zone = unit, zone
        self._micros = _fixed_unit_microseconds(unit)
        # Whole seconds are scaled as the table run scales them: to the same last bit.
        self._seconds = self._micros / 1e6 if self._micros % 1e6 == 0 else None

    def numbers(self, micros, origin):
        return (micros - origin).astype(np.float64) / self._micros

    def datetimes(self, numbers, origin):
        """datetime64[ns] of numbers from `origin`, rounded to the microsecond
        (halves away from zero), in the zone when there is one."""
        numbers = np.asarray(numbers, dtype=np.float64)
        scaled = numbers * self._seconds * 1e6 if self._seconds is not None else numbers * self._micros
        whole = np.trunc(scaled)
        rounded = whole + np.where(np.abs(scaled - whole) >= 0.5, np.sign(scaled), 0.0)
        moments = (origin + rounded.astype(np.int64)).astype("datetime64[us]").astype("datetime64[ns]")
        return self.zoned(moments)

    def zoned(self, moments):
        if self.zone is None:
            return moments
        import pandas as pd
        return pd.DatetimeIndex(moments).tz_localize("UTC").tz_convert(self.zone)


def utc_datetimes(times):
    """(datetime64 array of UTC instants, zone) of datetimes, zoned or not;
    (None, None) for other times."""
    zone = getattr(getattr(times, "dtype", None), "tz", None) or getattr(times, "tz", None)
    if zone is not None:
        import pandas as pd
        moments = pd.DatetimeIndex(times if np.ndim(times) else [times])
        return moments.tz_convert("UTC").tz_localize(None).to_numpy(), zone
    times = np.asarray(times)
    return (times, None) if times.dtype.kind == "M" else (None, None)


def microseconds(datetimes):
    """int64 microseconds since 1970-01-01 UTC; finer times are refused, not rounded."""
    if np.isnat(datetimes).any():
        raise ValueError(f"times hold a missing datetime (NaT) at index {int(np.argmax(np.isnat(datetimes)))}")
    micros = datetimes.astype("datetime64[us]")
    finer = micros != datetimes
    if finer.any():
        raise ValueError(f"times finer than a microsecond are not supported: {datetimes[np.argmax(finer)]} "
                         f"at index {int(np.argmax(finer))}")
    return micros.astype(np.int64)


def auto_unit(micros, codes, origins):
    """The unit closest to 1 for the median spacing of the series (rows in
    time order within each series code, `origins` each row's series' first
    time), as a table run chooses it; a series with equal times does not
    compute and is left out."""
    seconds = (micros - origins).astype(np.float64) / 1e6
    same = codes[1:] == codes[:-1]
    stopped = np.unique(codes[1:][same & (np.diff(micros) == 0)])
    spacing = np.diff(seconds)[same & ~np.isin(codes[1:], stopped)]
    if not len(spacing):
        return "s"
    distance = np.abs(np.log(spacing[:, None] / np.array([s for _, s in _AUTO_UNITS])))
    chosen = np.sort(np.argmin(distance, axis=1))[(len(spacing) + 1) // 2 - 1]
    return _AUTO_UNITS[chosen][0]


def _numbers(name, array):
    array = np.asarray(array)
    if array.dtype.kind not in "biuf":
        raise TypeError(f"{name} must hold numbers, not {array.dtype}")
    array = np.ascontiguousarray(array, dtype=np.float64)
    if array.ndim != 1:
        raise ValueError(f"{name} must be one-dimensional, not of shape {array.shape}")
    if not np.isfinite(array).all():
        at = int(np.argmax(~np.isfinite(array)))
        hint = " (leave missing observations out, or give a frame to karvo.forecast, which does)" \
            if name == "values" and np.isnan(array[at]) else ""
        raise ValueError(f"{name} must be finite: {array[at]} at index {at}{hint}")
    return array


def numeric_times(times):
    return _numbers("times", times)


def series_arrays(times, values, time_unit="D"):
    """(times, values, clock, origin) checked; clock None for numeric times,
    times None counts 1, 2, 3, ..."""
    values = _numbers("values", values)
    clock = origin = None
    if times is None:
        times = np.arange(1, len(values) + 1, dtype=np.float64)
    else:
        utc, zone = utc_datetimes(times)
        if utc is None:
            times = numeric_times(times)
        else:
            micros = microseconds(utc.ravel())
            origin = int(micros.min()) if len(micros) else 0
            if time_unit == AUTO:
                time_unit = auto_unit(np.sort(micros), np.zeros(len(micros), dtype=np.int64), origin)
            clock = Clock(time_unit, zone)
            times = clock.numbers(micros, origin)
    if len(times) != len(values):
        raise ValueError(f"times and values differ in length: {len(times)} and {len(values)}")
    return times, values, clock, origin
