"""Times and values as the computation takes them: float64, one-dimensional,
finite; datetimes as numbers of `time_unit` since 1970-01-01."""

import numpy as np

_EPOCH = np.datetime64("1970-01-01T00:00:00", "ns")


def is_datetime(array):
    return np.asarray(array).dtype.kind == "M"


def times_as_numbers(times, time_unit):
    """Numeric times; datetime64 ones counted in `time_unit` ("D", "h", "m", "s", ...)."""
    times = np.asarray(times)
    if is_datetime(times):
        if np.isnat(times).any():
            raise ValueError(f"times hold a missing datetime (NaT) at index {int(np.argmax(np.isnat(times)))}")
        elapsed = times.astype("datetime64[ns]") - _EPOCH
        return elapsed / np.timedelta64(1, time_unit)
    return _numbers("times", times)


def times_from_numbers(numbers, datetimes, time_unit):
    """Numbers back to datetime64[ns] when the input times were datetimes."""
    if not datetimes:
        return numbers
    ns = np.round(np.asarray(numbers) * (np.timedelta64(1, time_unit) / np.timedelta64(1, "ns")))
    return _EPOCH + ns.astype("int64").astype("timedelta64[ns]")


def _numbers(name, array):
    array = np.asarray(array)
    if array.dtype.kind not in "biuf":
        raise TypeError(f"{name} must hold numbers, not {array.dtype}")
    array = np.ascontiguousarray(array, dtype=np.float64)
    if array.ndim != 1:
        raise ValueError(f"{name} must be one-dimensional, not of shape {array.shape}")
    if not np.isfinite(array).all():
        at = int(np.argmax(~np.isfinite(array)))
        raise ValueError(f"{name} must be finite: {array[at]} at index {at}")
    return array


def series_arrays(times, values, time_unit="D"):
    """(times, values, datetimes) checked; times None counts 1, 2, 3, ..."""
    values = _numbers("values", values)
    datetimes = times is not None and is_datetime(times)
    if times is None:
        times = np.arange(1, len(values) + 1, dtype=np.float64)
    else:
        times = times_as_numbers(times, time_unit)
    if len(times) != len(values):
        raise ValueError(f"times and values differ in length: {len(times)} and {len(values)}")
    return times, values, datetimes
