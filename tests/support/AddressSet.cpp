#include "support/AddressSet.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary/DictionaryStore.h"
#include "dictionary/Records.h"

namespace {

using sv = std::string_view;

// Code page 932 words the rules look for.
constexpr sv kWave = "\x81`";  // ～
constexpr sv kComma =
    "\x81"
    "A";  // 、
constexpr sv kNakaguro =
    "\x81"
    "E";                                            // ・
constexpr sv kOpenQuote = "\x81u";                  // 「
constexpr sv kCloseQuote = "\x81v";                 // 」
constexpr sv kExcept = "\x82\xF0\x8F\x9C\x82\xAD";  // を除く
constexpr sv kOther =
    "\x88\xC8\x8A"
    "O";                                            // 以外
constexpr sv kAtLeast = "\x88\xC8\x8F\xE3";         // 以上
constexpr sv kAtMost = "\x88\xC8\x89\xBA";          // 以下
constexpr sv kSonota = "\x82\xBB\x82\xCC\x91\xBC";  // その他
constexpr sv kExceptBuildings =
    "\x8E\x9F\x82\xCC\x83r\x83\x8B\x82\xF0\x8F\x9C\x82\xAD";  // 次のビルを除く
constexpr sv kWholeBuilding =
    "\x92n\x8AK\x81"
    "E\x8AK\x91w\x95s\x96\xBE";  // 地階・階層不明
constexpr sv kFloor = "\x8AK";   // 階
constexpr sv kDai = "\x91\xE6";  // 第
// Unit words after a number, longest first.
constexpr sv kUnits[] = {
    "\x92\x9A\x96\xDA",  // 丁目
    "\x92n\x8A\x84",     // 地割
    "\x94\xD4\x92n",     // 番地
    "\x94\xD4",          // 番
    "\x8D\x86",          // 号
    "\x90\xFC",          // 線
    "\x8B\xE6",          // 区
    "\x91g",             // 組
};
// Where the first item of a numeric note ends.
constexpr sv kItemEnds[] = {kWave,   kComma, kNakaguro, kOpenQuote,
                            kExcept, kOther, kAtLeast,  kAtMost};

bool IsDigitAt(sv s, std::size_t pos) {
    return pos + 1 < s.size() && static_cast<unsigned char>(s[pos]) == 0x82 &&
           static_cast<unsigned char>(s[pos + 1]) >= 0x4F &&
           static_cast<unsigned char>(s[pos + 1]) <= 0x58;
}

// Byte position of the first full-width digit (on a 2-byte boundary), or npos.
std::size_t FirstDigit(sv s) {
    for (std::size_t pos = 0; pos + 1 < s.size(); pos += 2) {
        if (IsDigitAt(s, pos)) return pos;
    }
    return sv::npos;
}

// Byte position of `word` on a 2-byte boundary at or after `from`, or npos.
std::size_t FindUnit(sv s, sv word, std::size_t from = 0) {
    for (std::size_t pos = from; pos + word.size() <= s.size(); pos += 2) {
        if (s.substr(pos, word.size()) == word) return pos;
    }
    return sv::npos;
}

bool Holds(sv s, sv word) { return FindUnit(s, word) != sv::npos; }

std::string FullWidth(long n) {
    std::string out;
    for (char ch : std::to_string(n)) {
        out += '\x82';
        out += static_cast<char>(0x4F + (ch - '0'));
    }
    return out;
}

long LargestNumber(sv s) {
    long largest = 0;
    for (std::size_t pos = 0; pos + 1 < s.size(); pos += 2) {
        if (!IsDigitAt(s, pos)) continue;
        long n = 0;
        while (IsDigitAt(s, pos) && n < 100000) {
            n = n * 10 + (s[pos + 1] - 0x4F);
            pos += 2;
        }
        largest = std::max(largest, n);
    }
    return largest;
}

// The first item of a numeric text (from its first digit), with the unit word that the list
// carries at its end when the item has none of its own.
std::string FirstItem(sv numeric) {
    std::size_t end = numeric.size();
    for (sv word : kItemEnds) end = std::min(end, FindUnit(numeric, word));
    std::string item(numeric.substr(0, end));
    const bool hasUnit = std::any_of(std::begin(kUnits), std::end(kUnits),
                                     [&](sv unit) { return Holds(item, unit); });
    if (!hasUnit) {
        std::size_t best = sv::npos;
        sv bestUnit;
        for (sv unit : kUnits) {
            const std::size_t at = FindUnit(numeric, unit, end);
            if (at < best) best = at, bestUnit = unit;
        }
        item += bestUnit;
    }
    return item;
}

// The item with its first number replaced by n.
std::string WithNumber(sv item, long n) {
    const std::size_t start = FirstDigit(item);
    std::size_t end = start;
    while (IsDigitAt(item, end)) end += 2;
    return std::string(item.substr(0, start)) + FullWidth(n) + std::string(item.substr(end));
}

// The top-level entries of a note (split at 「、」 outside quotes), with their byte offsets.
std::vector<std::pair<std::size_t, std::size_t>> Entries(sv note) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t pos = 0; pos + 1 < note.size(); pos += 2) {
        const sv unit = note.substr(pos, 2);
        if (unit == kOpenQuote) ++depth;
        if (unit == kCloseQuote && depth > 0) --depth;
        if (unit == kComma && depth == 0) {
            out.emplace_back(start, pos);
            start = pos + 2;
        }
    }
    out.emplace_back(start, note.size());
    return out;
}

