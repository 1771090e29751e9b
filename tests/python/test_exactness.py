"""The module's numbers are karvo-batch's: every example series, every method."""

import pytest

import karvo
from karvo._settings import METHODS, assignments
from conftest import DATA_FILES, read_series, without_date

# Every constant a method has is chosen by the criterion, so the searches run too.
OPTIMISED = {"ses": ("alpha", "gamma", "damping"), "holt": ("alpha", "gamma", "damping"),
             "modified-holt": ("alpha", "gamma", "damping"), "holt-winters": ("alpha", "gamma", "delta")}


def settings_of(method):
    settings = dict(method=method, optimise=OPTIMISED.get(method, ("alpha",)), horizon=8, step=2)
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
