"""karvo on a Dask cluster: the rows of each series brought into one
partition, then the module's own frame functions per partition.

    import dask.dataframe as dd, karvo.dask
    out = karvo.dask.forecast(dd.from_pandas(df, npartitions=8), h=12)
    out.compute()
"""

from . import _frames


def _per_partition(function, ddf, id_col, partitioned, keywords):
    # The empty frame gives the layout of the result.
    meta = function(ddf._meta, id_col=id_col, **keywords)
    whole = ddf if partitioned else ddf.shuffle(on=id_col)
    return whole.map_partitions(function, id_col=id_col, **keywords, meta=meta)


def forecast(ddf, h=None, level=_frames.DEFAULT_LEVELS, *, id_col="unique_id", n_jobs=1, partitioned=False,
             **keywords):
    """karvo.forecast for a Dask DataFrame; returns a Dask DataFrame.

    The rows are first shuffled so that every series lies whole in one
    partition; partitioned=True says they already do and skips the shuffle.
    n_jobs: threads per partition (the workers' own threads share the rest).
    Other keywords as karvo.forecast takes them."""
    return _per_partition(_frames.forecast, ddf, id_col, partitioned,
                          dict(h=h, level=level, n_jobs=n_jobs, **keywords))


def fitted(ddf, *, id_col="unique_id", n_jobs=1, partitioned=False, **keywords):
    """karvo.fitted for a Dask DataFrame (see forecast)."""
    return _per_partition(_frames.fitted, ddf, id_col, partitioned, dict(n_jobs=n_jobs, **keywords))


def params(ddf, *, id_col="unique_id", n_jobs=1, partitioned=False, **keywords):
    """karvo.params for a Dask DataFrame (see forecast)."""
    return _per_partition(_frames.params, ddf, id_col, partitioned, dict(n_jobs=n_jobs, **keywords))
