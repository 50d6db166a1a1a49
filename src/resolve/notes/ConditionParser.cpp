// The condition parser's first step and its bare and banchi forms. The form is chosen by the token
// after the first number: a bare list or range, a chome-led condition, a banchi-go pair (both in
// resolve/notes/ConditionParseState.cpp), a banchi with optional go and bound, a single go-level
// number, a single excluded or bare banchi.
#include <string_view>
#include <utility>

#include "resolve/notes/ConditionParseState.h"
#include "resolve/notes/ConditionWords.h"
#include "text/NumeralUnits.h"

using namespace condword;

CCondition ParseCondition(CConditionScanner& scanner, RangeList buffer) {
    CConditionTokens tokens(scanner);
    CCondition cond = CConditionParse(tokens, std::move(buffer)).Parse();
    tokens.Settle();
    return cond;
}

namespace {

CConditionList ReadConditions(CConditionTokens& tokens, bool bExcluding) {
    CConditionList list;
    list.bExcluding = bExcluding;
    for (;;) {
        CCondition cond = CConditionParse(tokens, {}).Parse();
        if (cond.nKind != COND_NONE) {
            list.aConditions.push_back(std::move(cond));
            continue;
        }
        if (tokens.Token().empty()) return list;
        do {
            tokens.Advance();
        } while (!tokens.Token().empty() && tokens.Token() != kComma);
        if (tokens.Token().empty()) return list;
    }
}

}  // namespace

CConditionList ReadConditionList(std::string_view text) {
    bool bExcluding = false;
    for (std::string_view word : {kWoNozoku, kIgai}) {
        if (text.size() > word.size() && text.ends_with(word)) {
            bExcluding = true;
            text.remove_suffix(word.size());
            break;
        }
    }
    CConditionScanner scanner;
    scanner.m_strScanText = std::string(text);
    scanner.ScanNextChar();
    scanner.ScanNextToken();
    CConditionTokens tokens(scanner);
    return ReadConditions(tokens, bExcluding);
}

CConditionList ReadConditionList(std::vector<std::string> tokens, bool bExcluding) {
    CConditionTokens read(std::move(tokens));
    return ReadConditions(read, bExcluding);
}

CCondition CConditionParse::Parse() {
    // A list left over from an earlier call starts with its separator.
    if (IsListSeparator(Token())) Advance();
    if (!TokenIsNumeral()) return std::move(m_cond);
    const std::int32_t x = ReadToken();
    Advance();
    const std::string& t = Token();
    if (IsListSeparator(t)) {
        ParseBareList(x);
    } else if (t == kWave) {
        ParseBareRange(x);
    } else if (IsChomeUnit(t)) {
        ParseChomeLed(x);
    } else if (IsPairSeparator(t)) {
        ParseBanchiGoPair(x);
    } else if (IsBanchiUnit(t)) {
        ParseBanchi(x);
    } else if (IsGoUnit(t)) {
        Advance();
        SetWork(0, 0, x);
        AddWork();
        m_cond.nKind = COND_ANY_OF;
    } else if (t == kWoNozoku) {
        Advance();
        SetWork(0, x, 0);
        AddWork();
        m_cond.nKind = COND_NONE_OF;
    } else {
        SetWork(0, x, 0);
        AddWork();
        m_cond.nKind = COND_ANY_OF;
    }
    return std::move(m_cond);
}

