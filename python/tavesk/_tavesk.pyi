"""Type stub of the compiled part of tavesk."""

import os
from typing import Iterable, Iterator, List, Optional, Tuple, Union

class DictionaryError(OSError):
    """The dictionary's files are there but cannot be used: damaged, cut short, or a read failed."""

class UnmappableCharacterWarning(UnicodeWarning):
    """An address held a character that code page 932 cannot hold and has no substitute for."""

class Record:
    """One record of a postal code, in its parts."""

    @property
    def prefecture(self) -> str: ...
    @property
    def municipality(self) -> str: ...
    @property
    def town(self) -> str: ...
    @property
    def note(self) -> str:
        """The record's note without its brackets; "" when it has none."""
    @property
    def kind(self) -> str:
        """What holds the code: "area", "office" (a large office) or "po-box"."""
    @property
    def prefecture_kana(self) -> str:
        """The prefecture's reading in full-width katakana; "" when the dictionary keeps none."""
    @property
    def municipality_kana(self) -> str: ...
    @property
    def town_kana(self) -> str:
        """The town's reading; "" for a town without a place name."""
    @property
    def office(self) -> str:
        """A large office's or PO box's name; "" for an area."""
    @property
    def office_kana(self) -> str:
        """The office name's reading in full-width katakana; "" for an area."""
    @property
    def rest(self) -> str:
        """An office's address after the town (a PO box with the box in brackets); "" for an area."""

class Candidate:
    """A town record that an address leaves possible when it does not decide the code."""

    @property
    def code(self) -> str:
        """The record's postal code, NNN-NNNN."""
    @property
    def town(self) -> str:
        """The town name."""
    @property
    def note(self) -> str:
        """The record's note without its brackets; "" when it has none."""

class Resolution:
    """The results of resolving one free-text address."""

    @property
    def postcode(self) -> str:
        """The 7-digit postal code; "" when the address resolved to none."""
    @property
    def address1(self) -> str:
        """Prefecture, municipality and town of the code."""
    @property
    def address2(self) -> str:
        """The rest of the address after address1."""
    @property
    def barcode(self) -> str:
        """The customer-barcode string; "" for a code that takes none."""
    @property
    def match(self) -> str:
        """How far the address matched: none, prefecture, municipality, undecided (the town is
        known, its code is not), town, number, building."""
    @property
    def candidates(self) -> List[Candidate]:
        """At match undecided, the town's records that the address leaves possible, one a code;
        [] otherwise. postcode is still the answer."""
    def explain(self) -> str:
        """The steps that resolving the address took, one a line."""
    def __bool__(self) -> bool:
        """Whether the address resolved to a postal code."""
    def __iter__(self) -> Iterator[str]:
        """postcode, address1, address2, barcode, match."""

class Dictionary:
    """An open postal-code dictionary (PostCode.idx and the PostCode.dat beside it)."""

    def __init__(self, path: Union[str, os.PathLike[str], None] = None) -> None:
        """Opens the dictionary at path; with none, $TAVESK_DIC, else the one of the installed tree
        the interpreter runs from, else the built dictionary, else the installed one. Raises FileNotFoundError naming a missing file, DictionaryError for a
        damaged one."""
    @property
    def path(self) -> str: ...
    def address(self, code: str) -> Optional[str]:
        """The address of a 7-digit postal code; None when no record has it."""
    def lookup(self, code: str) -> List[Record]:
        """Every record of a postal code, in its parts."""
    def choice(self, text: str) -> List[str]:
        """The candidates one level below a partial address ("" gives the prefectures)."""
    def resolve(self, text: str) -> Resolution:
        """Resolves one free-text address."""
    def resolve_many(
        self, texts: Iterable[str], threads: Optional[int] = None
    ) -> List[Resolution]:
        """Resolves every address, in order, on `threads` threads (default: one a core) without
        the GIL, each thread with its own control over the shared dictionary."""
    def resolve_columns(
        self, texts: Iterable[str], threads: Optional[int] = None
    ) -> Tuple[List[str], List[str], List[str], List[str], List[str]]:
        """Resolves every address as resolve_many does and answers five lists (postcode, address1,
        address2, barcode, match), one value a row, with no object made for a row."""
    def _resolve_arrays(self, texts: Iterable[str], threads: Optional[int] = None) -> Tuple[object, ...]: ...
    def _time_control_loop(self, texts: Iterable[str], threads: int = 1) -> float: ...