constexpr const char* kKanjiDigits[] = {"",
                                        "\x88\xEA",                               // 一
                                        "\x93\xF1",                               // 二
                                        "\x8E\x4F",                               // 三
                                        "\x8E\x6C",                               // 四
                                        "\x8C\xDC",                               // 五
                                        "\x98\x5A",                               // 六
                                        "\x8E\xB5",                               // 七
                                        "\x94\xAA",                               // 八
                                        "\x8B\xE3"};                              // 九
constexpr const char* kKanjiPowers[] = {"", "\x8F\x5C", "\x95\x53", "\x90\xE7"};  // 十 百 千

// n (1..9999) in positional kanji: 190 is 百九十, 2296 is 二千二百九十六.
std::string Kanji(long n) {
    std::string out;
    for (int power = 3; power >= 0; --power) {
        long unit = 1;
        for (int i = 0; i < power; ++i) unit *= 10;
        const long d = n / unit % 10;
        if (d == 0) continue;
        if (d > 1 || power == 0) out += kKanjiDigits[d];
        out += kKanjiPowers[power];
    }
    return out;
}

// Every run of full-width digits of `text` written in kanji.
std::string DigitsAsKanji(sv text) {
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        if (!IsDigitAt(text, pos)) {
            out += text.substr(pos, 2);
            pos += 2;
            continue;
        }
        long n = 0;
        while (IsDigitAt(text, pos)) n = n * 10 + (text[pos + 1] - 0x4F), pos += 2;
        if (n < 1 || n > 9999) return std::string(text);
        out += Kanji(n);
    }
    return out;
}

int KanjiValue(sv unit) {
    for (int d = 1; d <= 9; ++d) {
        if (unit == kKanjiDigits[d]) return d;
    }
    for (int p = 1; p <= 3; ++p) {
        if (unit == kKanjiPowers[p]) return -p;
    }
    return 0;
}

// The runs of positional kanji numerals of a town name that stand before 条, 線, 号 or 丁目,
// written in full-width digits (北二十四条西 is 北２４条西); "" when it holds none.
std::string TownKanjiAsDigits(sv town) {
    static constexpr sv kBefore[] = {"\x8F\xF0", "\x90\xFC", "\x8D\x86", "\x92\x9A"};
    std::string out;
    bool changed = false;
    for (std::size_t pos = 0; pos + 1 < town.size();) {
        std::size_t end = pos;
        while (end + 1 < town.size() && KanjiValue(town.substr(end, 2)) != 0) end += 2;
        const bool before = std::any_of(std::begin(kBefore), std::end(kBefore),
                                        [&](sv w) { return town.substr(end).starts_with(w); });
        if (end == pos || !before) {
            out += town.substr(pos, 2);
            pos += 2;
            continue;
        }
        long total = 0, digit = 0;
        for (std::size_t k = pos; k < end; k += 2) {
            const int v = KanjiValue(town.substr(k, 2));
            if (v > 0) {
                digit = v;
            } else {
                long unit = 1;
                for (int i = 0; i < -v; ++i) unit *= 10;
                total += (digit ? digit : 1) * unit;
                digit = 0;
            }
        }
        out += FullWidth(total + digit);
        changed = true;
        pos = end;
    }
    return changed ? out : "";
}

