#include "resolve/notes/NoteGroups.h"

#include "resolve/notes/NoteNumbers.h"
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

}  // namespace

std::vector<CNoteGroup> ReadNoteGroups(std::string_view note) {
    std::vector<CNoteGroup> groups;
    bool lastHasOwnNumbers = false;  // the last group's word had numbers written on
    bool lastNumbersOpen = false;    // its last numbers may take more plain numeric entries
    // The scanned numbers of every CNoteNumbers in the order they are added, which is the order
    // of the groups and of their numbers.
    std::vector<NoteTokens> scans;
    const auto add = [&scans](CNoteGroup& g, CNoteNumbers n, NoteTokens scanned) {
        g.aNumbers.push_back(std::move(n));
        scans.push_back(std::move(scanned));
    };
    for (const std::string& text : SplitEntries(note)) {
        if (text.empty()) continue;
        const CEntry e = ReadEntry(text);
        // A quote standing alone restricts the group before it.
        if (e.strHead.empty() && !groups.empty()) {
            for (const std::string& q : e.aQuotes) {
                if (HoldsDigit(q)) {
                    if (groups.back().aNumbers.empty()) add(groups.back(), {}, {});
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
        NoteTokens scanned;
        if (!numbers.empty()) scanned = ScanNumbers(numbers, &word);
        n.bNumbers = !numbers.empty();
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
                AppendNumbers(scans.back(), std::move(scanned));
            } else {
                add(g, n, std::move(scanned));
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
            if (!n.aRestricts.empty()) add(g, n, std::move(scanned));
        } else if (!numbers.empty()) {
            add(g, n, std::move(scanned));
        }
        lastHasOwnNumbers = !word.empty() && !numbers.empty();
        lastNumbersOpen = !numbers.empty() && n.aRestricts.empty();
        groups.push_back(std::move(g));
    }
    auto scan = scans.begin();
    for (CNoteGroup& g : groups) {
        for (CNoteNumbers& n : g.aNumbers) {
            NoteTokens& tokens = *scan++;
            if (n.bNumbers) {
                n.condition = ReadNumbers(std::move(tokens));
            }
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
