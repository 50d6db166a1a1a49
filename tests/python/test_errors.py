"""Bad arguments, missing and damaged dictionaries, text code page 932 cannot hold."""

import os
import shutil
import subprocess
import warnings

import pytest

import tavesk
from conftest import ROOT, tavesk_exe


@pytest.mark.parametrize("value", [None, b"\x93\x8c\x8b\x9e", 1000001, ["東京都"]])
def test_a_value_that_is_not_str_raises_type_error(dictionary, value):
    for call in (dictionary.resolve, dictionary.address, dictionary.lookup, dictionary.choice):
        with pytest.raises(TypeError):
            call(value)
    with pytest.raises(TypeError):
        dictionary.resolve_many(["東京都千代田区千代田", value])


def test_one_string_is_no_list_of_addresses(dictionary):
    with pytest.raises(TypeError):
        dictionary.resolve_many("東京都千代田区千代田")


def test_threads_must_be_positive(dictionary):
    with pytest.raises(ValueError):
        dictionary.resolve_many(["東京都"], threads=0)


def copy_dictionary(dic_path, folder):
    base = os.path.splitext(dic_path)[0]
    shutil.copyfile(base + ".idx", folder / "PostCode.idx")
    shutil.copyfile(base + ".dat", folder / "PostCode.dat")
    return folder / "PostCode.idx"


def test_a_missing_file_raises_file_not_found_naming_it(dic_path, tmp_path):
    with pytest.raises(FileNotFoundError) as e:
        tavesk.Dictionary(tmp_path / "nowhere.idx")
    assert e.value.filename == str(tmp_path / "nowhere.idx")

    index = copy_dictionary(dic_path, tmp_path)
    os.remove(tmp_path / "PostCode.dat")
    with pytest.raises(FileNotFoundError) as e:
        tavesk.Dictionary(str(index))
    assert e.value.filename == str(tmp_path / "PostCode.dat")


def test_the_default_follows_tavesk_dic(dic_path, tmp_path, monkeypatch):
    monkeypatch.setenv("TAVESK_DIC", str(tmp_path / "elsewhere.idx"))
    with pytest.raises(FileNotFoundError) as e:
        tavesk.Dictionary()
    assert e.value.filename == str(tmp_path / "elsewhere.idx")
    monkeypatch.setenv("TAVESK_DIC", dic_path)
    assert tavesk.Dictionary().path == dic_path


@pytest.mark.parametrize("damage", ["garbage", "cut", "empty"])
def test_a_damaged_index_raises_dictionary_error(dic_path, tmp_path, damage):
    index = copy_dictionary(dic_path, tmp_path)
    content = index.read_bytes()
    index.write_bytes({"garbage": b"\xff" * len(content), "cut": content[:2000],
                       "empty": b""}[damage])
    with pytest.raises(tavesk.DictionaryError) as e:
        tavesk.Dictionary(str(index))
    assert isinstance(e.value, OSError)


def test_a_data_file_cut_short_raises_dictionary_error_when_read(national, tmp_path):
    index = copy_dictionary(national, tmp_path)
    data = tmp_path / "PostCode.dat"
    data.write_bytes(data.read_bytes()[:4096])
    try:
        d = tavesk.Dictionary(str(index))
    except tavesk.DictionaryError:
        return  # refused at opening: as good
    with pytest.raises(tavesk.DictionaryError):
        d.resolve_many(["沖縄県那覇市泉崎1-1", "沖縄県石垣市登野城"], threads=2)
    with pytest.raises(tavesk.DictionaryError):
        d.resolve("沖縄県那覇市泉崎1-1")
    assert d.choice("") and d.resolve("") is not None  # still usable for what it can answer


def test_files_of_two_builds_or_a_cut_data_file_are_refused_naming_both(dic_path, tmp_path):
    other = tmp_path / "other"
    built = subprocess.run([tavesk_exe(), "mkdic", str(ROOT / "data" / "sample" / "KEN_ALL.CSV"),
                            "--no-changes", "-q", "-o", str(other)], capture_output=True, text=True)
    assert built.returncode == 0, built.stderr
    index = copy_dictionary(dic_path, tmp_path)
    data = tmp_path / "PostCode.dat"
    whole = data.read_bytes()
    for content in ((tmp_path / "other.dat").read_bytes(), whole[:-10]):
        data.write_bytes(content)
        with pytest.raises(tavesk.DictionaryError) as e:
            tavesk.Dictionary(str(index))
        assert f"{index} (edition " in str(e.value)
        assert f"{data} do not belong together" in str(e.value)


def test_characters_code_page_932_lacks_get_the_host_substitutes(national, dictionary):
    plain = dictionary.resolve("東京都八王子市元本郷町1-24-1")
    for variant in ("東京都八王子巿元本郷町1−24−1",   # U+5DFF, MINUS SIGN
                    "東京都八王子市元本郷町1–24–1"):   # EN DASH
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            assert tuple(dictionary.resolve(variant)) == tuple(plain)


def test_a_character_without_substitute_is_not_lost_silently(dictionary):
    with pytest.warns(tavesk.UnmappableCharacterWarning):
        dictionary.resolve("東京都千代田区千代田\U0001F3E01-1")
    with pytest.warns(tavesk.UnmappableCharacterWarning, match="2 addresses"):
        dictionary.resolve_many(["\U0001F3E0東京都", "東京都", "東京都\u0D9A"])
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        dictionary.resolve("東京都千代田区千代田1-1?")  # a "?" of its own is no loss