// Full-width Latin letters of `text` as ASCII with their case turned; "" when it holds none.
std::string LatinHalfWidthSwapped(sv text) {
    std::string out;
    bool changed = false;
    for (std::size_t pos = 0; pos + 1 < text.size(); pos += 2) {
        const int code =
            static_cast<unsigned char>(text[pos]) << 8 | static_cast<unsigned char>(text[pos + 1]);
        if (code >= 0x8260 && code <= 0x8279) {
            out += static_cast<char>('a' + (code - 0x8260));
            changed = true;
        } else if (code >= 0x8281 && code <= 0x829A) {
            out += static_cast<char>('A' + (code - 0x8281));
            changed = true;
        } else {
            out += text.substr(pos, 2);
        }
    }
    return changed ? out : "";
}

}  // namespace

const char* NoteFormOf(const std::string& town, const std::string& note) {
    if (town.empty()) return "empty-town";
    if (Holds(town, kWave)) return "range-town";
    if (note.empty()) return "plain";
    if (note == kSonota) return "sonota";
    if (note == kExceptBuildings) return "except-buildings";
    if (note == kWholeBuilding) return "whole-building";
    const std::size_t digit = FirstDigit(note);
    if (digit == sv::npos) return "words";
    if (note.size() >= 2 && sv(note).substr(note.size() - 2) == kFloor &&
        note.find_first_not_of("\x82\x4F\x50\x51\x52\x53\x54\x55\x56\x57\x58\x8A"
                               "K") == sv::npos) {
        return "floor";
    }
    if (Holds(note, kOpenQuote)) return "quoted";
    const bool numberFirst = digit == 0 || (digit == 2 && sv(note).substr(0, 2) == kDai);
    if (!numberFirst) return "words-numbers";
    if (Holds(note, kExcept) || Holds(note, kOther)) return "numbers-exclusion";
    if (Holds(note, kAtLeast) || Holds(note, kAtMost)) return "numbers-bound";
    return "numbers";
}

namespace {

constexpr sv kChomeNote = "\x92\x9A\x96\xDA";  // 丁目
constexpr sv kBanchiNote = "\x94\xD4\x92n";    // 番地
constexpr sv kOazaNote = "\x91\xE5\x8E\x9A";   // 大字
constexpr sv kJo = "\x8F\xF0";                 // 条
constexpr sv kChika = "\x92n\x89\xBA";         // 地下

// The item is digits and the words of numbers only.
bool NumbersOnly(sv item) {
    static constexpr sv kMarks[] = {kWave, kComma, kNakaguro, "\x81|",
                                    "\x82\xCC"};  // ～ 、 ・ － の
    for (std::size_t pos = 0; pos + 1 < item.size();) {
        if (IsDigitAt(item, pos)) {
            pos += 2;
            continue;
        }
        std::size_t len = 0;
        for (sv unit : kUnits) {
            if (item.substr(pos).starts_with(unit)) len = std::max(len, unit.size());
        }
        for (sv mark : kMarks) {
            if (item.substr(pos).starts_with(mark)) len = std::max(len, mark.size());
        }
        if (len == 0) return false;
        pos += len;
    }
    return true;
}

// One run's addresses: the record's own form and the written variants of it.
class CRunAddresses {
public:
    CRunAddresses(std::vector<GeneratedAddress>& out, const CDictionaryStore& dic, int j, int count,
                  std::string base)
        : m_out(out), m_dic(dic), m_j(j), m_count(count), m_base(std::move(base)) {}

    void Record(int k) {
        const CDetail& d = m_dic.m_details[k];
        m_k = k;
        m_code = FormatPostCode(d.m_strCode);
        const std::string& town = d.m_strTown;
        const std::string& note = d.m_strNote;
        const char* form = NoteFormOf(town, note);
        m_bOutsideTold = !SharesCodeInTown(k);
        const sv f = form;
        if (f == "empty-town") {
            EmptyTown(note);
        } else if (note == kChomeNote) {
            Add("split-chome", town + std::string(kChomeFive), true);
            Outside("split-chome", town + std::string("\x82T") + std::string(kBanchiNote));
        } else if (note == kBanchiNote || note == kOazaNote ||
                   note ==
                       std::string(kOazaNote) + std::string(kComma) + std::string(kBanchiNote)) {
            Add("split-rest", town + "\x82P\x82Q\x82R", true);
            Outside("split-rest", town + std::string(kChomeFive));
        } else if (f == "floor") {
            Floor(town, note);
        } else if (f == "words") {
            Words(town, note);
        } else if (f == "range-town" || f == "numbers" || f == "numbers-exclusion" ||
                   f == "numbers-bound" || f == "words-numbers" || f == "quoted") {
            Numbers(f, town, note);
        } else {
            Add(form, town, true);
            if (f == "whole-building")
                Add("basement", town + std::string(kChika) + "\x82P\x8AK", true);
        }
        if (note.empty() || f == "whole-building") Variants(town);
    }

private:
    static constexpr const char* kChomeFive = "\x82R\x92\x9A\x96\xDA\x82T";  // ３丁目５

