"""tavesk.pandas and tavesk.dask."""

import pandas as pd
import pytest

import tavesk
import tavesk.dask
import tavesk.pandas
from conftest import cli_resolve, national_addresses


def test_pandas_resolve_keeps_the_index(national, dictionary):
    addresses = national_addresses(300)
    series = pd.Series(addresses, index=[f"row{i % 150}" for i in range(300)])  # repeated labels
    frame = tavesk.pandas.resolve(series, dictionary)
    assert list(frame.columns) == list(tavesk.COLUMNS)
    assert frame.index.equals(series.index)
    assert [tuple(row) for row in frame.itertuples(index=False)] == cli_resolve(national, addresses)
    assert tavesk.pandas.resolve(series[:5], national).equals(frame[:5])  # a path will do


def test_pandas_missing_values_resolve_as_empty(dictionary):
    frame = tavesk.pandas.resolve(pd.Series(["東京都千代田区千代田1-1", None, float("nan")]),
                                  dictionary)
    assert frame["postcode"].tolist()[1:] == ["", ""]
    assert frame["match"].tolist()[1:] == ["none", "none"]
    for dtype in ("string", "category"):
        typed = tavesk.pandas.resolve(pd.Series(["東京都千代田区千代田1-1", None], dtype=dtype),
                                      dictionary)
        assert typed["postcode"].tolist() == frame["postcode"].tolist()[:2]
    with pytest.raises(TypeError):
        tavesk.pandas.resolve(pd.Series(["東京都", 1000001]), dictionary)


def test_dask_cluster_equals_the_command_line(national):
    distributed = pytest.importorskip("distributed")
    import dask.dataframe as dd

    addresses = national_addresses(20000)
    frame = pd.DataFrame({"id": range(len(addresses)), "address": addresses})
    with distributed.LocalCluster(n_workers=3, threads_per_worker=2, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        result = tavesk.dask.resolve(dd.from_pandas(frame, npartitions=24), "address",
                                     dictionary=national).compute()
        opened = client.run(lambda: tavesk.dask.open_count)
    assert list(result.columns) == ["id", "address", *tavesk.COLUMNS]
    result = result.sort_values("id")
    assert result["address"].tolist() == addresses
    got = [tuple(row) for row in result[list(tavesk.COLUMNS)].itertuples(index=False)]
    assert got == cli_resolve(national, addresses)
    assert len(opened) == 3 and all(count <= 1 for count in opened.values())
    assert sum(opened.values()) >= 2  # the partitions really spread over the workers


def test_dask_worker_plugin_ships_the_dictionary(dic_path):
    distributed = pytest.importorskip("distributed")
    import dask.dataframe as dd

    frame = pd.DataFrame({"address": ["東京都千代田区千代田1-1"] * 8})
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        client.register_worker_plugin(tavesk.dask.DictionaryFiles(dic_path))
        paths = client.run(lambda: __import__("os").environ["TAVESK_DIC"])
        result = tavesk.dask.resolve(dd.from_pandas(frame, npartitions=2), "address").compute()
    assert all(path != dic_path and path.endswith("PostCode.idx") for path in paths.values())
    assert result["postcode"].tolist() == ["100-0001"] * 8
