// The condition parser: one numeric condition of a note, read token by token from the condition
// scanner, becomes m_ranges and m_nCondKind. The form is chosen by the token after the first
// number: a bare list or range, a chome-led condition, a banchi-go pair, a banchi with optional go
// and bound, a single go-level number, a single excluded or bare banchi.
#include <string_view>

#include "resolve/AddressResolver.h"
#include "resolve/ConditionWords.h"
#include "text/NumeralUnits.h"

using namespace condword;

std::int32_t CAddressResolver::ReadToken() const { return ReadNumeral(m_strScanToken); }

bool CAddressResolver::TokenIsNumeral() const { return BeginsWithNumeral(m_strScanToken); }

void CAddressResolver::SetWork(std::int32_t nChome, std::int32_t nBanchi, std::int32_t nGo) {
    m_rangeWork = RangeEntry{nChome, nBanchi, nGo};
}

void CAddressResolver::SkipBanchiUnit() {
    if (IsBanchiUnit(m_strScanToken)) Advance();
}

bool CAddressResolver::ReadOptionalGo() {
    if (!TokenIsNumeral()) return false;
    m_rangeWork.nGo = ReadToken();
    Advance();
    if (m_strScanToken == kGo) Advance();
    return true;
}

void CAddressResolver::ReadBound() {
    if (m_strScanToken == kIjo) {
        m_nCondKind = COND_AT_LEAST;
        Advance();
    }
    if (m_strScanToken == kIka) {
        m_nCondKind = COND_AT_MOST;
        Advance();
    }
}

const std::string& CAddressResolver::ParseCondition() {
    m_ranges.clear();
    // A list left over from an earlier call starts with its separator.
    if (IsListSeparator(m_strScanToken)) Advance();
    if (!TokenIsNumeral()) return m_strScanToken;
    const std::int32_t x = ReadToken();
    Advance();
    const std::string& t = m_strScanToken;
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
        m_nCondKind = COND_ANY_OF;
    } else if (t == kWoNozoku) {
        Advance();
        SetWork(0, x, 0);
        AddWork();
        m_nCondKind = COND_NONE_OF;
    } else {
        SetWork(0, x, 0);
        AddWork();
        m_nCondKind = COND_ANY_OF;
    }
    return m_strScanToken;
}

// x、y、z… with an optional pair per item; the word after the list sets the level of all items.
// An item that begins a range (「９３２－４、９３４～９６８」) ends the list before it: the next
// call starts again at its 「、」, and the level is the word that ends the whole run of numbers.
void CAddressResolver::ParseBareList(std::int32_t x) {
    m_nCondKind = COND_ANY_OF;
    SetWork(x, 0, 0);
    AddWork();
    bool bHandedOn = false;
    while (IsListSeparator(m_strScanToken)) {
        const CScanMark mark = ScanRemember();
        Advance();
        m_rangeWork.nChome = ReadToken();
        m_rangeWork.nBanchi = 0;
        Advance();
        if (IsPairSeparator(m_strScanToken)) {
            Advance();
            m_rangeWork.nBanchi = ReadToken();
            Advance();
        }
        if (m_strScanToken == kWave) {
            ScanRestore(mark);
            bHandedOn = true;
            break;
        }
        AddWork();
    }
    const std::string t = bHandedOn ? UnitAfterNumbers() : m_strScanToken;
    const bool bOwnWord = !bHandedOn;
    if (IsChomeUnit(t)) {
        if (bOwnWord) Advance();
    } else if (IsBanchiUnit(t)) {
        for (RangeEntry& e : m_ranges) e = RangeEntry{0, e.nChome, e.nBanchi};
        if (bOwnWord) Advance();
    } else if (IsGoUnit(t)) {
        for (RangeEntry& e : m_ranges) e = RangeEntry{0, e.nBanchi, e.nChome};
        if (bOwnWord) Advance();
    } else {
        for (RangeEntry& e : m_ranges) e = RangeEntry{0, e.nChome, 0};
    }
    if (bOwnWord && m_strScanToken == kWoNozoku) {
        m_nCondKind = COND_NONE_OF;
        Advance();
    }
}

// The first token after the run of numbers, list marks, range marks and pair separators that
// begins at the current token; the scan position is kept.
std::string CAddressResolver::UnitAfterNumbers() {
    const CScanMark mark = ScanRemember();
    while (TokenIsNumeral() || IsListSeparator(m_strScanToken) || m_strScanToken == kWave ||
           IsPairSeparator(m_strScanToken)) {
        Advance();
    }
    std::string unit = m_strScanToken;
    ScanRestore(mark);
    return unit;
}

// x～y, where the word after y sets the level; a chome range may end in a banchi of its last
// chome or a banchi range there.
void CAddressResolver::ParseBareRange(std::int32_t x) {
    m_nCondKind = COND_RANGE;
    Advance();
    const std::int32_t y = ReadToken();
    Advance();
    const std::string& u = m_strScanToken;
    if (IsPairSeparator(u)) {
        SetWork(0, x, 0);
        AddWork();
        m_rangeWork.nBanchi = y;
        Advance();
        m_rangeWork.nGo = ReadToken();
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
        const CScanMark mark = ScanRemember();
        m_rangeWork.nBanchi = ReadToken();
        Advance();
        if (IsBanchiUnit(m_strScanToken)) {
            Advance();
            AddWork();
        } else if (m_strScanToken == kWave) {
            AddWork();
            Advance();
            m_rangeWork.nBanchi = ReadToken();
            Advance();
            SkipBanchiUnit();
            AddWork();
            m_nCondKind = COND_CHOME_RANGE_PLUS_BANCHI;
        } else if (m_strScanToken == kChome) {
            // The number began the next chome condition: leave it for the next call.
            m_rangeWork.nBanchi = 0;
            AddWork();
            ScanRestore(mark);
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
void CAddressResolver::ParseBanchi(std::int32_t x) {
    Advance();
    SetWork(0, x, 0);
    m_nCondKind = COND_ANY_OF;
    ReadOptionalGo();
    if (m_strScanToken == kWave) {
        Advance();
        AddWork();
        if (!TokenIsNumeral()) return;
        SetWork(0, ReadToken(), 0);
        Advance();
        SkipBanchiUnit();
        ReadOptionalGo();
        AddWork();
        m_nCondKind = COND_RANGE;
        return;
    }
    ReadBound();
    AddWork();
}
