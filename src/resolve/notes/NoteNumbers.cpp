#include "resolve/notes/NoteNumbers.h"

#include <algorithm>
#include <optional>

#include "text/ConditionScanner.h"
#include "text/NumeralUnits.h"
#include "text/Words.h"

using namespace word;

namespace {

CNoteToken Token(std::string_view text) { return {std::string(text), std::string(text)}; }

bool EndsWithDigit(std::string_view s) {
    return s.size() >= 2 && IsFullWidthDigit(s.substr(s.size() - 2));
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
}

void ReplaceEnd(std::string& s, std::string_view end, std::string_view to) {
    if (s.ends_with(end)) s.replace(s.size() - end.size(), end.size(), to);
}

// The forms of an entry within a word, which the scanner takes whole, so that they are not seen
// token by token: the same as ScanNumbers makes them outside words.
std::string WordInForms(std::string word, std::string_view town, bool bLast) {
    if (!town.empty()) {
        const std::string waveTown = std::string(kWave) + std::string(town);
        for (std::size_t at; (at = word.find(waveTown)) != std::string::npos;)
            word.erase(at + kWave.size(), town.size());
    }
    if (bLast && word.ends_with(kIko)) {
        ReplaceEnd(word, kIko, kIjo);
    } else if (bLast && word.ends_with(kWave)) {
        ReplaceEnd(word, kWave, std::string(kBanchi) + std::string(kIjo));
    }
    for (std::size_t at = 2; at + 1 < word.size(); at += 2) {
        if (std::string_view(word).substr(at, 2) == kChoCounter &&
            EndsWithDigit(word.substr(0, at)) && std::string_view(word).substr(at + 2, 2) != kMe) {
            word.insert(at + 2, kMe);
        }
    }
    ReplaceAll(word, std::string(kBanchi) + std::string(kNakaguro),
               std::string(kBanchi) + std::string(kComma));
    return word;
}

// The items of a list: runs of tokens between its 「、」 (a token of its own, or the end of a
// word).
struct CItem {
    std::size_t nFirst = 0, nEnd = 0;  // its tokens
    std::string strSource;             // the text it stands for
};

std::vector<CItem> ListItems(const NoteTokens& tokens) {
    std::vector<CItem> items(1);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const CNoteToken& t = tokens[i];
        const bool comma = t.strText == kComma || (t.bWord && t.strSource.ends_with(kComma));
        if (!comma) {
            items.back().strSource += t.strSource;
            items.back().nEnd = i + 1;
            continue;
        }
        items.back().strSource += t.strSource.substr(0, t.strSource.size() - kComma.size());
        items.back().nEnd = t.strText == kComma ? i : i + 1;
        items.push_back(CItem{i + 1, i + 1, {}});
    }
    return items;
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

std::string SourceOf(const NoteTokens& tokens) {
    std::string s;
    for (const CNoteToken& t : tokens) s += t.strSource;
    return s;
}

// Items written after a chome's banchi that closes with its own unit word stand in the same chome:
// 「２丁目１番１～２３号、２番」 is 「…、２丁目２番」, and 「４丁目１～２番・１０～２７番」 lists
// 「４丁目１０～２７番」 as well. A 「・」 after a unit word separates such items. An item without
// a unit word of its own (「３丁目５、１３－４、２０番地」) leaves the list to the parser.
void CarryChome(NoteTokens& tokens) {
    if (SourceOf(tokens).find(kOpenQuote) != std::string::npos) return;
    NoteTokens out, item, chome;
    std::string source;  // the item's text
    bool bPreviousClosed = false;
    // Ends the item, with the separator after it unless it is the last.
    const auto flush = [&](std::optional<CNoteToken> separator) {
        const std::size_t end = ChomeEnd(source);
        if (end != 0) {
            chome.clear();
            if (end < source.size() && item.size() >= 2)
                chome.assign(item.begin(), item.begin() + 2);
        } else if (!chome.empty() && bPreviousClosed && IsFullWidthDigit(UnitAt(source, 0))) {
            item.insert(item.begin(), chome.begin(), chome.end());
        }
        bPreviousClosed = EndsWithUnitWord(source);
        for (CNoteToken& t : item) out.push_back(std::move(t));
        if (separator) out.push_back(std::move(*separator));
        item.clear();
        source.clear();
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        CNoteToken& t = tokens[i];
        const std::string_view text = t.strSource;
        if (t.bWord) {
            // A 「・」 after a unit word within a word separates items as well: the word is read
            // again as the items it holds.
            std::size_t dot = 0;
            for (std::size_t pos = 2; pos + 1 < text.size() && dot == 0; pos += 2) {
                if (text.substr(pos, 2) == kNakaguro &&
                    EndsWithUnitWord(source + std::string(text.substr(0, pos)))) {
                    dot = pos;
                }
            }
            if (dot != 0) {
                NoteTokens split =
                    ScanNumbers(std::string(text.substr(0, dot)) + std::string(kComma), nullptr);
                for (CNoteToken& w : ScanNumbers(text.substr(dot + kNakaguro.size()), nullptr))
                    split.push_back(std::move(w));
                tokens.erase(tokens.begin() + i);
                tokens.insert(tokens.begin() + i, split.begin(), split.end());
                --i;
                continue;
            }
        }
        const std::string_view before =
            text.substr(0, text.size() - std::min<std::size_t>(2, text.size()));
        if (t.strText == kComma ||
            (t.strText == kNakaguro && EndsWithUnitWord(source + std::string(before)))) {
            source += before;
            flush(CNoteToken{std::string(kComma), std::string(before) + std::string(kComma)});
        } else if (t.bWord && text.ends_with(kComma)) {
            source += before;
            item.push_back(std::move(t));
            flush({});
        } else {
            source += text;
            item.push_back(std::move(t));
        }
    }
    flush({});
    tokens = std::move(out);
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
void GiveRangesTheListUnit(NoteTokens& tokens) {
    const std::string source = SourceOf(tokens);
    std::string_view unit;
    for (std::string_view word : {kChome, kSen, kChiwari}) {
        if (std::string_view(source).ends_with(word)) unit = word;
    }
    if (unit.empty()) return;
    const std::vector<CItem> items = ListItems(tokens);
    for (std::size_t k = items.size() - 1; k-- > 0;) {
        if (IsBareRange(items[k].strSource)) {
            tokens.insert(tokens.begin() + items[k].nEnd, Token(unit));
        }
    }
}

}  // namespace

NoteTokens ScanNumbers(std::string_view numbers, const std::string* town) {
    CConditionScanner scanner;
    scanner.m_strScanText = numbers;
    scanner.ScanNextChar();
    const auto unread = [&] { return scanner.m_strScanChar.size() + scanner.m_strScanText.size(); };
    const auto next = [&] { return UnitAt(scanner.m_strScanText.view(), 0); };
    const auto read = [&](std::size_t before) {
        return std::string(numbers.substr(numbers.size() - before, before - unread()));
    };
    NoteTokens tokens;
    for (;;) {
        const std::size_t before = unread();
        if (town != nullptr && scanner.m_strScanChar == kChoCounter && next() != kMe &&
            !tokens.empty() && EndsWithDigit(tokens.back().strSource)) {
            scanner.ScanNextChar();
            tokens.push_back(Token(kChome));
            continue;
        }
        if (!scanner.ScanNextToken()) {
            if (unread() != before && !tokens.empty()) tokens.back().strSource += read(before);
            break;
        }
        CNoteToken t{scanner.m_strScanToken, read(before), scanner.m_bScanWord};
        if (town == nullptr) {
            tokens.push_back(std::move(t));
            continue;
        }
        if (t.bWord && t.strSource == kIko && unread() == 0) {
            tokens.push_back(Token(kIjo));  // the scanner knows no 「以降」: a word of its own
            continue;
        }
        if (t.bWord) {
            const std::string formed = WordInForms(t.strSource, *town, unread() == 0);
            if (formed != t.strSource) {
                for (CNoteToken& w : ScanNumbers(formed, nullptr)) tokens.push_back(std::move(w));
                continue;
            }
        }
        if (t.strText == kWave && !town->empty()) {
            const std::string_view w = *town;
            while (scanner.m_strScanChar == w.substr(0, 2) &&
                   scanner.m_strScanText.view().starts_with(w.substr(2))) {
                for (std::size_t i = 0; i < w.size(); i += 2) scanner.ScanNextChar();
            }
        }
        if (t.strText == kNakaguro && t.strSource == kNakaguro && !tokens.empty() &&
            tokens.back().strSource == kBanchi) {
            t = Token(kComma);
        }
        if (t.strText == kWave && unread() == 0) {
            tokens.push_back(Token(kBanchi));
            tokens.push_back(Token(kIjo));
            continue;
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

void AppendNumbers(NoteTokens& list, NoteTokens more) {
    if (list.empty()) {  // numbers that held no token but skipped words
        list.push_back(Token(kComma));
        for (CNoteToken& t : more) list.push_back(std::move(t));
        return;
    }
    CNoteToken& last = list.back();
    // Kanji numerals are a number at the end of the text, but before a 「、」 a word.
    if (!last.bWord && !IsFullWidthDigit(UnitAt(last.strText, 0)) &&
        IsNumeralUnit(UnitAt(last.strText, 0)) && last.strSource.ends_with(last.strText)) {
        last.bWord = true;
    }
    if (last.bWord) {
        last.strSource += kComma;  // a word runs to the 「、」 and takes it
    } else {
        list.push_back(Token(kComma));
    }
    for (CNoteToken& t : more) list.push_back(std::move(t));
}

CConditionList ReadNumbers(NoteTokens tokens) {
    if (ChomeEnd(SourceOf(tokens)) != 0) CarryChome(tokens);
    GiveRangesTheListUnit(tokens);
    bool bExcluding = false;
    const std::string source = SourceOf(tokens);
    for (std::string_view word : {kWoNozoku, kIgai}) {
        if (source.size() > word.size() && source.ends_with(word)) {
            bExcluding = true;
            CNoteToken& last = tokens.back();
            if (last.strText == word) {
                tokens.pop_back();
            } else if (last.strText.ends_with(word)) {
                last.strText.resize(last.strText.size() - word.size());
            }
            break;
        }
    }
    std::vector<std::string> texts;
    for (CNoteToken& t : tokens) texts.push_back(std::move(t.strText));
    return ReadConditionList(std::move(texts), bExcluding);
}
