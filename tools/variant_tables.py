#!/usr/bin/env python3
"""Writes the two tables of variant characters that address comparison relies on:

  src/text/VariantFolds.inc        code page 932 unit -> the unit it is compared as
  src/platform/Cp932Substitutes.inc  code point that code page 932 cannot hold -> one it can

The rules are the lists of tools/words/variants.txt; run tools/variant_tables.py after changing
them. With --check it writes nothing and fails when the files in the tree are not what the lists
make.

tools/variant_tables.py --survey KEN_ALL.zip derives the variant groups again from the national
file and the sources (Debian's unicode-data and kanjidic-xml), prints the groups the lists lack
or hold beyond them, and every pair of names that the lists would fold together."""
import bz2
import collections
import csv
import gzip
import io
import pathlib
import sys
import unicodedata
import xml.etree.ElementTree as ET
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent

LISTS = ROOT / "tools/words/variants.txt"
OUTPUTS = {"folds": ROOT / "src/text/VariantFolds.inc",
           "substitutes": ROOT / "src/platform/Cp932Substitutes.inc"}


def read_lists(path):
    """{name: [token, ...]} of the lists: "## name" starts one, then tokens separated by spaces,
    U+XXXX for a character that does not show."""
    lists = {}
    current = None
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("## "):
            current = lists.setdefault(line[3:], [])
        elif line and not line.startswith("#"):
            if current is None:
                sys.exit(f"{path}:{number}: a line before the first list")
            current += [chr(int(t[2:], 16)) if t.startswith("U+") else t for t in line.split()]
    return lists


def pairs(tokens):
    """{character: character} of a list of pairs written as two tokens a line."""
    assert len(tokens) % 2 == 0, tokens
    return dict(zip(tokens[0::2], tokens[1::2]))


_LISTS = read_lists(LISTS)
EXTENSION_FORMS = pairs(_LISTS["extension forms"])
JINMEIYO_GROUPS = " ".join(_LISTS["jinmeiyo groups"])
KANJIDIC_GROUPS = " ".join(_LISTS["kanjidic groups"])
ZVARIANT_GROUPS = " ".join(_LISTS["zvariant groups"])
PLACE_NAME_GROUPS = " ".join(_LISTS["place name groups"])
SURVEY_LEFT_OUT = _LISTS["survey left out"]
JIS_GROUPS = [g for rows in (JINMEIYO_GROUPS, KANJIDIC_GROUPS, ZVARIANT_GROUPS, PLACE_NAME_GROUPS)
              for g in rows.split()]
SUBSTITUTES = pairs(_LISTS["substitutes"])


def cp932(ch):
    try:
        return ch.encode("cp932")
    except UnicodeEncodeError:
        return None


def code(b):
    return (b[0] << 8) | b[1]


def extension_kanji():
    for lead in (0xED, 0xEE, 0xFA, 0xFB, 0xFC):
        for trail in range(0x40, 0xFD):
            try:
                ch = bytes([lead, trail]).decode("cp932")
            except UnicodeDecodeError:
                continue
            if "\u4E00" <= ch <= "\u9FFF" or "\uF900" <= ch <= "\uFAFF":
                yield bytes([lead, trail]), ch


def fold_rows():
    """Each variant's unit with the unit of the form it is compared as. The extension rows and the
    groups are joined where they share a character; a joined set is compared as the first form of
    its earliest group, or else as the JIS X 0208 form of its extension kanji."""
    parent = {}

    def root(ch):
        while parent.setdefault(ch, ch) != ch:
            ch = parent[ch]
        return ch

    def join(a, b):
        parent[root(b)] = root(a)

    forms = []  # candidate forms, in order of preference
    units = {}  # an extension kanji has two units, an NEC-selected and an IBM one
    for group in JIS_GROUPS:
        assert all(cp932(ch) and len(cp932(ch)) == 2 for ch in group), group
        forms.append(group[0])
        for ch in group[1:]:
            join(group[0], ch)
    for raw, ch in extension_kanji():
        target = EXTENSION_FORMS.get(ch) or unicodedata.normalize("NFKC", ch)
        tb = cp932(target) if len(target) == 1 else None
        if tb and tb[0] < 0xED:
            forms.append(target)
            join(target, ch)
            units.setdefault(ch, []).append(code(raw))
    form_of = {}
    for form in forms:
        form_of.setdefault(root(form), form)
    rows = {}
    for ch in parent:
        form = form_of[root(ch)]
        if ch != form:
            for unit in units.get(ch, [code(cp932(ch))]):
                rows[unit] = (code(cp932(form)), ch, form)
    return sorted(rows.items())


def substitute_rows():
    rows = {}
    ranges = list(range(0xF900, 0xFB00)) + list(range(0x2F800, 0x2FA20))
    for cp in ranges:
        ch = chr(cp)
        target = unicodedata.normalize("NFC", ch)
        if target != ch and cp932(ch) is None and len(target) == 1 and cp932(target):
            rows[cp] = ord(target)
    for ch, target in SUBSTITUTES.items():
        assert cp932(target), target
        rows[ord(ch)] = ord(target)
    return sorted(rows.items())


UNIHAN = pathlib.Path("/usr/share/unicode")
KANJIDIC2 = pathlib.Path("/usr/share/edict/kanjidic2.xml.gz")


