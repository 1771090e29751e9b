#!/usr/bin/env python3
"""Series per second of the Python module on a Dask LocalCluster of 1, 2, 4
and 8 worker processes (one thread each), beside a plain single-process loop
of statsmodels' ExponentialSmoothing over the same series, and the module's
own cost per series against the same fit inside karvo-batch.

    PYTHONPATH=build/python python3 bench/python_throughput.py \\
        [--series 100000] [--hw-series 2000] [--workers 1 2 4 8] [--sm-series 200]

Series: 200 observations at irregular times (exponential gaps of mean 1),
level + slow trend + a season of period 12 + noise, seeded: the same series
for every run. Cases: SES with alpha optimised, and Holt-Winters of period 12
with alpha, gamma and delta optimised. The series are made on the workers and
held there before the clock starts; the clock covers the fits and the
forecast rows coming back. statsmodels fits a sample of the series (it takes
no times, so it sees the values as if regularly spaced); its rate is
series per second over that sample.
"""

import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time
import warnings

import numpy as np
import pandas as pd

import karvo
from karvo._settings import assignments as setting_assignments, controls as setting_controls

OBSERVATIONS = 200
PARTITIONS = 64
CASES = {
    "ses": dict(method="ses", optimise=("alpha",)),
    "holt-winters": dict(method="holt-winters", period=12, optimise=("alpha", "gamma", "delta")),
}


def series(first, count, observations=OBSERVATIONS):
    """Series first .. first + count - 1 as a long frame (unique_id, ds, y)."""
    ids, times, values = [np.zeros(0, np.int64)], [np.zeros(0)], [np.zeros(0)]
    for k in range(first, first + count):
        rng = np.random.default_rng(k)
        t = np.cumsum(rng.exponential(1.0, observations))
        y = 50 + 0.02 * t + 3 * np.sin(2 * np.pi * t / 12) + rng.normal(0, 1, observations)
        ids.append(np.full(observations, k, dtype=np.int64))
        times.append(t)
        values.append(y)
    return pd.DataFrame({"unique_id": np.concatenate(ids), "ds": np.concatenate(times),
                         "y": np.concatenate(values)})


def cluster_rate(workers, count, settings):
    import dask
    import dask.dataframe as dd
    import distributed
    import karvo.dask
    with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address="127.0.0.1:0", silence_logs=40) as cluster, \
            distributed.Client(cluster) as client:
        # One partitioning for every number of workers.
        size = -(-count // PARTITIONS)
        parts = [dask.delayed(series)(s, min(size, count - s)) for s in range(0, count, size)]
        ddf = dd.from_delayed(parts, meta=series(0, 0))
        ddf = client.persist(ddf)
        distributed.wait(ddf)
        started = time.perf_counter()
        out = karvo.dask.forecast(ddf, h=12, level=(80, 95), partitioned=True, **settings).compute()
        elapsed = time.perf_counter() - started
    stopped = int((out.status != "ok").sum())
    return count / elapsed, elapsed, stopped


def statsmodels_rate(count, case):
    from statsmodels.tsa.holtwinters import ExponentialSmoothing
    frame = series(0, count)
    groups = [g.y.to_numpy() for _, g in frame.groupby("unique_id", sort=False)]
    started = time.perf_counter()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        for y in groups:
            if case == "ses":
                model = ExponentialSmoothing(y)
            else:
                model = ExponentialSmoothing(y, trend="add", seasonal="add", seasonal_periods=12)
            model.fit().forecast(12)
    elapsed = time.perf_counter() - started
    return count / elapsed, elapsed


def overhead(batch, repeats):
    """Seconds per 200-point SES fit: through karvo.fit (the whole call), the
    native computation inside that call, and karvo-batch's own clock around
    the same computation (reading the file, search, engine, report)."""
    from karvo import _karvo
    frame = series(0, 1)
    t, y = frame.ds.to_numpy(), frame.y.to_numpy()
    settings = CASES["ses"]
    assignments = setting_assignments(**settings)
    for _ in range(50):
        karvo.fit(t, y, **settings)
    calls, native = [], []
    for _ in range(repeats):
        started = time.perf_counter()
        karvo.fit(t, y, **settings)
        calls.append(time.perf_counter() - started)
        native.append(_karvo.fit(t, y, setting_controls(**settings)).run_seconds)
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        (tmp / "series.txt").write_text("".join(f"{a!r}\t{b!r}\n" for a, b in zip(t, y)))
        (tmp / "settings.ini").write_text("")
        command = [str(batch), "--settings", str(tmp / "settings.ini"), "--timing", "--report", str(tmp / "r.txt")]
        for assignment in assignments:
            command += ["--set", assignment]
        inside = []
        for _ in range(max(repeats // 10, 5)):
            err = subprocess.run(command + [str(tmp / "series.txt")], capture_output=True, text=True,
                                 check=True).stderr
            inside.append(float(err.split("run_seconds ")[1].split()[0]))
    return statistics.median(calls), statistics.median(native), statistics.median(inside)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--series", type=int, default=100_000, help="SES series (default 10^5)")
    parser.add_argument("--hw-series", type=int, default=2_000, help="Holt-Winters series")
    parser.add_argument("--workers", type=int, nargs="+", default=[1, 2, 4, 8])
    parser.add_argument("--sm-series", type=int, default=200, help="statsmodels sample of SES series")
    parser.add_argument("--sm-hw-series", type=int, default=50, help="statsmodels sample of Holt-Winters series")
    parser.add_argument("--batch", default=str(pathlib.Path(__file__).resolve().parents[1] / "build/batch/karvo-batch"))
    parser.add_argument("--repeats", type=int, default=1000, help="karvo.fit calls for the overhead")
    args = parser.parse_args()

    print(f"karvo {karvo.__version__}, {os.cpu_count()} cores, load average {os.getloadavg()[0]:.1f}")
    call, native, inside = overhead(args.batch, args.repeats)
    print(f"200-point SES fit, medians: karvo.fit call {call * 1e6:.1f} us, its native computation "
          f"{native * 1e6:.1f} us (module overhead {100 * (call - native) / native:+.1f} %), "
          f"karvo-batch's computation {inside * 1e6:.1f} us (karvo.fit against it {100 * (call - inside) / inside:+.1f} %)")
    for case, count, sm_count in (("ses", args.series, args.sm_series),
                                  ("holt-winters", args.hw_series, args.sm_hw_series)):
        sm, sm_elapsed = statsmodels_rate(sm_count, case)
        print(f"{case}: statsmodels loop {sm:.1f} series/s ({sm_count} series, {sm_elapsed:.1f} s)")
        base = None
        for workers in args.workers:
            rate, elapsed, stopped = cluster_rate(workers, count, CASES[case])
            base = base or rate / workers
            print(f"{case}: {workers} workers {rate:.0f} series/s ({count} series, {elapsed:.1f} s, "
                  f"{stopped} stopped), efficiency {rate / (workers * base):.2f}, {rate / sm:.1f}x statsmodels")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
