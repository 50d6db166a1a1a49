// The two deeper forms of the condition parser: a condition whose first number carries a
// chome-level word (３丁目…, with banchi, go, lists, ranges and two quoted layouts), and one whose
// first number is the banchi of a banchi-go pair (１２－３…).
#include <string_view>

#include "resolve/AddressResolver.h"
#include "resolve/ConditionWords.h"

using namespace condword;

// x丁目 followed by a chome range, a list item, a quoted layout or a banchi.
void CAddressResolver::ParseChomeLed(std::int32_t x) {
    SetWork(x, 0, 0);
    Advance();
    const std::string& t = m_strScanToken;
    if (t == kWave) {
        AddWork();
        Advance();
        m_nCondKind = COND_RANGE;
        m_rangeWork.nChome = ReadToken();
        AddWork();
        Advance();
        if (IsChomeUnit(m_strScanToken)) Advance();
    } else if (t == kComma) {
        AddWork();
        m_nCondKind = COND_ANY_OF;
        Advance();
    } else if (t == kOpenQuote) {
        Advance();
        m_rangeWork.nBanchi = ReadToken();
        Advance();
        if (m_strScanToken == kWave) {
            ParseQuotedSpan();
        } else {
            ParseExcludedPair();
        }
    } else {
        ParseChomeBanchi(x);
    }
}

// x丁目b…: the banchi b of chome x, then a second banchi, a banchi range, a banchi list, or a go.
void CAddressResolver::ParseChomeBanchi(std::int32_t x) {
    m_rangeWork.nBanchi = ReadToken();
    m_rangeWork.nGo = 0;
    AddWork();
    m_nCondKind = COND_ANY_OF;
    Advance();
    const std::string& t = m_strScanToken;
    if (t == kNakaguro) {
        Advance();
        SetWork(x, ReadToken(), 0);
        AddWork();
        Advance();
        if (IsBanchiUnit(m_strScanToken)) Advance();
    } else if (t == kWave) {
        ParseChomeBanchiRange(x);
    } else if (t == kComma) {
        ParseChomeBanchiList();
    } else if (IsBanchiOrPair(t)) {
        ParseChomeBanchiGo(x);
    }
}

// x丁目b～k[番地[g号]]
void CAddressResolver::ParseChomeBanchiRange(std::int32_t x) {
    Advance();
    m_rangeWork.nChome = x;
    m_rangeWork.nBanchi = ReadToken();
    Advance();
    if (IsBanchiOrPair(m_strScanToken)) {
        Advance();
        ReadOptionalGo();
    }
    AddWork();
    m_nCondKind = COND_RANGE;
}

// x丁目b、c、d…[番地[g号]] [を除く]; every item is a banchi of chome x, and a unit word ends the
// list.
void CAddressResolver::ParseChomeBanchiList() {
    do {
        Advance();
        m_rangeWork.nBanchi = ReadToken();
        m_rangeWork.nGo = 0;
        Advance();
        if (IsBanchiOrPair(m_strScanToken)) {
            Advance();
            ReadOptionalGo();
            AddWork();
            break;
        }
        AddWork();
    } while (m_strScanToken == kComma);
    if (IsExclusion(m_strScanToken)) {
        m_nCondKind = COND_NONE_OF;
        Advance();
    }
}

// x丁目b番地[g号][、item][以上|以下]; the one further item names its own chome or is a banchi of x.
void CAddressResolver::ParseChomeBanchiGo(std::int32_t x) {
    Advance();
    if (m_strScanToken == kWave) {
        // 「３丁目１番～２８２番」: a banchi range in chome x.
        ParseChomeBanchiRange(x);
        return;
    }
    const bool bGo = ReadOptionalGo();
    if (bGo && m_strScanToken == kWave) {
        // 「２丁目１番１～２３号」: a go range in banchi b of chome x.
        m_ranges.clear();
        AddWork();
        Advance();
        if (TokenIsNumeral()) {
            m_rangeWork.nGo = ReadToken();
            Advance();
            if (IsGoUnit(m_strScanToken)) Advance();
            AddWork();
            m_nCondKind = COND_RANGE;
        }
        return;
    }
    if (bGo) AddWork();
    if (m_strScanToken == kComma) {
        Advance();
        const std::int32_t m = ReadToken();
        Advance();
        if (IsChomeUnit(m_strScanToken) || IsPairSeparator(m_strScanToken)) {
            m_rangeWork.nChome = m;
            Advance();
            m_rangeWork.nBanchi = ReadToken();
            m_rangeWork.nGo = 0;
            Advance();
            if (IsBanchiUnit(m_strScanToken)) Advance();
            AddWork();
        } else {
            if (IsBanchiUnit(m_strScanToken)) Advance();
            SetWork(x, m, 0);
            AddWork();
        }
    }
    ReadBound();
}

