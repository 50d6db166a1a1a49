#!/usr/bin/env python3
"""Writes the two tables of variant characters that address comparison relies on:

  src/text/VariantFolds.inc        code page 932 unit -> the unit it is compared as
  src/platform/Cp932Substitutes.inc  code point that code page 932 cannot hold -> one it can

The rules are the lists below; run tools/variant_tables.py after changing them.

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

# The extension kanji of code page 932 (NEC-selected rows 0xED/0xEE, IBM rows 0xFA-0xFC) that have
# no Unicode decomposition, with the JIS X 0208 form that the national postal file writes.
EXTENSION_FORMS = {
    "冝": "宜", "增": "増", "寬": "寛", "﨑": "崎", "德": "徳", "悅": "悦", "敎": "教",
    "昻": "昂", "曻": "昇", "栁": "柳", "桒": "桑", "橫": "横", "淸": "清", "濵": "濱",
    "瀨": "瀬", "綠": "緑", "緖": "緒", "羡": "羨", "薰": "薫", "賴": "頼", "郞": "郎",
    "鄕": "郷", "靑": "青", "髙": "高", "黑": "黒", "﨔": "欅", "隝": "島", "甁": "瓶",
}

# Old and variant forms (旧字体, 異体字) compared as one. Each group is a row of its source; the
# first character of a group is the form compared, the one the national file writes most. The rows
# are what `tools/variant_tables.py --survey KEN_ALL.zip` finds: for every kanji of the file's
# prefecture, municipality and town names, the variants that the sources below give, where both
# forms are in code page 932 and no two names of one municipality (nor two municipalities of one
# prefecture) come to fold together. Groups are space-separated.
#
# Unihan's kJinmeiyoKanji (the 2010 table of kanji for personal names: the old forms of Joyo kanji
# that names may still use), with KANJIDIC2's JIS X 0208 variant where it has one.
JINMEIYO_GROUPS = (
    "亜亞 悪惡 為爲 稲稻 栄榮 衛衞 円圓 園薗 奥奧 応應 横橫 懐懷 楽樂 巻卷 寛寬 巌巖 気氣 峡峽 "
    "狭狹 暁曉 駈駆驅 勲勳勛 薫薰 恵惠 鶏鷄 芸藝 剣剱劔劍劒釼 検檢 県縣 顕顯 験驗 厳嚴 広廣 恒恆 "
    "晃晄 国國圀 黒黑 桜櫻 雑雜 児兒 湿濕 実實 寿壽 収收 渋澁澀 縦縱 緒緖 奨奬獎 将將 焼燒 乗乘 "
    "剰剩 条條 浄淨 畳疊疉疂 譲讓 寝寢 真眞 尽盡 瀬瀨 静靜 斉齊 摂攝 専專 戦戰 禅禪 曽曾 壮壯 荘莊 "
    "装裝 増增 蔵藏 帯帶 滞滯 滝瀧 団團 弾彈 昼晝 鋳鑄 猪豬 庁廳廰 鎮鎭 転轉 伝傳 島嶋嶌嶹 燈灯 "
    "徳德 祢禰 拝拜 盃杯 売賣 髪髮 抜拔 富冨 払拂 仏佛 穂穗 峰峯 萌萠 万萬 野埜 弥彌 薬藥 与與 "
    "様樣 謡謠 来來 頼賴 覧覽 竜龍 涼凉 緑綠 礼禮 朗朖 郎郞 禄祿 亘亙 檜桧 槇槙 遙遥"
)
# KANJIDIC2's JIS X 0208 variant (the <variant var_type="jis208"> or "ucs" of a character).
KANJIDIC_GROUPS = (
    "芦蘆 庵菴 囲圍 医醫 育毓 壱壹 隠隱 卯夘 厩廐廏 叡睿 営營 曳曵 頴穎 英偀 詠咏 駅驛 煙烟 鉛鈆 "
    "塩鹽 往徃 沖冲 穏穩 仮假 峨峩 画畫 会會 解觧 回囘 絵繪 蟹蠏 蓋盖葢 蛎蠣 鈎鉤 殻殼 覚覺 学學斈 "
    "岳嶽 釜釡 勧勸 歓歡 観觀 関關 館舘 雁鴈鳫 顔顏 器噐 奇竒 棄弃 帰歸皈 亀龜 宜冝 旧舊 挙擧舉 "
    "京亰 区區 桑桒 群羣 憩憇 渓溪谿 経經 継繼 茎莖 軽輕 欠缺 権權 賢贒 虎乕 鼓皷 鉱砿礦鑛 劫刧 "
    "号號 轟軣 嵯嵳 済濟 斎齋 財戝 崎碕嵜 皐皋 参參 桟棧 蚕蠶 讃讚 残殘 糸絲 紙帋 歯齒 事亊 爾尓 "
    "質貭 篠筱 舎舍 写冩寫 釈釋 呪咒 秋穐龝 処處 昇曻 松枩 称稱 場塲 飾餝 触觸 刃刄 酢醋 図圖 厨廚 "
    "垂埀 翠翆 随隨 数數 世丗 畝畆 栖棲 声聲 碩碵 浅淺 潜潛濳 線綫 船舩 銭錢 善譱 蘇蘓 鼠鼡 双雙 "
    "曹曺 窓窗 総總摠 走赱 属屬 続續 卒卆 多夛 堕墮 体躰軆體 対對 台臺 沢澤 達逹 竪豎 狸貍 担擔 "
    "胆膽 断斷 稚穉 遅遲 虫蟲 町甼 勅敕 珍珎 鶴靏 哲喆 鉄銕鐵鐡 点點 兎菟莵兔 砺礪 党黨 刀釖 当當 "
    "独獨 読讀 栃杤 縄繩 弐貳貮 韮韭 廼迺 覇霸 梅楳 麦麥 函凾 櫨枦 発發 氷冰 浜濱濵 瓶甁 幣幤 並竝 "
    "閉閇 箆篦 辺邊邉 弁辨辧瓣辮辯 舗舖 宝寶寳 褒襃 豊豐 桝枡 侭儘 満滿 蓑簑簔 夢梦 餅餠 薮藪籔 "
    "涌湧 予豫 余餘 誉譽 窯窰 耀燿 踊踴 乱亂 溜澑 留畄 両兩 猟獵 隣鄰 瑠璢 霊靈 恋戀 炉爐 労勞 "
    "楼樓 湾灣 亟焏 俎爼 埓埒 壺壷 忰悴 挾挟 效効 旛旙 檮梼 樒櫁 櫟檪 泪涙 濤涛 渕淵渊 潴瀦 狢貉 "
    "竈竃 筍笋 箟箘 籠篭 糺糾 纒纏 耻恥 臘臈 舮艫 苺莓 蘂蕊蕋 螢蛍 蟇蟆 諫諌 賤賎 邇迩 鑪鈩 陦隝隯 "
    "靱靭 鞆靹 頸頚 鰺鯵 鳧鳬 鶯鴬 鶇鶫 鷆鷏 麩麸 瑤瑶"
)
# Unihan's kZVariant (one character in two glyphs, unified apart) only.
ZVARIANT_GROUPS = "悦悅 郷鄕"
# Place names that are written with a substitute for a character of theirs: 塩竈市 writes 竈 and
# its station, port and most mail 塩釜 (釜 stood for 竈 when the 1946 kanji list left 竈 out).
PLACE_NAME_GROUPS = "釜竈"

# Pairs the sources give that stay apart: distinct characters in today's names (大阪 and 坂, 埼玉
# and 崎, 本 and 夲, 簞 written 箪 and 簟, 靱 and 靫, 粥 and 鬻), and numerals, which the address
# reads by value.
SURVEY_LEFT_OUT = ["坂阪", "埼崎", "埼嵜", "埼碕", "一弌", "二弍", "夲本", "箪簟", "靫靭", "靫靱",
                   "粥鬻"]

JIS_GROUPS = [g for rows in (JINMEIYO_GROUPS, KANJIDIC_GROUPS, ZVARIANT_GROUPS, PLACE_NAME_GROUPS)
              for g in rows.split()]

# Characters that code page 932 cannot hold, written for ones it can: the JIS X 0213 print forms
# that input methods give, and dashes.
SUBSTITUTES = {
    "巿": "市", "𠮷": "吉", "塡": "填", "剝": "剥", "頰": "頬", "鷗": "鴎", "𠮟": "叱",
    "蟬": "蝉", "瘦": "痩", "繫": "繋", "醬": "醤", "摑": "掴", "搔": "掻", "噓": "嘘",
    "\u2011": "\uFF0D", "\u2012": "\uFF0D", "\u2013": "\uFF0D", "\u2043": "\uFF0D",
    "\uFE58": "\uFF0D", "\uFE63": "\uFF0D",
    # Unicode variants that code page 932 writes with another code point.
    "\u301C": "\uFF5E", "\u2212": "\uFF0D", "\u2016": "\u2225", "\u2014": "\u2015",
    "\u00A2": "\uFFE0", "\u00A3": "\uFFE1", "\u00AC": "\uFFE2",
}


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


HEADER = "// Generated by tools/variant_tables.py from its lists; do not edit.\n"

folds = [f"    {{0x{c:04X}, 0x{t:04X}}},  // {show(ch)} {show(target)}" for c, (t, ch, target) in fold_rows()]
(ROOT / "src/text/VariantFolds.inc").write_text(HEADER + "\n".join(folds) + "\n", encoding="utf-8")
subs = [f"    {{0x{c:05X}, 0x{t:04X}}},  // {show(chr(c))} {show(chr(t))}" for c, t in substitute_rows()]
(ROOT / "src/platform/Cp932Substitutes.inc").write_text(HEADER + "\n".join(subs) + "\n", encoding="utf-8")
print(f"{len(folds)} folds, {len(subs)} substitutes")