    void Add(const char* form, const std::string& rest, bool covered) {
        GeneratedAddress a;
        a.strAddress = m_base + rest;
        a.strCode = m_code;
        a.bCovered = covered;
        a.pszForm = form;
        a.nMunicipality = m_j;
        a.nRecord = m_k;
        m_out.push_back(a);
    }
    // An address outside the record's note: told only when no other record of the same town
    // has the same code.
    void Outside(const char* form, const std::string& rest) {
        if (m_bOutsideTold && !rest.empty()) Add(form, rest, false);
    }

    // Another record of the municipality with the same code (another part of the town, a town
    // 「稲荷町四丁目」 beside 「稲荷町（３丁目本通り）」) may rightly take an address outside.
    bool SharesCodeInTown(int k) const {
        const CDetail& d = m_dic.m_details[k];
        for (int i = 0; i < m_count; ++i) {
            if (i != k && m_dic.m_details[i].m_strCode == d.m_strCode) return true;
        }
        return false;
    }

    void EmptyTown(const std::string& note) {
        const bool first = !m_bEmptySeen;
        m_bEmptySeen = true;
        if (!note.empty() && FirstDigit(note) != sv::npos) {
            Numbers("municipality-numbers", "", note);
        } else if (first) {
            Add("empty-town", "", true);
        } else {
            // 「…の次に番地がくる場合」: a banchi right after the municipality.
            Add("next-banchi", "\x82P\x82Q\x82R", true);
        }
    }

    void Floor(const std::string& town, const std::string& note) {
        Add("floor", town + note, true);
        std::string digits;
        for (std::size_t pos = 0; IsDigitAt(note, pos); pos += 2)
            digits += char('0' + note[pos + 1] - 0x4F);
        Add("floor-written", town + digits + "F", true);
        Add("floor-written", town + DigitsAsKanji(note), true);
    }

    void Words(const std::string& town, sv note) {
        const auto entries = Entries(note);
        sv first =
            note.substr(entries.front().first, entries.front().second - entries.front().first);
        std::string rest(first);
        const std::size_t quote = FindUnit(first, kOpenQuote);
        if (quote != sv::npos) {
            // A quoted word names the part of the place word: the address names it too.
            rest = std::string(first.substr(0, quote));
            sv inner = first.substr(quote + 2);
            if (inner.size() >= 2) inner.remove_suffix(2);
            if (inner != kSonota) rest += std::string(inner);
        }
        Add("words", town + rest, true);
    }

