"""resolve_many on several threads answers what one thread answers, and its columnar form
what its rows do."""

import threading

import pytest

import tavesk
from conftest import cli_resolve, national_addresses


def test_many_threads_equal_one(national, dictionary):
    addresses = national_addresses(20000)
    one = [tuple(r) for r in dictionary.resolve_many(addresses, threads=1)]
    for threads in (2, 7, 16):
        assert [tuple(r) for r in dictionary.resolve_many(iter(addresses), threads=threads)] == one
    assert [tuple(dictionary.resolve(a)) for a in addresses[::97]] == one[::97]


def test_python_threads_share_one_dictionary(national, dictionary):
    addresses = national_addresses(4000)
    expected = [tuple(r) for r in dictionary.resolve_many(addresses, threads=1)]
    answers = {}

    def run(n):
        answers[n] = [tuple(r) for r in dictionary.resolve_many(addresses, threads=3)]

    workers = [threading.Thread(target=run, args=(n,)) for n in range(4)]
    for w in workers:
        w.start()
    singles = [tuple(dictionary.resolve(a)) for a in addresses[:200]]
    for w in workers:
        w.join()
    assert all(answers[n] == expected for n in range(4))
    assert singles == expected[:200]


def test_columns_equal_rows(national, dictionary):
    # Every kind of str storage: ASCII, Latin-1, two-byte, four-byte characters, a lone surrogate.
    odd = ["", "1000001", "東京都千代田区千代田1-1 café", "東京都千代田区千代田😀1-1", "東京都\ud800港区"]
    addresses = national_addresses(6000) + odd
    with pytest.warns(tavesk.UnmappableCharacterWarning):
        rows = [tuple(r) for r in dictionary.resolve_many(addresses, threads=4)]
    with pytest.warns(tavesk.UnmappableCharacterWarning):
        columns = dictionary.resolve_columns(iter(addresses), threads=3)
    assert [len(c) for c in columns] == [len(addresses)] * len(tavesk.COLUMNS)
    assert list(zip(*columns)) == rows
    assert rows[:-len(odd)] == cli_resolve(national, addresses[:-len(odd)])
    assert rows[-3][0] == "100-0001"
    with pytest.warns(tavesk.UnmappableCharacterWarning):
        assert [tuple(dictionary.resolve(a)) for a in odd] == rows[-len(odd):]


def test_a_resolution_is_a_value(dictionary):
    r = dictionary.resolve("東京都千代田区千代田1-1")
    assert r == dictionary.resolve_many(["東京都千代田区千代田1-1"])[0] and r != object()
    assert "千代田" in r.explain() and repr(r).startswith("Resolution(postcode='100-0001'")
    with pytest.raises(TypeError):
        hash(r)
    with pytest.raises(TypeError):
        tavesk.Resolution()
