"""Japanese postal codes and addresses: the tavesk dictionary in Python.

>>> import tavesk
>>> d = tavesk.Dictionary()             # $TAVESK_DIC, else the built or installed dictionary
>>> d.address("1000001")
'東京都千代田区千代田'
>>> r = d.resolve("東京都千代田区千代田1-1")
>>> r.postcode, r.address1, r.address2, r.match
('100-0001', '東京都千代田区', '千代田１－１', 'town')

``resolve_many`` resolves a list on every core; ``tavesk.pandas`` and ``tavesk.dask`` resolve a
column of a pandas or Dask DataFrame.
"""

from ._tavesk import (
    Candidate,
    Dictionary,
    DictionaryError,
    Record,
    Resolution,
    UnmappableCharacterWarning,
)

__all__ = [
    "Candidate",
    "Dictionary",
    "DictionaryError",
    "Record",
    "Resolution",
    "UnmappableCharacterWarning",
    "COLUMNS",
]

#: The columns that tavesk.pandas.resolve and tavesk.dask.resolve give, in order.
COLUMNS = ("postcode", "address1", "address2", "barcode", "match")
