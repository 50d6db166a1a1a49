// The condition parser's reading steps over the scanner, shared by its forms, and its two deeper
// forms: a condition whose first number carries a chome-level word (３丁目…, with banchi, go,
// lists, ranges and two quoted layouts), and one whose first number is the banchi of a banchi-go
// pair (１２－３…).
#include "resolve/notes/ConditionParseState.h"

#include <string_view>

#include "resolve/notes/ConditionWords.h"
#include "text/NumeralUnits.h"

using namespace condword;

std::int32_t CConditionParse::ReadToken() const { return ReadNumeral(Token()); }

bool CConditionParse::TokenIsNumeral() const { return BeginsWithNumeral(Token()); }

void CConditionParse::SkipBanchiUnit() {
    if (IsBanchiUnit(Token())) Advance();
}

bool CConditionParse::ReadOptionalGo() {
    if (!TokenIsNumeral()) return false;
    m_work.nGo = ReadToken();
    Advance();
    if (Token() == kGo) Advance();
    return true;
}

void CConditionParse::ReadBound() {
    if (Token() == kIjo) {
        m_cond.nKind = COND_AT_LEAST;
        Advance();
    }
    if (Token() == kIka) {
        m_cond.nKind = COND_AT_MOST;
        Advance();
    }
}

// x丁目 followed by a chome range, a list item, a quoted layout or a banchi.
void CConditionParse::ParseChomeLed(std::int32_t x) {
    SetWork(x, 0, 0);
    Advance();
    const std::string& t = Token();
    if (t == kWave) {
        AddWork();
        Advance();
        m_cond.nKind = COND_RANGE;
        m_work.nChome = ReadToken();
        AddWork();
        Advance();
        if (IsChomeUnit(Token())) Advance();
    } else if (t == kComma) {
        AddWork();
        m_cond.nKind = COND_ANY_OF;
        Advance();
    } else if (t == kOpenQuote) {
        Advance();
        m_work.nBanchi = ReadToken();
        Advance();
        if (Token() == kWave) {
            ParseQuotedSpan();
        } else {
            ParseExcludedPair();
        }
    } else {
        ParseChomeBanchi(x);
    }
}

// x丁目b…: the banchi b of chome x, then a second banchi, a banchi range, a banchi list, or a go.
void CConditionParse::ParseChomeBanchi(std::int32_t x) {
    m_work.nBanchi = ReadToken();
    m_work.nGo = 0;
    AddWork();
    m_cond.nKind = COND_ANY_OF;
    Advance();
    const std::string& t = Token();
    if (t == kNakaguro) {
        Advance();
        SetWork(x, ReadToken(), 0);
        AddWork();
        Advance();
        if (IsBanchiUnit(Token())) Advance();
    } else if (t == kWave) {
        ParseChomeBanchiRange(x);
    } else if (t == kComma) {
        ParseChomeBanchiList();
    } else if (IsBanchiOrPair(t)) {
        ParseChomeBanchiGo(x);
    }
}

// x丁目b～k[番地[g号]]
void CConditionParse::ParseChomeBanchiRange(std::int32_t x) {
    Advance();
    m_work.nChome = x;
    m_work.nBanchi = ReadToken();
    Advance();
    if (IsBanchiOrPair(Token())) {
        Advance();
        ReadOptionalGo();
    }
    AddWork();
    m_cond.nKind = COND_RANGE;
}

// x丁目b、c、d…[番地[g号]] [を除く]; every item is a banchi of chome x, and a unit word ends the
// list.
void CConditionParse::ParseChomeBanchiList() {
    do {
        Advance();
        m_work.nBanchi = ReadToken();
        m_work.nGo = 0;
        Advance();
        if (IsBanchiOrPair(Token())) {
            Advance();
            ReadOptionalGo();
            AddWork();
            break;
        }
        AddWork();
    } while (Token() == kComma);
    if (IsExclusion(Token())) {
        m_cond.nKind = COND_NONE_OF;
        Advance();
    }
}

// x丁目b番地[g号][、item][以上|以下]; the one further item names its own chome or is a banchi of x.
void CConditionParse::ParseChomeBanchiGo(std::int32_t x) {
    Advance();
    if (Token() == kWave) {
        // 「３丁目１番～２８２番」: a banchi range in chome x.
        ParseChomeBanchiRange(x);
        return;
    }
    const bool bGo = ReadOptionalGo();
    if (bGo && Token() == kWave) {
        // 「２丁目１番１～２３号」: a go range in banchi b of chome x.
        m_cond.aRanges.clear();
        AddWork();
        Advance();
        if (TokenIsNumeral()) {
            m_work.nGo = ReadToken();
            Advance();
            if (IsGoUnit(Token())) Advance();
            AddWork();
            m_cond.nKind = COND_RANGE;
        }
        return;
    }
    if (bGo) AddWork();
    if (Token() == kComma) {
        Advance();
        const std::int32_t m = ReadToken();
        Advance();
        if (IsChomeUnit(Token()) || IsPairSeparator(Token())) {
            m_work.nChome = m;
            Advance();
            m_work.nBanchi = ReadToken();
            m_work.nGo = 0;
            Advance();
            if (IsBanchiUnit(Token())) Advance();
            AddWork();
        } else {
            if (IsBanchiUnit(Token())) Advance();
            SetWork(x, m, 0);
            AddWork();
        }
    }
    ReadBound();
}

