"""The module's answers against the command line's, on the national dictionary."""

import tavesk
from conftest import cli_resolve, national_addresses, national_records, run_cli


def test_resolve_equals_the_command_line(national, dictionary):
    addresses = national_addresses(2000) + [
        "東京都八王子巿元本郷町１丁目２４－１",  # 巿 U+5DFF for 市, full-width digits
        "北海道札幌市中央区北一条西2丁目",
        "京都府京都市中京区河原町通三条上る下丸屋町",
        "",
        "no address at all",
    ]
    expected = cli_resolve(national, addresses)
    got = [tuple(r) for r in dictionary.resolve_many(addresses)]
    assert got == expected
    assert tuple(dictionary.resolve(addresses[0])) == expected[0]
    assert {row[4] for row in expected} >= {"none", "town"}


def test_address_lookup_choice_equal_the_command_line(national, dictionary):
    records = national_records()
    codes = sorted({r[0] for r in records[::997]}) + ["0000000", "100-0001"]
    lines = run_cli(national, "address", *codes).splitlines()
    for code, line in zip(codes, lines):
        answer = dictionary.address(code)
        assert (answer if answer is not None else line) == line, code
        assert (answer is None) == line.startswith("ERROR:")
    assert dictionary.address("0000000") is None

    prefectures = run_cli(national, "choice", "--lines").splitlines()
    assert dictionary.choice("") == prefectures and len(prefectures) == 47
    for text in ("北海道", "東京都千代田区", "京都府京都市中京区"):
        assert dictionary.choice(text) == run_cli(national, "choice", "--lines", text).splitlines()
    assert dictionary.choice("どこでもない県") == []


def test_lookup_gives_every_record_of_a_code(national, dictionary):
    by_code = {}
    for code, pref, city, town in national_records():
        by_code.setdefault(code, []).append((pref, city))
    crowded = max(by_code, key=lambda c: len(by_code[c]))
    records = dictionary.lookup(crowded)
    assert len(records) > 1
    assert all((r.prefecture, r.municipality) in by_code[crowded] for r in records)
    first = records[0]
    assert dictionary.address(crowded).startswith(first.prefecture + first.municipality + first.town)
    assert dictionary.lookup("0000000") == []


def test_lookup_gives_kind_readings_and_offices(national_with_offices, dictionary):
    # Real records of the national files: an area (its note's reading left out), a catch-all, a
    # large office, a code two offices share, a PO box.
    (area,) = dictionary.lookup("1000005")
    assert (area.kind, area.prefecture_kana, area.municipality_kana, area.town_kana) == (
        "area", "トウキョウト", "チヨダク", "マルノウチ")
    assert (area.office, area.office_kana, area.rest) == ("", "", "")
    assert dictionary.lookup("1000000")[0].town_kana == ""

    (office,) = dictionary.lookup("〒100-8994")
    assert (office.kind, office.office, office.office_kana, office.town, office.rest) == (
        "office", "東京中央郵便局", "トウキヨウチユウオウユウビンキヨク", "丸の内", "２丁目７－２")
    assert office.town_kana == "マルノウチ"
    assert dictionary.address("1008994") == (
        office.prefecture + office.municipality + office.town + office.rest)
    assert "office='東京中央郵便局'" in repr(office)

    shared = dictionary.lookup("1008241")
    assert len(shared) > 1 and {r.kind for r in shared} == {"office"}
    assert "株式会社　みずほ銀行" in [r.office for r in shared]

    (box,) = dictionary.lookup("0608703")
    assert (box.kind, box.office, box.rest) == (
        "po-box", "ＮＨＫ札幌拠点放送局", "９丁目１－５（札幌中央郵便局私書箱第２９号）")
    assert box.office_kana == "エヌエイチケイサツポロキヨテンホウソウキヨク"


def test_resolution_explains_itself(national, dictionary):
    r = dictionary.resolve("東京都千代田区千代田1-1")
    assert r.postcode == "100-0001" and r and r.match == "town"
    assert r.address1 + r.address2 == "東京都千代田区千代田１－１" and r.barcode
    assert "100-0001" in r.explain()
    assert not dictionary.resolve("")
    assert repr(r).startswith("Resolution(postcode='100-0001'")


def test_a_dictionary_pickles_as_its_path(dictionary):
    import pickle

    again = pickle.loads(pickle.dumps(dictionary))
    assert again.path == dictionary.path
    assert tuple(again.resolve("北海道札幌市中央区北一条西2丁目")) == tuple(
        dictionary.resolve("北海道札幌市中央区北一条西2丁目"))


def test_an_undecided_town_lists_its_candidates(national, dictionary):
    r = dictionary.resolve("北海道札幌市南区常盤")
    assert (r.postcode, r.match) == ("005-0863", "undecided")
    assert [(c.code, c.town, c.note) for c in r.candidates] == [
        ("005-0865", "常盤", "１～１３１番地"),
        ("005-0863", "常盤", "その他"),
    ]
    assert isinstance(r.candidates[0], tavesk.Candidate)
    assert "Candidate(code='005-0865'" in repr(r.candidates[0])
    decided = dictionary.resolve_many(["北海道札幌市南区常盤２００"])[0]
    assert (decided.match, decided.candidates) == ("town", [])
