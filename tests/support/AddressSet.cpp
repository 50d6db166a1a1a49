#include "support/AddressSet.h"

#include <algorithm>
#include <string_view>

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

std::vector<GeneratedAddress> GenerateAddresses(CDictionaryStore& dic) {
    std::vector<GeneratedAddress> out;
    const CHeader& header = dic.m_header;
    for (int p = 0; p < kPrefectureCount; ++p) {
        const CIndex1& pref = header.m_aIndex1[p];
        for (int j = pref.m_wIndex2First; j < pref.m_wIndex2First + pref.m_wIndex2Count; ++j) {
            const std::string base = pref.m_strName + header.m_aIndex2[j].m_strName;
            const int count = dic.LoadDetails(j);
            for (int k = 0; k < count; ++k) {
                const CDetail& d = dic.m_details[k];
                GeneratedAddress a;
                a.strCode = FormatPostCode(d.m_strCode);
                a.pszForm = NoteFormOf(d.m_strTown, d.m_strNote);
                a.nMunicipality = j;
                a.nRecord = k;
                const sv form = a.pszForm;
                // The text that states the numbers: the town name itself, or the note.
                const sv stated = form == "range-town" ? sv(d.m_strTown) : sv(d.m_strNote);
                const std::size_t digit = FirstDigit(stated);
                const bool numeric = form == "range-town" || form == "numbers" ||
                                     form == "numbers-exclusion" || form == "numbers-bound" ||
                                     form == "words-numbers" ||
                                     (form == "quoted" && digit != sv::npos);
                if (form == "floor") {
                    a.strAddress = base + d.m_strTown + d.m_strNote;
                    out.push_back(a);
                    continue;
                }
                if (form == "words") {
                    const sv note = d.m_strNote;
                    std::size_t end = note.size();
                    for (sv word : {kComma, kOpenQuote}) end = std::min(end, FindUnit(note, word));
                    a.strAddress = base + d.m_strTown + std::string(note.substr(0, end));
                    out.push_back(a);
                    continue;
                }
                if (!numeric || digit == sv::npos) {
                    a.strAddress = base + d.m_strTown;
                    out.push_back(a);
                    continue;
                }
                const std::string town = form == "range-town" ? "" : d.m_strTown;
                const std::string prefix(stated.substr(0, digit));
                const std::string item = FirstItem(stated.substr(digit));
                const std::string beyond = WithNumber(item, LargestNumber(stated) + 1);
                std::string covered = item, uncovered = beyond;
                if (form == "numbers-exclusion") std::swap(covered, uncovered);
                // Below a lower bound lies the number before it.
                if (Holds(stated, kAtLeast) && !Holds(stated, kAtMost)) {
                    const std::size_t start = FirstDigit(item);
                    long n = 0;
                    for (std::size_t pos = start; IsDigitAt(item, pos) && n < 100000; pos += 2) {
                        n = n * 10 + (item[pos + 1] - 0x4F);
                    }
                    uncovered = n > 1 ? WithNumber(item, n - 1) : "";
                }
                a.strAddress = base + town + prefix + covered;
                out.push_back(a);
                if (uncovered.empty()) continue;
                a.strAddress = base + town + prefix + uncovered;
                a.bCovered = false;
                out.push_back(a);
            }
        }
    }
    return out;
}