def unihan_pairs():
    """(character, variant, source) of Unihan's kJinmeiyoKanji and kZVariant."""
    def char(field):
        return chr(int(field[2:].split("<")[0], 16))

    for name, fields in (("Variants", {"kZVariant"}), ("OtherMappings", {"kJinmeiyoKanji"})):
        with bz2.open(UNIHAN / f"Unihan_{name}.txt.bz2", "rt", encoding="utf-8") as f:
            for line in f:
                parts = line.rstrip("\n").split("\t")
                if len(parts) != 3 or parts[1] not in fields:
                    continue
                for value in parts[2].split():
                    value = value.split("<")[0].split(":")[-1]  # 2010:U+6075, U+5B78<kHanYu:TZ
                    if value.startswith("U+"):
                        yield char(parts[0]), char(value), parts[1][1:]


def kanjidic_pairs():
    """(character, variant, "KANJIDIC2") of KANJIDIC2's JIS X 0208 and UCS variants."""
    for ch in ET.parse(gzip.open(KANJIDIC2)).getroot().iter("character"):
        literal = ch.findtext("literal")
        for v in ch.iter("variant"):
            if v.get("var_type") == "ucs":
                yield literal, chr(int(v.text, 16)), "KANJIDIC2"
            elif v.get("var_type") == "jis208":
                _, row, cell = (int(n) for n in v.text.split("-"))
                raw = bytes([0x1B, 0x24, 0x42, row + 0x20, cell + 0x20])
                yield literal, raw.decode("iso2022_jp", "replace"), "KANJIDIC2"


def national_names(zip_path):
    """(prefecture, municipality, town field) of each KEN_ALL line."""
    with zipfile.ZipFile(zip_path) as z:
        text = z.read(z.namelist()[0]).decode("cp932")
    for row in csv.reader(io.StringIO(text)):
        yield row[6], row[7], row[8]


def fold_collisions(names, fold):
    """Pairs of distinct names of one municipality, or municipalities of one prefecture, that
    fold to one form."""
    scopes = collections.defaultdict(set)
    for pref, muni, town in names:
        scopes[(pref, muni)].add(town.split("\uFF08")[0])  # the town name without its note
        scopes[(pref,)].add(muni)
    for scope, members in scopes.items():
        seen = {}
        for name in sorted(members):
            other = seen.setdefault(fold(name), name)
            if other != name:
                yield scope, other, name


def survey(zip_path):
    names = list(national_names(zip_path))
    count = collections.Counter(ch for row in names for part in row for ch in part
                                if unicodedata.category(ch) == "Lo" and ord(ch) >= 0x3400)
    left_out = {frozenset(p) for p in SURVEY_LEFT_OUT}
    sources = collections.defaultdict(set)
    for a, b, source in list(unihan_pairs()) + list(kanjidic_pairs()):
        ca, cb = cp932(a), cp932(b)
        # A compatibility ideograph and its unified form are an extension row already.
        if (unicodedata.normalize("NFKC", a) != unicodedata.normalize("NFKC", b) and ca and cb
                and len(ca) == len(cb) == 2 and (a in count or b in count)
                and frozenset((a, b)) not in left_out):
            sources[frozenset((a, b))].add(source)
    parent = {}

    def root(ch):
        while parent.setdefault(ch, ch) != ch:
            ch = parent[ch]
        return ch

    for pair in sources:
        a, b = sorted(pair)
        parent[root(b)] = root(a)
    groups = collections.defaultdict(set)
    for pair, found in sources.items():
        groups[root(next(iter(pair)))].update(pair)
    hand = PLACE_NAME_GROUPS.split()
    listed = {frozenset(g) for g in JIS_GROUPS if g not in hand}
    for members in groups.values():
        if frozenset(members) in listed:
            continue
        found = set().union(*(s for p, s in sources.items() if p <= members))
        order = sorted(members, key=lambda ch: (-count[ch], cp932(ch)[0] >= 0xED, cp932(ch)))
        print("not listed:", "".join(order), " ".join(sorted(found)))
    derived = {frozenset(g) for g in groups.values()}
    for group in JIS_GROUPS:
        if frozenset(group) not in derived and group not in hand:
            print("listed beyond the sources:", group)
    folded = {chr(0): chr(0)}
    for _, (_, ch, form) in fold_rows():
        folded[ch] = form
    for scope, a, b in fold_collisions(names, lambda s: "".join(folded.get(c, c) for c in s)):
        print("folds together:", " ".join(scope), a, b)


if len(sys.argv) == 3 and sys.argv[1] == "--survey":
    survey(sys.argv[2])
    sys.exit(0)


def show(ch):
    return ch if ch.isprintable() and not unicodedata.category(ch).startswith("Z") else "U+%04X" % ord(ch)


HEADER = "// Generated by tools/variant_tables.py from tools/words/variants.txt; do not edit.\n"

folds = [f"    {{0x{c:04X}, 0x{t:04X}}},  // {show(ch)} {show(target)}" for c, (t, ch, target) in fold_rows()]
subs = [f"    {{0x{c:05X}, 0x{t:04X}}},  // {show(chr(c))} {show(chr(t))}" for c, t in substitute_rows()]
texts = {"folds": HEADER + "\n".join(folds) + "\n", "substitutes": HEADER + "\n".join(subs) + "\n"}
if sys.argv[1:] == ["--check"]:
    # The generated files as the lists make them now, compared with those in the tree.
    stale = [str(OUTPUTS[k].relative_to(ROOT)) for k in texts
             if OUTPUTS[k].read_text(encoding="utf-8") != texts[k]]
    if stale:
        sys.exit(f"{', '.join(stale)} differ from {LISTS.relative_to(ROOT)}: run tools/variant_tables.py")
    sys.exit(0)
for kind, text in texts.items():
    OUTPUTS[kind].write_text(text, encoding="utf-8")
print(f"{len(folds)} folds, {len(subs)} substitutes")