// x丁目「b～b2」～x2丁目「b3～b4」, read by position: the tokens between the numbers are passed
// over unread.
void CAddressResolver::ParseQuotedSpan() {
    Advance();
    m_rangeWork.nGo = ReadToken();
    AddWork();
    for (int i = 0; i < 3; ++i) Advance();
    m_rangeWork.nChome = ReadToken();
    for (int i = 0; i < 3; ++i) Advance();
    m_rangeWork.nBanchi = ReadToken();
    for (int i = 0; i < 2; ++i) Advance();
    m_rangeWork.nGo = ReadToken();
    for (int i = 0; i < 2; ++i) Advance();
    AddWork();
    m_nCondKind = COND_QUOTED_SPAN;
}

// x丁目「b番地g号」、x2丁目「b2番地g2号」, read by position likewise.
void CAddressResolver::ParseExcludedPair() {
    if (IsBanchiOrPair(m_strScanToken)) Advance();
    m_rangeWork.nGo = ReadToken();
    Advance();
    Advance();
    AddWork();
    Advance();
    Advance();
    m_rangeWork.nChome = ReadToken();
    Advance();
    const std::string& t = m_strScanToken;
    if (t == kChome || t == kSen || t == kChiwari) Advance();
    Advance();
    m_rangeWork.nBanchi = ReadToken();
    Advance();
    if (IsBanchiOrPair(m_strScanToken)) Advance();
    m_rangeWork.nGo = ReadToken();
    Advance();
    Advance();
    AddWork();
    m_nCondKind = COND_EXCEPT_TWO;
    Advance();
}

// x－y followed by a list of go numbers, a range, a third number, or a list of pairs.
void CAddressResolver::ParseBanchiGoPair(std::int32_t x) {
    SetWork(0, x, 0);
    Advance();
    const std::int32_t y = ReadToken();
    m_rangeWork.nGo = y;
    m_nCondKind = COND_ANY_OF;
    Advance();
    const std::string& t = m_strScanToken;
    if (t == kNakaguro) {
        AddWork();
        while (m_strScanToken == kNakaguro) {
            Advance();
            SetWork(0, x, ReadToken());
            AddWork();
            Advance();
        }
        if (IsBanchiUnit(m_strScanToken)) Advance();
    } else if (t == kWave) {
        ParsePairRange(x);
    } else if (IsPairSeparator(t)) {
        m_rangeWork.nChome = x;
        m_rangeWork.nBanchi = y;
        Advance();
        m_rangeWork.nGo = ReadToken();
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
void CAddressResolver::ParsePairRange(std::int32_t x) {
    m_nCondKind = COND_RANGE;
    AddWork();
    Advance();
    const std::int32_t m = ReadToken();
    Advance();
    if (m >= x && IsPairSeparator(m_strScanToken)) {
        Advance();
        SetWork(0, m, ReadToken());
        Advance();
    } else if (m > x && IsBanchiUnit(m_strScanToken)) {
        SetWork(0, m, 0);
    } else {
        SetWork(0, x, m);
    }
    AddWork();
    if (IsBanchiUnit(m_strScanToken)) Advance();
}

// x－y、b－g、…[番地][を除く]. An item that begins a range hands the rest of the list to the next
// call, which starts again at this list's first "、".
void CAddressResolver::ParsePairList() {
    const CScanMark mark = ScanRemember();
    AddWork();
    while (m_strScanToken == kComma) {
        Advance();
        SetWork(0, ReadToken(), 0);
        Advance();
        if (IsPairSeparator(m_strScanToken)) {
            Advance();
            m_rangeWork.nGo = ReadToken();
            Advance();
        }
        if (m_strScanToken == kWave) {
            ScanRestore(mark);
            return;
        }
        AddWork();
    }
    if (IsBanchiUnit(m_strScanToken)) Advance();
    if (IsExclusion(m_strScanToken)) {
        m_nCondKind = COND_NONE_OF;
        Advance();
    }
}
