"""KARVO from Python: exponential smoothing and forecasting of irregularly
spaced time series, on the same computation as the karvo programs.

    import karvo
    f = karvo.fit(times, values, method="holt", optimise=("alpha", "gamma"))
    f.alpha, f.statistics, f.forecast(horizon=10, level=(80, 95))
    print(f.report())

    karvo.forecast(df, h=12, level=(80, 95))     # long DataFrame, many series
    karvo.dask.forecast(ddf, h=12)               # the same on a Dask cluster
"""

from ._karvo import __version__
from ._errors import StopError

__all__ = ["__version__", "StopError", "fit", "Fit", "read_series", "forecast", "fitted", "params", "dask"]

# numpy and pandas are loaded on first use: `import karvo` stays light.
_lazy = {"fit": "._fit", "Fit": "._fit", "read_series": "._fit", "forecast": "._frames", "fitted": "._frames",
         "params": "._frames"}


def __getattr__(name):
    import importlib
    if name == "dask":
        return importlib.import_module(".dask", __name__)
    if name in _lazy:
        return getattr(importlib.import_module(_lazy[name], __name__), name)
    raise AttributeError(f"module 'karvo' has no attribute {name!r}")
