"""Fixtures of the Python module's tests: the build tree's dictionary and program, and addresses
written from the records of Japan Post's national file."""

import functools
import json
import os
import pathlib
import re
import subprocess
import zipfile

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(os.environ.get("TAVESK_BUILD_DIR", ROOT / "build"))
KEN_ALL = pathlib.Path(os.environ.get("TAVESK_KEN_ALL", ROOT.parent / "shared" / "data" / "ken_all.zip"))
DICTIONARY = BUILD / "PostCode.idx"


def tavesk_exe():
    return os.environ.get("TAVESK_EXE", str(BUILD / "src" / "shells" / "tavesk" / "tavesk"))


@pytest.fixture(scope="session")
def dic_path():
    if not DICTIONARY.exists():
        pytest.skip(f"no dictionary at {DICTIONARY}: build the project first")
    return str(DICTIONARY)


@pytest.fixture(scope="session")
def national(dic_path):
    """The build's dictionary, when it was made from the national file."""
    stamp = BUILD / "PostCode.source.txt"
    if not stamp.exists() or "national file" not in stamp.read_text() or not KEN_ALL.exists():
        pytest.skip("the build's dictionary is not the national one")
    return dic_path


@pytest.fixture(scope="session")
def national_with_offices(national):
    """The national dictionary, when it was built with the offices' file too (and so readings)."""
    if "offices:" not in (BUILD / "PostCode.source.txt").read_text():
        pytest.skip("the build's dictionary was made without the offices' file")
    return national


@pytest.fixture(scope="session")
def dictionary(dic_path):
    import tavesk

    return tavesk.Dictionary(dic_path)


def run_cli(dic, *args, stdin=""):
    done = subprocess.run([tavesk_exe(), "--dic", dic, *args], input=stdin, capture_output=True,
                          text=True, encoding="utf-8", timeout=600)
    return done.stdout


def cli_resolve(dic, addresses):
    """`tavesk resolve --json -` of each address: (postcode, address1, address2, barcode, match)."""
    out = run_cli(dic, "resolve", "--json", "-", stdin="".join(a + "\n" for a in addresses))
    rows = []
    for line in out.splitlines():
        o = json.loads(line)
        rows.append((o["szPostCode"], o["szAddress1"], o["szAddress2"], o["szBarcode"], o["match"]))
    assert len(rows) == len(addresses)
    return rows


@functools.lru_cache(maxsize=None)
def national_records():
    """(code, prefecture, municipality, town) of every record, the town without its note."""
    with zipfile.ZipFile(KEN_ALL) as z:
        name = next(n for n in z.namelist() if n.lower().endswith(".csv"))
        text = z.read(name).decode("cp932")
    records = []
    for line in text.splitlines():
        f = [c.strip('"') for c in line.split(",")]
        town = re.sub(r"（.*", "", f[8])
        if town == "以下に掲載がない場合":
            town = ""
        records.append((f[2], f[6], f[7], town))
    return records


def written_forms(record, n):
    """A few of the ways people write the record's address, chosen by n."""
    code, pref, city, town = record
    forms = [
        f"{pref}{city}{town}{n % 9 + 1}-{n % 13 + 1}-{n % 7 + 1}",
        f"{city}{town}{n % 5 + 1}丁目{n % 11 + 1}番地",
        f"〒{code[:3]}-{code[3:]} {pref}{city}{town}",
        f"{pref}{city}{town}{n % 20 + 1}番{n % 4 + 1}号 サンハイツ{n % 9 + 1}0{n % 3 + 1}号室",
    ]
    return forms[n % len(forms)]


def national_addresses(count):
    """count addresses spread over the whole national file."""
    records = national_records()
    step = max(1, len(records) // count)
    return [written_forms(records[(i * step + i // len(records)) % len(records)], i)
            for i in range(count)]
