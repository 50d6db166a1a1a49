"""Resolving a pandas Series of addresses into a DataFrame."""

from __future__ import annotations

import os
from typing import Optional, Union

import pandas as _pd

from . import COLUMNS, Dictionary


def _dictionary_of(dictionary: Union[Dictionary, str, os.PathLike, None]) -> Dictionary:
    if isinstance(dictionary, Dictionary):
        return dictionary
    return Dictionary(dictionary)


def _texts(series: _pd.Series):
    """The series' values as an array of objects, read in place by the resolution; a missing
    value (None, NaN, NA) is resolved as ""."""
    values = series.to_numpy(dtype=object)  # also for the string and category dtypes
    missing = _pd.isna(values)
    if missing.any():
        values = values.copy()
        values[missing] = ""
    return values


def frame_of_columns(columns, index) -> _pd.DataFrame:
    """The five result columns (arrays or lists, in COLUMNS' order) as a DataFrame on `index`."""
    return _pd.DataFrame(dict(zip(COLUMNS, columns)), index=index, columns=list(COLUMNS),
                         copy=False)


def resolve(
    series: _pd.Series,
    dictionary: Union[Dictionary, str, os.PathLike, None] = None,
    threads: Optional[int] = None,
) -> _pd.DataFrame:
    """Resolves every address of `series` and answers a DataFrame on the series' index with the
    columns postcode, address1, address2, barcode and match.

    `dictionary` is a Dictionary, a path, or None for the default one. A missing value resolves
    as an empty address (empty columns, match "none"); any other value that is not a str raises
    TypeError.

    >>> import pandas as pd, tavesk.pandas
    >>> tavesk.pandas.resolve(pd.Series(["東京都千代田区千代田1-1"]))["postcode"].tolist()
    ['100-0001']
    """
    d = _dictionary_of(dictionary)
    columns = d._resolve_arrays(_texts(series), threads)
    return frame_of_columns(columns, series.index)