// x丁目「b～b2」～x2丁目「b3～b4」, read by position: the tokens between the numbers are passed
// over unread.
void CConditionParse::ParseQuotedSpan() {
    Advance();
    m_work.nGo = ReadToken();
    AddWork();
    for (int i = 0; i < 3; ++i) Advance();
    m_work.nChome = ReadToken();
    for (int i = 0; i < 3; ++i) Advance();
    m_work.nBanchi = ReadToken();
    for (int i = 0; i < 2; ++i) Advance();
    m_work.nGo = ReadToken();
    for (int i = 0; i < 2; ++i) Advance();
    AddWork();
    m_cond.nKind = COND_QUOTED_SPAN;
}

// x丁目「b番地g号」、x2丁目「b2番地g2号」, read by position likewise.
void CConditionParse::ParseExcludedPair() {
    if (IsBanchiOrPair(Token())) Advance();
    m_work.nGo = ReadToken();
    Advance();
    Advance();
    AddWork();
    Advance();
    Advance();
    m_work.nChome = ReadToken();
    Advance();
    const std::string& t = Token();
    if (t == kChome || t == kSen || t == kChiwari) Advance();
    Advance();
    m_work.nBanchi = ReadToken();
    Advance();
    if (IsBanchiOrPair(Token())) Advance();
    m_work.nGo = ReadToken();
    Advance();
    Advance();
    AddWork();
    m_cond.nKind = COND_EXCEPT_TWO;
    Advance();
}

// x－y followed by a list of go numbers, a range, a third number, or a list of pairs.
void CConditionParse::ParseBanchiGoPair(std::int32_t x) {
    SetWork(0, x, 0);
    Advance();
    const std::int32_t y = ReadToken();
    m_work.nGo = y;
    m_cond.nKind = COND_ANY_OF;
    Advance();
    const std::string& t = Token();
    if (t == kNakaguro) {
        AddWork();
        while (Token() == kNakaguro) {
            Advance();
            SetWork(0, x, ReadToken());
            AddWork();
            Advance();
        }
        if (IsBanchiUnit(Token())) Advance();
    } else if (t == kWave) {
        ParsePairRange(x);
    } else if (IsPairSeparator(t)) {
        m_work.nChome = x;
        m_work.nBanchi = y;
        Advance();
        m_work.nGo = ReadToken();
        Advance();
        AddWork();
    } else if (t == kComma) {
        ParsePairList();
    } else {
        AddWork();
        Advance();
    }
}

// x－y～…: a number after the mark that a pair separator follows is the banchi of the pair that
// ends the range (「６９６－２～６９６－３」), a larger one with a banchi word after it a whole
// banchi (「７９９の１～８６７番地」); otherwise it is a go number of banchi x.
void CConditionParse::ParsePairRange(std::int32_t x) {
    m_cond.nKind = COND_RANGE;
    AddWork();
    Advance();
    const std::int32_t m = ReadToken();
    Advance();
    if (m >= x && IsPairSeparator(Token())) {
        Advance();
        SetWork(0, m, ReadToken());
        Advance();
    } else if (m > x && IsBanchiUnit(Token())) {
        SetWork(0, m, 0);
    } else {
        SetWork(0, x, m);
    }
    AddWork();
    if (IsBanchiUnit(Token())) Advance();
}

// x－y、b－g、…[番地][を除く]. An item that begins a range hands the rest of the list to the next
// call, which starts again at this list's first "、".
void CConditionParse::ParsePairList() {
    const std::size_t mark = m_tokens.Mark();
    AddWork();
    while (Token() == kComma) {
        Advance();
        SetWork(0, ReadToken(), 0);
        Advance();
        if (IsPairSeparator(Token())) {
            Advance();
            m_work.nGo = ReadToken();
            Advance();
        }
        if (Token() == kWave) {
            m_tokens.Restore(mark);
            return;
        }
        AddWork();
    }
    if (IsBanchiUnit(Token())) Advance();
    if (IsExclusion(Token())) {
        m_cond.nKind = COND_NONE_OF;
        Advance();
    }
}
