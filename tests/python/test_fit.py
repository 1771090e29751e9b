"""karvo.fit on one series: results, stops, bad arrays, threads."""

import threading

import numpy as np
import pytest

import karvo
from conftest import DATA_FILES, read_series

SENSOR = read_series(next(p for p in DATA_FILES if p.name == "sensor_irregular.txt"))


def test_version_is_the_projects():
    import re
    from conftest import SOURCE_DIR
    project = re.search(r"project\(karvo VERSION (\S+)", (SOURCE_DIR / "CMakeLists.txt").read_text())
    assert karvo.__version__ == project.group(1)


def test_fit_reports_constants_search_and_arrays():
    times, values = SENSOR
    fit = karvo.fit(times, values, method="holt", optimise=("alpha", "gamma"), criterion="mae")
    assert list(fit.constants) == ["alpha", "gamma", "damping"]
    assert fit.optimised == {"alpha": True, "gamma": True, "damping": False}
    assert 0 < fit.alpha < 1 and 0 <= fit.gamma < 1 and fit.damping == 1
    assert fit.runs > 1
    np.testing.assert_array_equal(fit.times, times)
    np.testing.assert_array_equal(fit.values, values)
    assert fit.norm_errors.shape == values.shape
    assert "Holt method" in fit.report()
    assert fit.report("rtf").startswith("{\\rtf1")


def test_datetimes_are_counted_in_the_time_unit():
    days = np.datetime64("2024-01-01") + np.array([0, 1, 3, 4, 7, 8, 9, 12], dtype="timedelta64[D]")
    values = [5.0, 5.5, 5.2, 6.1, 6.0, 6.4, 6.2, 7.0]
    by_day = karvo.fit(days, values, optimise="alpha")
    by_hour = karvo.fit(days, values, optimise="alpha", time_unit="h")
    np.testing.assert_array_equal(by_day.times, days.astype("datetime64[ns]"))
    np.testing.assert_array_equal(by_hour.times, by_day.times)
    numbers = (days - days[0]).astype(float)   # counted from the first time
    assert by_day.report().split("\n", 2)[2] == karvo.fit(numbers, values, optimise="alpha").report().split("\n", 2)[2]


@pytest.mark.parametrize("times, values, settings, message", [
    ([1.0], [2.0], {}, "Number of observations must be at least 2"),
    ([1, 2, 2, 3], [1, 2, 3, 4], {}, "Times must form an increasing sequence"),
    ([1, 2, 3], [1, 0, 2], {"transform": "log"}, "Observations must be positive when using this type of transformation"),
    ([1, 2, 3], [1, 0, 2], {"criterion": "mape", "optimise": "alpha"}, "Observations must be positive when using MAPE as criterion"),
    ([1, 2, 3], [1, 2, 3], {"horizon": -1}, "Forecasting horizon must be a nonnegative number"),
    ([1, 2, 3], [1, 2, 3], {"alpha": 1.5}, None),
])
def test_a_stop_raises_the_programs_message(times, values, settings, message):
    with pytest.raises(karvo.StopError) as stopped:
        karvo.fit(times, values, **settings)
    assert isinstance(stopped.value, ValueError)
    if message:
        assert stopped.value.reason == message
        assert str(stopped.value) == message + ". Process stopped."


def test_a_floating_point_fault_gives_the_default_message():
    with pytest.raises(karvo.StopError, match="^Unspecified error ocured. Process stopped.$"):
        karvo.fit([1, 2, 3, 4], [1e308, -1e308, 1e308, -1e308], method="dls-quadratic")


@pytest.mark.parametrize("times, values, error, words", [
    ([1, 2, 3], [1, np.nan, 3], ValueError, "values must be finite: nan at index 1"),
    ([1, np.inf, 3], [1, 2, 3], ValueError, "times must be finite: inf at index 1"),
    ([1, 2], [1, 2, 3], ValueError, "differ in length: 2 and 3"),
    ([1, 2, 3], ["a", "b", "c"], TypeError, "values must hold numbers"),
    ([1, 2, 3], [[1, 2, 3]], ValueError, "one-dimensional"),
    (np.array(["2024-01-01", "NaT"], dtype="datetime64[D]"), [1, 2], ValueError, "NaT"),
    (np.array(["2024-01-01T00:00:00.000000001", "2024-01-02"], dtype="datetime64[ns]"), [1, 2], ValueError,
     "finer than a microsecond"),
])
def test_bad_arrays_are_named(times, values, error, words):
    with pytest.raises(error, match=words.replace("(", r"\(")):
        karvo.fit(times, values)


@pytest.mark.parametrize("settings, words", [
    ({"method": "holt_winters"}, "method must be one of"),
    ({"optimise": ("alpha", "beta")}, "not 'beta'"),
    ({"colour": 3}, "unknown setting 'colour'"),
    ({"settings": {"method_specification.no_such_key": 1}}, "no setting \"method_specification.no_such_key\""),
])
def test_bad_settings_are_named(settings, words):
    with pytest.raises((ValueError, TypeError), match=words):
        karvo.fit([1, 2, 3], [1, 2, 3], **settings)


def test_fits_on_several_threads_equal_fits_alone():
    series = [read_series(path) for path in DATA_FILES]
    settings = dict(method="holt-winters", period=12, optimise=("alpha", "gamma", "delta"))
    alone = [karvo.fit(t, v, **settings).report() for t, v in series]
    together = [None] * (4 * len(series))

    def work(k):
        t, v = series[k % len(series)]
        together[k] = karvo.fit(t, v, **settings).report()

    threads = [threading.Thread(target=work, args=(k,)) for k in range(len(together))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for k, report in enumerate(together):
        assert report.split("\n", 2)[2] == alone[k % len(series)].split("\n", 2)[2]
