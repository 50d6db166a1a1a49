"""resolve_many on several threads answers what one thread answers."""

import threading

from conftest import national_addresses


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