// x、y、z… with an optional pair per item; the word after the list sets the level of all items.
// An item that begins a range (「９３２－４、９３４～９６８」) ends the list before it: the next
// call starts again at its 「、」, and the level is the word that ends the whole run of numbers.
void CConditionParse::ParseBareList(std::int32_t x) {
    m_cond.nKind = COND_ANY_OF;
    SetWork(x, 0, 0);
    AddWork();
    bool bHandedOn = false;
    while (IsListSeparator(Token())) {
        const std::size_t mark = m_tokens.Mark();
        Advance();
        m_work.nChome = ReadToken();
        m_work.nBanchi = 0;
        Advance();
        if (IsPairSeparator(Token())) {
            Advance();
            m_work.nBanchi = ReadToken();
            Advance();
        }
        if (Token() == kWave) {
            m_tokens.Restore(mark);
            bHandedOn = true;
            break;
        }
        AddWork();
    }
    const std::string t = bHandedOn ? UnitAfterNumbers() : Token();
    const bool bOwnWord = !bHandedOn;
    if (IsChomeUnit(t)) {
        if (bOwnWord) Advance();
    } else if (IsBanchiUnit(t)) {
        for (RangeEntry& e : m_cond.aRanges) e = RangeEntry{0, e.nChome, e.nBanchi};
        if (bOwnWord) Advance();
    } else if (IsGoUnit(t)) {
        for (RangeEntry& e : m_cond.aRanges) e = RangeEntry{0, e.nBanchi, e.nChome};
        if (bOwnWord) Advance();
    } else {
        for (RangeEntry& e : m_cond.aRanges) e = RangeEntry{0, e.nChome, 0};
    }
    if (bOwnWord && Token() == kWoNozoku) {
        m_cond.nKind = COND_NONE_OF;
        Advance();
    }
}

// The first token after the run of numbers, list marks, range marks and pair separators that
// begins at the current token; the scan position is kept.
std::string CConditionParse::UnitAfterNumbers() {
    const std::size_t mark = m_tokens.Mark();
    while (TokenIsNumeral() || IsListSeparator(Token()) || Token() == kWave ||
           IsPairSeparator(Token())) {
        Advance();
    }
    std::string unit = Token();
    m_tokens.Restore(mark);
    return unit;
}

// x～y, where the word after y sets the level; a chome range may end in a banchi of its last
// chome or a banchi range there.
void CConditionParse::ParseBareRange(std::int32_t x) {
    m_cond.nKind = COND_RANGE;
    Advance();
    const std::int32_t y = ReadToken();
    Advance();
    const std::string& u = Token();
    if (IsPairSeparator(u)) {
        SetWork(0, x, 0);
        AddWork();
        m_work.nBanchi = y;
        Advance();
        m_work.nGo = ReadToken();
        AddWork();
        Advance();
        SkipBanchiUnit();
    } else if (IsChomeUnit(u)) {
        SetWork(x, 0, 0);
        AddWork();
        SetWork(y, 0, 0);
        Advance();
        if (!TokenIsNumeral()) {
            AddWork();
            return;
        }
        const std::size_t mark = m_tokens.Mark();
        m_work.nBanchi = ReadToken();
        Advance();
        if (IsBanchiUnit(Token())) {
            Advance();
            AddWork();
        } else if (Token() == kWave) {
            AddWork();
            Advance();
            m_work.nBanchi = ReadToken();
            Advance();
            SkipBanchiUnit();
            AddWork();
            m_cond.nKind = COND_CHOME_RANGE_PLUS_BANCHI;
        } else if (Token() == kChome) {
            // The number began the next chome condition: leave it for the next call.
            m_work.nBanchi = 0;
            AddWork();
            m_tokens.Restore(mark);
        } else {
            AddWork();
        }
    } else if (IsGoUnit(u)) {
        SetWork(0, 0, x);
        AddWork();
        SetWork(0, 0, y);
        AddWork();
        Advance();
    } else {
        SetWork(0, x, 0);
        AddWork();
        SetWork(0, y, 0);
        AddWork();
        if (IsBanchiUnit(u)) Advance();
    }
}

// x番地 with an optional go number and an optional bound, or the start of a range
// (「１番地～２０６１番地」, 「５３１６番地１～５３１６番地１６７」).
void CConditionParse::ParseBanchi(std::int32_t x) {
    Advance();
    SetWork(0, x, 0);
    m_cond.nKind = COND_ANY_OF;
    ReadOptionalGo();
    if (Token() == kWave) {
        Advance();
        AddWork();
        if (!TokenIsNumeral()) return;
        SetWork(0, ReadToken(), 0);
        Advance();
        SkipBanchiUnit();
        ReadOptionalGo();
        AddWork();
        m_cond.nKind = COND_RANGE;
        return;
    }
    ReadBound();
    AddWork();
}
