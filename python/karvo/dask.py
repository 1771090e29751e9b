"""karvo on a Dask cluster: the rows of each series brought into one
partition, then the module's own frame functions per partition.

    import dask.dataframe as dd, karvo.dask
    out = karvo.dask.forecast(dd.from_pandas(df, npartitions=8), h=12)
    out.compute()
"""

from . import _frames


def _per_partition(function, ddf, id_col, keywords):
    # Every series whole in one partition; the empty frame gives the layout.
    meta = function(ddf._meta, id_col=id_col, **keywords)
    return ddf.shuffle(on=id_col).map_partitions(function, id_col=id_col, **keywords, meta=meta)


def forecast(ddf, h=None, level=_frames.DEFAULT_LEVELS, *, id_col="unique_id", n_jobs=1, **keywords):
    """karvo.forecast for a Dask DataFrame; returns a Dask DataFrame.
    n_jobs: threads per partition (the workers' own threads share the rest)."""
    return _per_partition(_frames.forecast, ddf, id_col, dict(h=h, level=level, n_jobs=n_jobs, **keywords))


def fitted(ddf, *, id_col="unique_id", n_jobs=1, **keywords):
    """karvo.fitted for a Dask DataFrame."""
    return _per_partition(_frames.fitted, ddf, id_col, dict(n_jobs=n_jobs, **keywords))


def params(ddf, *, id_col="unique_id", n_jobs=1, **keywords):
    """karvo.params for a Dask DataFrame."""
    return _per_partition(_frames.params, ddf, id_col, dict(n_jobs=n_jobs, **keywords))