    void Numbers(sv form, const std::string& recordTown, sv note) {
        const CDetail& d = m_dic.m_details[m_k];
        const bool rangeTown = form == "range-town";
        const sv stated = rangeTown ? sv(d.m_strTown) : note;
        const std::string town = rangeTown ? "" : recordTown;
        const std::size_t digit = FirstDigit(stated);
        if (digit == sv::npos) {
            Add(Intern(form), town, true);
            return;
        }
        std::size_t entryStart = 0;
        for (const auto& [from, to] : Entries(stated)) {
            if (from <= digit && digit < to) entryStart = from;
        }
        const std::string prefix(stated.substr(entryStart, digit - entryStart));
        const char* f = Intern(form);
        const std::size_t quote = FindUnit(prefix, kOpenQuote);
        if (quote != sv::npos) {
            // The numbers stand in a quote after a word: they restrict or exclude under it.
            const std::string word = prefix.substr(0, quote);
            const std::string item = FirstItem(stated.substr(digit));
            const bool excluded =
                Holds(stated.substr(digit), kExcept) || Holds(stated.substr(digit), kOther);
            if (excluded) {
                Add(f, town + word, true);
                Outside(f, town + word + item);
            } else {
                Add(f, town + word + item, true);
                Outside(f, town + word + WithNumber(item, LargestNumber(stated) + 1));
            }
            return;
        }
        const std::string item = FirstItem(stated.substr(digit));
        const std::string beyond = WithNumber(item, LargestNumber(stated) + 1);
        std::string covered = item, uncovered = beyond;
        if (form == "numbers-exclusion") std::swap(covered, uncovered);
        // A chome with its banchi in a quote (「第２地割「７０～１３６」～…」): a banchi of it.
        const sv after = stated.substr(digit + item.size());
        const sv quoted = after.substr(0, std::min(after.size(), FindUnit(after, kCloseQuote)));
        if (after.starts_with(kOpenQuote) && IsDigitAt(after, 2) && !Holds(quoted, kExcept) &&
            !Holds(quoted, kOther)) {
            for (std::size_t pos = 2; IsDigitAt(after, pos); pos += 2)
                covered += after.substr(pos, 2);
        }
        // Below a lower bound lies the number before it.
        if (Holds(stated, kAtLeast) && !Holds(stated, kAtMost)) {
            const std::size_t start = FirstDigit(item);
            long n = 0;
            for (std::size_t pos = start; IsDigitAt(item, pos) && n < 100000; pos += 2) {
                n = n * 10 + (item[pos + 1] - 0x4F);
            }
            uncovered = n > 1 ? WithNumber(item, n - 1) : "";
        }
        Add(f, town + prefix + covered, true);
        // Past an open end (「２２５９～」) or inside a place name (「５筋目下る」) nothing lies
        // outside.
        if (!uncovered.empty() && !stated.ends_with(kWave) && NumbersOnly(item))
            Outside(f, town + prefix + uncovered);
        if (form == "numbers" && covered.find("\x81|") == std::string::npos) {
            // The same numbers written in kanji: 百九十番地, 三丁目.
            Add("kanji-numbers", town + prefix + DigitsAsKanji(covered), true);
        }
        if (form == "numbers" && NumbersOnly(item) && sv(covered).ends_with(kChomeNote) &&
            FirstDigit(covered) == 0) {
            // A chome written without its word, with a banchi after it: 「３丁目」 as 「３－５」.
            const std::string bare =
                covered.substr(0, covered.size() - kChomeNote.size()) + "\x81|\x82T";  // －５
            Add("chome-bare", town + prefix + bare, true);
            if (!uncovered.empty() && sv(uncovered).ends_with(kChomeNote) &&
                !stated.ends_with(kWave)) {
                Outside("chome-bare",
                        town + prefix + uncovered.substr(0, uncovered.size() - kChomeNote.size()) +
                            "\x81|\x82T");
            }
        }
    }

    // The town written with its numbers or letters otherwise: 北２４条西 for 北二十四条西, 太平十条
    // for 太平１０条, "Biz" for Ｂｉｚ.
    void Variants(const std::string& town) {
        const std::string digits = TownKanjiAsDigits(town);
        if (!digits.empty()) Add("town-numerals", digits, true);
        if (Holds(town, kJo) && FirstDigit(town) != sv::npos) {
            const std::string kanji = DigitsAsKanji(town);
            if (kanji != town) Add("town-numerals", kanji, true);
        }
        const std::string latin = LatinHalfWidthSwapped(town);
        if (!latin.empty()) Add("latin", latin, true);
    }

    static const char* Intern(sv form) {
        static constexpr const char* kForms[] = {
            "range-town",    "numbers", "numbers-exclusion",    "numbers-bound",
            "words-numbers", "quoted",  "municipality-numbers", "chome-bare"};
        for (const char* f : kForms) {
            if (form == f) return f;
        }
        return "numbers";
    }

    std::vector<GeneratedAddress>& m_out;
    const CDictionaryStore& m_dic;
    int m_j;
    int m_count;
    std::string m_base;
    int m_k = 0;
    std::string m_code;
    bool m_bOutsideTold = true;
    bool m_bEmptySeen = false;
};

}  // namespace

std::vector<GeneratedAddress> GenerateAddresses(CDictionaryStore& dic) {
    std::vector<GeneratedAddress> out;
    const CHeader& header = dic.Header();
    for (int p = 0; p < kPrefectureCount; ++p) {
        const CIndex1& pref = header.m_aIndex1[p];
        for (int j = pref.m_wIndex2First; j < pref.m_wIndex2First + pref.m_wIndex2Count; ++j) {
            const int count = dic.LoadDetails(j);
            CRunAddresses run(out, dic, j, count, pref.m_strName + header.m_aIndex2[j].m_strName);
            for (int k = 0; k < count; ++k) run.Record(k);
        }
    }
    return out;
}
