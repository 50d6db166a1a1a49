#include "resolve/notes/NoteGroups.h"

#include "text/NumeralUnits.h"
#include "text/Numerals.h"
#include "text/Words.h"

using namespace word;

namespace {

// Unit words after which a run of kanji numerals is a number.
constexpr std::string_view kNumberUnits[] = {kChome, kBanchi, kBan, kGo, kChiwari, kSen};
// What may end the numbers of an entry: a numeral or a condition word.
constexpr std::string_view kNumberEnds[] = {
    kChome,    kBanchi, kBan, kGo,  kChiwari, kSen, kSenMinami, kIjo, kIka,  kIgai,
    kWoNozoku, kWave,   kKu,  kKai, kBu,      kJo,  kKumi,      kIko, kInai, kChoCounter};

bool IsFullWidthDigit(std::string_view unit) {
    return unit.size() == 2 && static_cast<unsigned char>(unit[0]) == 0x82 &&
           static_cast<unsigned char>(unit[1]) >= 0x4F &&
           static_cast<unsigned char>(unit[1]) <= 0x58;
}

// Where the numbers of an entry head begin, or npos.
std::size_t NumbersStart(std::string_view head) {
    for (std::size_t pos = 0; pos + 1 < head.size(); pos += 2) {
        const std::string_view unit = head.substr(pos, 2);
        if (IsFullWidthDigit(unit)) return pos;
        if (unit == kDai && IsFullWidthDigit(UnitAt(head, pos + 2))) return pos;
        if (!IsNumeralUnit(unit) || IsFullWidthDigit(unit)) continue;
        std::size_t end = pos;
        while (IsNumeralUnit(UnitAt(head, end))) end += 2;
        for (std::string_view word : kNumberUnits) {
            if (head.substr(end).starts_with(word)) return pos;
        }
        pos = end - 2;  // a kanji run that is part of a word: no later start in it is a number
    }
    return std::string_view::npos;
}

bool EndsAsNumbers(std::string_view numbers) {
    if (numbers.empty()) return false;
    if (IsNumeralUnit(numbers.substr(numbers.size() - 2))) return true;
    for (std::string_view word : kNumberEnds) {
        if (numbers.ends_with(word)) return true;
    }
    return false;
}

// The entries of the note at its top-level 「、」, with 〔…〕 remarks dropped.
std::vector<std::string> SplitEntries(std::string_view note) {
    std::vector<std::string> entries(1);
    int quotes = 0, remarks = 0;
    for (std::size_t pos = 0; pos < note.size(); pos += 2) {
        const std::string_view unit = note.substr(pos, 2);
        if (unit == kOpenRemark) ++remarks;
        if (remarks > 0) {
            if (unit == kCloseRemark) --remarks;
            continue;
        }
        if (unit == kOpenQuote || unit == kOpenParen) ++quotes;
        if ((unit == kCloseQuote || unit == kCloseParen) && quotes > 0) --quotes;
        if (quotes == 0 && (unit == kComma || (unit == kOyobi && UnitAt(note, pos + 2) == kBi))) {
            if (unit == kOyobi) pos += 2;  // 「及び」 lists like 「、」
            entries.emplace_back();
            continue;
        }
        entries.back() += unit;
    }
    return entries;
}

struct CEntry {
    std::string strHead;               // text outside quotes
    std::vector<std::string> aQuotes;  // quoted texts, in order
    bool bExceptAfterQuote = false;    // 「以外」 or 「を除く」 after the last quote
    bool bSpan = false;                // 「…「…」～…」: kept whole for the parser
};

CEntry ReadEntry(const std::string& text) {
    CEntry e;
    int depth = 0;
    bool afterQuote = false;
    std::string tail;
    for (std::size_t pos = 0; pos < text.size(); pos += 2) {
        const std::string_view unit = std::string_view(text).substr(pos, 2);
        if (unit == kOpenQuote) {
            if (depth++ == 0) {
                e.aQuotes.emplace_back();
                continue;
            }
        } else if (unit == kCloseQuote && depth > 0) {
            if (--depth == 0) {
                afterQuote = true;
                continue;
            }
        }
        if (depth > 0) {
            e.aQuotes.back() += unit;
        } else if (afterQuote) {
            tail += unit;
        } else {
            e.strHead += unit;
        }
    }
    if (tail == kIgai || tail == kWoNozoku) {
        e.bExceptAfterQuote = true;
    } else if (tail.starts_with(kWave) && e.aQuotes.size() >= 2) {
        e.bSpan = true;  // 「x地割「b～b2」～x2地割「b3～b4」」, read by the parser whole
    } else {
        e.strHead += tail;  // text after a quote that says nothing of it: part of the head
    }
    return e;
}

bool HoldsDigit(std::string_view s) {
    for (std::size_t pos = 0; pos + 1 < s.size(); pos += 2) {
        if (IsFullWidthDigit(s.substr(pos, 2))) return true;
    }
    return false;
}

// Where the chome of an item ends (「４丁目」 in 「４丁目１～２番」), or 0.
std::size_t ChomeEnd(std::string_view item) {
    std::size_t end = 0;
    while (IsFullWidthDigit(UnitAt(item, end))) end += 2;
    return end != 0 && item.substr(end).starts_with(kChome) ? end + kChome.size() : 0;
}

bool EndsWithUnitWord(std::string_view item) {
    return item.ends_with(kBan) || item.ends_with(kBanchi) || item.ends_with(kGo);
}

// Items written after a chome's banchi that closes with its own unit word stand in the same chome:
// 「２丁目１番１～２３号、２番」 is 「…、２丁目２番」, and 「４丁目１～２番・１０～２７番」 lists
// 「４丁目１０～２７番」 as well. A 「・」 after a unit word separates such items. An item without
// a unit word of its own (「３丁目５、１３－４、２０番地」) leaves the list to the parser.
std::string CarryChome(std::string_view numbers) {
    if (numbers.find(kOpenQuote) != std::string_view::npos) return std::string(numbers);
    std::string out, item, chome;
    bool bPreviousClosed = false;
    const auto flush = [&] {
        const std::size_t end = ChomeEnd(item);
        if (end != 0) {
            chome = end < item.size() ? item.substr(0, end) : std::string();
        } else if (!chome.empty() && bPreviousClosed && IsFullWidthDigit(UnitAt(item, 0))) {
            item.insert(0, chome);
        }
        bPreviousClosed = EndsWithUnitWord(item);
        if (!out.empty()) out += kComma;
        out += item;
        item.clear();
    };
    for (std::size_t pos = 0; pos + 1 < numbers.size(); pos += 2) {
        const std::string_view unit = numbers.substr(pos, 2);
        if (unit == kComma || (unit == kNakaguro && EndsWithUnitWord(item))) {
            flush();
            continue;
        }
        item += unit;
    }
    flush();
    return out;
}

// Numbers text as the parser reads it: a range open at its end is a lower bound, 「以降」 is
// 「以上」, a 「・」 between banchi is a list, and a range town's repeated word is dropped
// (「左草１地割～左草６地割」).
std::string ParserForm(std::string numbers, std::string_view word) {
    const std::string wordAfterWave = std::string(kWave) + std::string(word);
    if (!word.empty()) {
        for (std::size_t at; (at = numbers.find(wordAfterWave)) != std::string::npos;)
            numbers.erase(at + kWave.size(), word.size());
    }
    if (numbers.ends_with(kIko)) numbers.replace(numbers.size() - kIko.size(), kIko.size(), kIjo);
    if (numbers.ends_with(kWave)) {
        numbers.resize(numbers.size() - kWave.size());
        numbers += std::string(kBanchi) + std::string(kIjo);
    }
    // 「２丁」 is the chome 「２丁目」.
    for (std::size_t at = 2; at + 1 < numbers.size(); at += 2) {
        const std::string_view s = numbers;
        if (s.substr(at, 2) == kChoCounter && IsFullWidthDigit(s.substr(at - 2, 2)) &&
            s.substr(at + 2, 2) != kMe) {
            numbers.insert(at + 2, kMe);
        }
    }
    const std::string banchiDot = std::string(kBanchi) + std::string(kNakaguro);
    for (std::size_t at; (at = numbers.find(banchiDot)) != std::string::npos;)
        numbers.replace(at + kBanchi.size(), kNakaguro.size(), kComma);
    return numbers;
}

bool IsBareRange(std::string_view item) {
    bool wave = false;
    for (std::size_t pos = 0; pos + 1 < item.size(); pos += 2) {
        const std::string_view unit = item.substr(pos, 2);
        if (unit == kWave) {
            wave = true;
        } else if (!IsFullWidthDigit(unit)) {
            return false;
        }
    }
    return wave;
}

// In a list whose last item ends with a chome word, a range without a word of its own is of
// chomes too: 「３５～３８、４１、４２丁目」 is 「３５～３８丁目、４１、４２丁目」.
void GiveRangesTheListUnit(std::string& list) {
    std::string_view unit;
    for (std::string_view word : {kChome, kSen, kChiwari}) {
        if (std::string_view(list).ends_with(word)) unit = word;
    }
    if (unit.empty()) return;
    std::string out;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(kComma, start);
        while (end != std::string::npos && end % 2 != 0) end = list.find(kComma, end + 1);
        if (end == std::string::npos) end = list.size();
        const std::string_view item = std::string_view(list).substr(start, end - start);
        if (!out.empty()) out += kComma;
        out += item;
        if (end != list.size() && IsBareRange(item)) out += unit;
        start = end + kComma.size();
    }
    list = out;
}

}  // namespace

