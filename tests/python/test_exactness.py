"""The module's numbers are karvo-batch's: every example series, every method."""

import pytest

import karvo
from karvo._settings import METHODS, assignments
from conftest import DATA_FILES, read_series, without_date

# Every constant a method has is chosen by the criterion, so the searches run too.
OPTIMISED = {"ses": ("alpha", "gamma", "damping"), "holt": ("alpha", "gamma", "damping"),
             "modified-holt": ("alpha", "gamma", "damping"), "holt-winters": ("alpha", "gamma", "delta")}


def settings_of(method):
    # Every number of the report with 14 significant digits, the in-sample rows included.
    settings = dict(method=method, optimise=OPTIMISED.get(method, ("alpha",)), horizon=8, step=2,
                    digits=14, write_history=True, confidence=None)
    if method == "holt-winters":
        settings["period"] = 4
    return settings


@pytest.mark.parametrize("method", METHODS)
@pytest.mark.parametrize("data_file", DATA_FILES, ids=lambda p: p.stem)
def test_report_equals_the_batch_tools(batch, data_file, method):
    settings = settings_of(method)
    native = batch(data_file, assignments(**settings))
    times, values = read_series(data_file)
    try:
        report = karvo.fit(times, values, **settings).report()
    except karvo.StopError as stopped:
        assert native.returncode == 1
        assert native.stderr.strip().endswith(str(stopped))
        return
    assert native.returncode == 0, native.stderr
    assert without_date(report) == without_date(native.stdout)


def table_rows(report, heading):
    """The number rows under a heading of a report, as lists of texts."""
    lines = report.splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith(heading)) + 3
    rows = []
    for line in lines[start:]:
        cells = line.split("\t")
        if len(cells) < 3 or not cells[0].isdigit():
            break
        rows.append(cells[1:])
    return rows


def printed(x):
    """What the report prints of x with 14 significant digits, read back."""
    return float(f"{x:.14g}")


@pytest.mark.parametrize("method", METHODS)
def test_arrays_and_forecasts_equal_the_batch_tools_printed_numbers(batch, method):
    data_file = next(p for p in DATA_FILES if p.name == "monthly_sales.txt")
    settings = settings_of(method)
    native = batch(data_file, assignments(**settings))
    assert native.returncode == 0, native.stderr
    fit = karvo.fit(*read_series(data_file), **settings)
    history = table_rows(native.stdout, "Historical forecasts and smoothed values")
    assert len(history) == len(fit.values)
    for name, column in (("times", 0), ("values", 1), ("smoothed", 2), ("fitted", 3)):
        assert [printed(x) for x in getattr(fit, name)] == [float(row[column]) for row in history], name
    future = table_rows(native.stdout, "Future forecasts")
    ahead = fit.forecast(level=())
    assert [printed(x) for x in ahead["time"]] == [float(row[0]) for row in future]
    assert [printed(x) for x in ahead["forecast"]] == [float(row[1]) for row in future]


@pytest.mark.parametrize("settings", [
    dict(method="holt-winters", period=12, harmonics=2, optimise=("alpha", "gamma"), criterion="likelihood",
         confidence=90, digits=10, write_history=True),
    dict(method="holt", transform="log", criterion="mape", optimise=("alpha",), init_count=4,
         settings={"settings.results_decimal_separator": 1}),
])
def test_other_settings_and_the_rtf_report_equal_the_batch_tools(batch, tmp_path, settings):
    data_file = next(p for p in DATA_FILES if p.name == "monthly_sales.txt")
    rtf = tmp_path / "report.rtf"
    native = batch(data_file, assignments(**settings), "--report", str(rtf))
    assert native.returncode == 0, native.stderr
    fit = karvo.fit(*read_series(data_file), **settings)
    assert without_date(fit.report("rtf")) == without_date(rtf.read_text())
