"""karvo.forecast, fitted and params over a long DataFrame: the numbers of
karvo.fit on each series alone, on any number of threads, a stopped series
reported beside the others."""

import numpy as np
import pandas as pd
import pytest

import karvo
from conftest import DATA_FILES, read_series

SETTINGS = dict(method="holt", optimise=("alpha", "gamma"), criterion="mae")


def long_frame(with_bad=True):
    parts = []
    for path in DATA_FILES:
        times, values = read_series(path)
        parts.append(pd.DataFrame({"unique_id": path.stem, "ds": times, "y": values}))
    if with_bad:
        parts.append(pd.DataFrame({"unique_id": "constant_bad", "ds": [1.0, 2.0, 2.0], "y": [1.0, 2.0, 3.0]}))
    # Rows of the series interleaved and out of time order.
    return pd.concat(parts, ignore_index=True).sample(frac=1, random_state=7)


@pytest.fixture(scope="module")
def frame():
    return long_frame()


@pytest.fixture(scope="module")
def alone():
    return {p.stem: karvo.fit(*read_series(p), **SETTINGS) for p in DATA_FILES}


@pytest.mark.parametrize("rows", ["shuffled", "in time order"])
def test_forecasts_equal_each_fit_alone(frame, alone, rows):
    if rows == "in time order":
        frame = frame.sort_values(["unique_id", "ds"], kind="stable")
    out = karvo.forecast(frame, h=6, level=(80, 95), step=1.5, **SETTINGS)
    assert list(out.columns) == ["unique_id", "ds", "holt", "holt-lo-80", "holt-hi-80", "holt-lo-95",
                                 "holt-hi-95", "status"]
    for name, fit in alone.items():
        rows = out[out.unique_id == name]
        expected = fit.forecast(horizon=6, step=1.5, level=(80, 95))
        np.testing.assert_array_equal(rows.ds, expected["time"])
        np.testing.assert_array_equal(rows.holt, expected["forecast"])
        np.testing.assert_array_equal(rows["holt-lo-80"], expected["lo-80"])
        np.testing.assert_array_equal(rows["holt-hi-95"], expected["hi-95"])
        assert (rows.status == "ok").all()


def test_a_stopped_series_is_reported_and_the_others_kept(frame):
    out = karvo.forecast(frame, h=3, **SETTINGS)
    bad = out[out.unique_id == "constant_bad"]
    assert len(bad) == 1 and bad.status.iloc[0] == "Times must form an increasing sequence"
    assert bad.holt.isna().all()
    assert set(out.unique_id) == {p.stem for p in DATA_FILES} | {"constant_bad"}
    params = karvo.params(frame, **SETTINGS).set_index("unique_id")
    assert params.loc["constant_bad", "status"] == "Times must form an increasing sequence"


def test_fitted_and_params_equal_each_fit_alone(frame, alone):
    fitted = karvo.fitted(frame, **SETTINGS)
    params = karvo.params(frame, **SETTINGS).set_index("unique_id")
    for name, fit in alone.items():
        rows = fitted[fitted.unique_id == name]
        np.testing.assert_array_equal(rows.ds, fit.times)
        np.testing.assert_array_equal(rows.y, fit.values)
        np.testing.assert_array_equal(rows.holt, fit.fitted)
        np.testing.assert_array_equal(rows.smoothed, fit.smoothed)
        np.testing.assert_array_equal(rows.norm_error, fit.norm_errors)
        row = params.loc[name]
        assert row.alpha == fit.alpha and row.gamma == fit.gamma and row.runs == fit.runs
        assert row.alpha_optimised and not row.damping_optimised
        assert row.criterion == "Minimal MAE" and row.criterion_value == fit.criterion_value
        for statistic, value in fit.statistics.items():
            assert row[statistic] == value or (value is None and pd.isna(row[statistic])), statistic


def test_threads_do_not_change_the_numbers(frame):
    many = pd.concat([frame.assign(unique_id=frame.unique_id + f"-{k}") for k in range(8)])
    one = karvo.forecast(many, h=4, n_jobs=1, method="holt-winters", period=4,
                         optimise=("alpha", "gamma", "delta"))
    several = karvo.forecast(many, h=4, n_jobs=4, method="holt-winters", period=4,
                             optimise=("alpha", "gamma", "delta"))
    pd.testing.assert_frame_equal(one, several)


def test_datetimes_come_back_as_datetimes():
    start = np.datetime64("2024-03-01T00:00")
    df = pd.DataFrame({"unique_id": "a", "ds": start + np.array([0, 6, 12, 30, 36, 48]).astype("timedelta64[h]"),
                       "y": [1.0, 1.2, 1.1, 1.5, 1.4, 1.7]})
    out = karvo.forecast(df, h=12, step=6, level=(), time_unit="h")
    assert list(out.ds) == list(pd.to_datetime(["2024-03-03T06:00", "2024-03-03T12:00"]))
    assert list(karvo.fitted(df, time_unit="h").ds) == list(df.ds)


@pytest.mark.parametrize("call, error, words", [
    (lambda df: karvo.forecast(df, target_col="value"), KeyError, "no column 'value'"),
    (lambda df: karvo.forecast(df.assign(y="x")), TypeError, "must hold numbers"),
    (lambda df: karvo.forecast(df, n_jobs=0), ValueError, "n_jobs"),
    (lambda df: karvo.forecast(df, level=(40,)), ValueError, "levels must lie from 50"),
])
def test_mistakes_in_the_call_raise(frame, call, error, words):
    with pytest.raises(error, match=words):
        call(frame)


def test_an_empty_frame_gives_the_columns():
    empty = long_frame().iloc[:0]
    out = karvo.forecast(empty, h=3, method="ses")
    assert len(out) == 0 and list(out.columns)[:3] == ["unique_id", "ds", "ses"]