std::vector<CNoteGroup> ReadNoteGroups(std::string_view note) {
    std::vector<CNoteGroup> groups;
    bool lastHasOwnNumbers = false;  // the last group's word had numbers written on
    bool lastNumbersOpen = false;    // its last numbers may take more plain numeric entries
    for (const std::string& text : SplitEntries(note)) {
        if (text.empty()) continue;
        const CEntry e = ReadEntry(text);
        // A quote standing alone restricts the group before it.
        if (e.strHead.empty() && !groups.empty()) {
            for (const std::string& q : e.aQuotes) {
                if (HoldsDigit(q)) {
                    if (groups.back().aNumbers.empty()) groups.back().aNumbers.emplace_back();
                    groups.back().aNumbers.back().aRestricts.push_back(q);
                }
            }
            lastNumbersOpen = false;
            continue;
        }
        std::string word, numbers;
        const std::size_t start = NumbersStart(e.strHead);
        if (start != std::string::npos &&
            EndsAsNumbers(std::string_view(e.strHead).substr(start))) {
            word = e.strHead.substr(0, start);
            numbers = e.strHead.substr(start);
        } else {
            word = e.strHead;
        }
        if (e.bSpan && e.aQuotes.size() >= 2) {
            numbers = text.substr(word.size());  // the whole span layout, quotes and all
        }
        bool anything = false;
        if (std::string_view(word).ends_with(kSonota) && numbers.empty()) {
            word.resize(word.size() - kSonota.size());
            anything = true;
        }
        if (word.empty() && numbers.empty() && !anything) continue;

        CNoteNumbers n;
        if (!numbers.empty()) n.strCondition = ParserForm(numbers, word);
        if (!e.bSpan) {
            for (const std::string& q : e.aQuotes) {
                if (HoldsDigit(q)) {
                    n.aRestricts.push_back(e.bExceptAfterQuote ? q + std::string(kWoNozoku) : q);
                }
            }
        }
        const bool plainNumbers = word.empty() && !numbers.empty();
        // Plain numbers continue the group before them when it had numbers of its own, or was
        // itself plain numbers.
        if (plainNumbers && !groups.empty() &&
            (lastHasOwnNumbers ||
             (groups.back().strWord.empty() && !groups.back().aNumbers.empty()))) {
            CNoteGroup& g = groups.back();
            if (lastNumbersOpen && n.aRestricts.empty()) {
                g.aNumbers.back().strCondition += std::string(kComma) + n.strCondition;
            } else {
                g.aNumbers.push_back(n);
            }
            lastNumbersOpen = n.aRestricts.empty();
            continue;
        }
        CNoteGroup g;
        g.strWord = word;
        g.bAnything = anything;
        if (!word.empty() && numbers.empty()) {
            // Quotes after a word alone: a word qualifies it, numbers restrict it.
            for (const std::string& q : e.aQuotes) {
                if (q == kSonota) {
                    g.bAnything = true;
                } else if (!HoldsDigit(q)) {
                    g.strQualifier = q;
                }
            }
            if (!n.aRestricts.empty()) g.aNumbers.push_back(n);
        } else if (!numbers.empty()) {
            g.aNumbers.push_back(n);
        }
        lastHasOwnNumbers = !word.empty() && !numbers.empty();
        lastNumbersOpen = !numbers.empty() && n.aRestricts.empty();
        groups.push_back(std::move(g));
    }
    for (CNoteGroup& g : groups) {
        for (CNoteNumbers& n : g.aNumbers) {
            if (ChomeEnd(n.strCondition) != 0) n.strCondition = CarryChome(n.strCondition);
            GiveRangesTheListUnit(n.strCondition);
            n.condition = ReadConditionList(n.strCondition);
            for (const std::string& r : n.aRestricts)
                n.aRestrictConditions.push_back(ReadConditionList(r));
        }
    }
    return groups;
}

SplitTownPart ReadSplitTownNote(std::string_view note) {
    if (note == kChome) return SPLIT_CHOMES;
    if (note == kBanchi || note == kOaza) return SPLIT_REST;
    const std::string both = std::string(kOaza) + std::string(kComma) + std::string(kBanchi);
    if (note == both) return SPLIT_REST;  // 「大字、番地」
    return SPLIT_NONE;
}
