"""Resolving a column of a Dask DataFrame, on one machine or on a dask.distributed cluster.

Each worker process opens the dictionary once, the first time one of its tasks needs it, and
keeps it for the process's life; the path must name the dictionary on every worker (a shared
file system, the same path copied to each host, or the files shipped with DictionaryFiles).
"""

from __future__ import annotations

import os
import threading
from typing import Dict, Optional, Union

import pandas as _pd

from . import COLUMNS, Dictionary
from .pandas import _texts

_opened: Dict[str, Dictionary] = {}
_opened_lock = threading.Lock()
#: How many dictionaries this process has opened for Dask tasks (one per path).
open_count = 0


def dictionary_for(path: Union[str, os.PathLike, None]) -> Dictionary:
    """This process's Dictionary for `path` (None: the default one), opened at the first call."""
    global open_count
    key = "" if path is None else os.fspath(path)
    with _opened_lock:
        d = _opened.get(key)
        if d is None:
            d = Dictionary(path)
            _opened[key] = d
            open_count += 1
        return d


def _resolve_partition(
    frame: _pd.DataFrame, column: str, path: Optional[str]
) -> _pd.DataFrame:
    d = dictionary_for(path)
    # One thread: the worker's own threads and processes already run partitions side by side.
    columns = d._resolve_arrays(_texts(frame[column]), 1)
    return _appended(frame, columns)


def _appended(frame: _pd.DataFrame, columns) -> _pd.DataFrame:
    """`frame` with the five columns appended by position, whatever its index holds."""
    out = frame.copy()
    for name, values in zip(COLUMNS, columns):
        out[name] = _pd.Series(values, index=frame.index, dtype=object)
    return out


def _meta(frame) -> _pd.DataFrame:
    return _appended(frame._meta, [[] for _ in COLUMNS])


def resolve(frame, column: str, dictionary: Union[Dictionary, str, os.PathLike, None] = None):
    """Answers `frame` (a dask.dataframe.DataFrame) with the columns postcode, address1,
    address2, barcode and match appended, resolved from `column`.

    `dictionary` is the dictionary's path as each worker sees it, or a Dictionary for its path
    (None: each worker's default, $TAVESK_DIC or the installed one). The work happens when the result is computed.
    """
    if column not in frame.columns:
        raise KeyError(column)
    clash = [name for name in COLUMNS if name in frame.columns]
    if clash:
        raise ValueError(f"the frame already has the columns {clash}")
    if isinstance(dictionary, Dictionary):
        dictionary = dictionary.path
    path = None if dictionary is None else os.fspath(dictionary)
    return frame.map_partitions(_resolve_partition, column, path, meta=_meta(frame))


class DictionaryFiles:
    """A dask.distributed worker plugin that writes the dictionary's two files into each worker's
    local directory (workers that join later too) and points $TAVESK_DIC there, so that
    resolve(frame, column) with no dictionary finds them:

    >>> client.register_worker_plugin(tavesk.dask.DictionaryFiles("build/PostCode.idx"))
    """

    name = "tavesk-dictionary-files"

    def __init__(self, path: Union[str, os.PathLike]):
        index = os.fspath(path)
        if not index.lower().endswith(".idx"):
            index = os.path.splitext(index)[0] + ".idx"
        data = os.path.splitext(index)[0] + ".dat"
        self.files = {}
        for name, source in (("PostCode.idx", index), ("PostCode.dat", data)):
            with open(source, "rb") as f:
                self.files[name] = f.read()

    def setup(self, worker):
        folder = os.path.join(worker.local_directory, "tavesk")
        os.makedirs(folder, exist_ok=True)
        for name, content in self.files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
        os.environ["TAVESK_DIC"] = os.path.join(folder, "PostCode.idx")
