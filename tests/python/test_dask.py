"""karvo.dask on a LocalCluster of two worker processes on the loopback:
the numbers of the single-machine call, a stopped series reported beside
the others, and a worker killed mid-run survived with nothing lost or twice."""

import os
import signal
import time

import numpy as np
import pandas as pd
import pytest

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")

import karvo
import karvo.dask
from conftest import DATA_FILES, read_series

SETTINGS = dict(method="holt-winters", period=4, optimise=("alpha", "gamma", "delta"))


def long_frame(copies):
    parts = []
    for k in range(copies):
        for path in DATA_FILES:
            times, values = read_series(path)
            parts.append(pd.DataFrame({"unique_id": f"{path.stem}-{k}", "ds": times, "y": values}))
    parts.append(pd.DataFrame({"unique_id": "too-short", "ds": [1.0], "y": [4.0]}))
    return pd.concat(parts, ignore_index=True)


def in_order(frame, by=("unique_id", "ds")):
    return frame.sort_values(list(by), kind="stable").reset_index(drop=True)


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address="127.0.0.1:0", silence_logs=40) as cluster:
        with distributed.Client(cluster) as client:
            yield client


@pytest.mark.parametrize("name", ["forecast", "fitted", "params"])
def test_cluster_results_equal_the_single_machine_call(client, name):
    df = long_frame(4)
    local = getattr(karvo, name)(df, **SETTINGS)
    remote = getattr(karvo.dask, name)(dd.from_pandas(df, npartitions=5), **SETTINGS).compute()
    by = ("unique_id",) if name == "params" else ("unique_id", "ds")
    pd.testing.assert_frame_equal(in_order(remote, by), in_order(local, by))
    stopped = remote[remote.unique_id == "too-short"]
    assert list(stopped.status) == ["Number of observations must be at least 2"]
    assert (remote[remote.unique_id != "too-short"].status == "ok").all()


def test_a_worker_killed_mid_run_loses_nothing(client):
    df = long_frame(60)
    local = karvo.forecast(df, h=4, **SETTINGS)
    future = client.compute(karvo.dask.forecast(dd.from_pandas(df, npartitions=24), h=4, **SETTINGS))
    pids = client.run(os.getpid)
    # Kill a worker once the run is under way: some results held, more to come.
    deadline = time.monotonic() + 60
    while not client.who_has() and time.monotonic() < deadline and not future.done():
        time.sleep(0.02)
    assert not future.done(), "the run ended before a worker could be killed"
    victim = next(iter(pids.values()))
    os.kill(victim, signal.SIGKILL)
    remote = future.result(timeout=120)
    assert not remote.duplicated(["unique_id", "ds"]).any()
    pd.testing.assert_frame_equal(in_order(remote), in_order(local))
    assert victim not in client.run(os.getpid).values()
