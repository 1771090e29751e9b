"""Dated series in frames and fits: times counted from each series' own
first time in whole microseconds, zoned times, missing values left out;
the numbers of karvo-batch's table run on the same rows."""

import csv
import subprocess

import numpy as np
import pandas as pd
import pytest

import karvo
from conftest import BUILD_DIR

SETTINGS = dict(method="holt-winters", period=4, harmonics=1, optimise=("alpha", "gamma"))
OFFSETS_MS = np.array([0, 1_250, 2_004, 3_767, 5_001, 6_120, 7_333, 8_999, 10_010, 11_500, 12_750, 14_002])


def dated_frame(start="2024-05-17T08:30:28.767"):
    """Two series of millisecond timestamps, a missing value in one."""
    parts = []
    for k, name in enumerate(("a", "b")):
        y = 10 + np.sin(np.arange(len(OFFSETS_MS)) * 1.3 + k) + 0.1 * np.arange(len(OFFSETS_MS))
        if name == "b":
            y[4] = np.nan
        ds = np.datetime64(start, "ms") + (OFFSETS_MS + 400 * k).astype("timedelta64[ms]")
        parts.append(pd.DataFrame({"unique_id": name, "ds": ds.astype("datetime64[ns]"), "y": y}))
    return pd.concat(parts, ignore_index=True)


def table_run(tmp_path, frame, *options):
    """karvo-batch --table on the frame's rows: its forecasts and params rows."""
    rows = tmp_path / "rows.csv"
    texts = frame.assign(ds=frame.ds.dt.strftime("%Y-%m-%dT%H:%M:%S.%f"), y=frame.y.map(repr))
    texts.replace({"y": {"nan": ""}}).to_csv(rows, index=False)
    out = tmp_path / "out.csv"
    settings = tmp_path / "settings.ini"
    settings.write_text("")
    command = [str(BUILD_DIR / "batch" / "karvo-batch"), "--settings", str(settings), "--method", "holt-winters",
               "--period", "4", "--harmonics", "1", "--optimise", "alpha,gamma",
               "--table", str(rows), "--output", str(out), *options]
    run = subprocess.run(command, capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stderr

    def rows_of(kind):
        with open(tmp_path / f"out.{kind}.csv", newline="") as file:
            return list(csv.DictReader(file))
    return rows_of("forecasts"), rows_of("params")


@pytest.mark.parametrize("unit, option", [("s", "s"), ("auto", "auto")])
def test_dated_forecasts_equal_the_table_runs(tmp_path, unit, option):
    frame = dated_frame()
    ours = karvo.forecast(frame, h=6, step=1.5, level=(80,), time_unit=unit, **SETTINGS)
    theirs, params = table_run(tmp_path, frame, "--time-unit", option, "--horizon", "6", "--step", "1.5",
                               "--level", "80")
    assert len(ours) == len(theirs) and (ours.status == "ok").all()
    for row, text in zip(ours.itertuples(index=False), theirs):
        assert text["unique_id"] == row.unique_id
        assert pd.Timestamp(text["ds"].rstrip("Z")) == row.ds
        assert float(text["yhat"]) == row[2]
        assert float(text["lo-80"]) == row[3] and float(text["hi-80"]) == row[4]
    assert [int(p["missing"]) for p in params] == list(karvo.params(frame, time_unit=unit, **SETTINGS).missing)


def test_a_missing_value_is_left_out_and_counted():
    frame = dated_frame()
    whole = frame.dropna()
    for function in (karvo.forecast, karvo.fitted):
        pd.testing.assert_frame_equal(function(frame, time_unit="s", **SETTINGS).reset_index(drop=True),
                                      function(whole, time_unit="s", **SETTINGS).reset_index(drop=True))
    params = karvo.params(frame, time_unit="s", **SETTINGS).set_index("unique_id")
    assert params.status.tolist() == ["ok", "ok"] and params.missing.tolist() == [0, 1]
    only_missing = pd.DataFrame({"unique_id": ["c", "c"], "ds": [1.0, 2.0], "y": [np.nan, np.nan]})
    row = karvo.params(only_missing).iloc[0]
    assert row.missing == 2 and row.status != "ok"


def test_the_numbers_do_not_depend_on_when_the_series_began():
    late, early = dated_frame(), dated_frame(start="1987-11-02T23:59:59.001")
    shift = late.ds.iloc[0] - early.ds.iloc[0]
    ours, theirs = (karvo.forecast(f, h=5, time_unit="s", **SETTINGS) for f in (late, early))
    np.testing.assert_array_equal(ours["holt-winters"], theirs["holt-winters"])
    assert (ours.ds - theirs.ds == shift).all()
    fit = karvo.fit(late.ds[:12].to_numpy(), late.y[:12].to_numpy(), time_unit="s", **SETTINGS)
    # Millisecond times come back exactly.
    np.testing.assert_array_equal(fit.times, late.ds[:12].to_numpy())
    asked = late.ds.iloc[11] + pd.Timedelta(milliseconds=1_501)
    assert asked in list(fit.forecast(at=asked.to_datetime64())["time"])


@pytest.mark.parametrize("zone", ["UTC", "Europe/Helsinki", "America/St_Johns"])
def test_zoned_times_are_their_utc_instants_and_go_back_in_their_zone(zone):
    naive = dated_frame()
    zoned = naive.assign(ds=naive.ds.dt.tz_localize("UTC").dt.tz_convert(zone))
    for function in (karvo.forecast, karvo.fitted):
        ours, plain = function(zoned, time_unit="s", **SETTINGS), function(naive, time_unit="s", **SETTINGS)
        assert str(ours.ds.dt.tz) == zone
        pd.testing.assert_series_equal(ours.ds.dt.tz_convert("UTC").dt.tz_localize(None), plain.ds)
        pd.testing.assert_frame_equal(ours.drop(columns="ds"), plain.drop(columns="ds"))
    fit = karvo.fit(zoned.ds[:12], zoned.y[:12], time_unit="s", **SETTINGS)
    assert list(fit.times) == list(zoned.ds[:12])
