#include "text/ConditionScanner.h"

#include "text/NumeralUnits.h"
#include "text/Words.h"

using namespace word;

namespace {

// Characters that are a token of their own wherever they stand.
constexpr std::string_view kSingleTokens[] = {kComma, kWave, kDash, kNo, kKu, kGo, kKai, kBu};
// Characters that are a token of their own once the word steps have not claimed them.
constexpr std::string_view kMarkTokens[] = {kNakaguro, kWave, kComma, kOpenQuote, kCloseQuote};

template <std::size_t N>
bool IsOneOf(const std::string& c, const std::string_view (&words)[N]) {
    for (std::string_view w : words) {
        if (c == w) return true;
    }
    return false;
}

}  // namespace

bool CConditionScanner::ScanNextChar() {
    if (m_strScanText.empty()) {
        m_strScanChar.clear();
        return false;
    }
    m_strScanChar = m_strScanText.TakeFront(2);
    return true;
}

void CConditionScanner::ScanPushBack(const std::string& s) {
    m_strScanText.PutFront(m_strScanChar);
    m_strScanChar = s;
}

bool CConditionScanner::ScanWordAt(std::string_view first,
                                   std::initializer_list<std::string_view> rest) {
    if (m_strScanChar != first) return false;
    std::string seen[4];  // the characters moved past, to put back in reverse order
    std::size_t count = 0;
    for (std::string_view want : rest) {
        seen[count++] = m_strScanChar;
        ScanNextChar();
        if (m_strScanChar != want) {
            while (count > 0) ScanPushBack(seen[--count]);
            return false;
        }
    }
    return true;
}

// The skipped phrases "の一部" and "を含む", as often as they follow one another. False when the
// text ends with them.
bool CConditionScanner::ScanSkipWords() {
    for (;;) {
        if (ScanWordAt(kNo, {kIchi, kBu}) || ScanWordAt(kWo, {kFukumu, kMu})) {
            ScanNextChar();
            if (m_strScanChar.empty()) return false;
            continue;
        }
        return true;
    }
}

// The tokens made of fixed characters. False when none begins at C.
bool CConditionScanner::ScanFixedToken() {
    std::string& T = m_strScanToken;
    const std::string& C = m_strScanChar;
    if (IsOneOf(C, kSingleTokens)) {
        T = C;
    } else if (ScanWordAt(kOyobi, {kBi})) {
        T = kComma;
    } else if (C == kSen) {
        T = kSen;
        ScanNextChar();
        if (C != kMinami) return true;
        T = kSenMinami;
    } else if (C == kBan) {
        T = kBan;
        ScanNextChar();
        if (C != kChi) return true;
        T = kBanchi;
        ScanNextChar();
        // A "の" after "番地" belongs to no token.
        if (C == kNo) ScanNextChar();
        return true;
    } else if (ScanWordAt(kChi, {kWari})) {
        T = kChiwari;
    } else if (ScanWordAt(kI, {kUe})) {
        T = kIjo;
    } else if (ScanWordAt(kI, {kShita})) {
        T = kIka;
    } else if (ScanWordAt(kI, {kSoto})) {
        T = kIgai;
    } else if (ScanWordAt(kWo, {kNozoku, kKuKana})) {
        T = kWoNozoku;
    } else if (ScanWordAt(kSo, {kNo, kTa})) {
        T = kSonota;
    } else if (ScanWordAt(kOpenQuote, {kSo, kNo, kTa, kCloseQuote})) {
        T = kSonota;
    } else {
        return false;
    }
    ScanNextChar();
    return true;
}

// A numeral token where the text from C begins with a number, else a word that runs to the next
// "、" (which it consumes).
void CConditionScanner::ScanNumeralOrWord() {
    std::string& T = m_strScanToken;
    ScanPushBack(std::string());
    if (BeginsWithNumeral(m_strScanText)) {
        ScanNextChar();
        T.clear();
        while (!m_strScanChar.empty() && IsNumeralUnit(m_strScanChar)) {
            T += m_strScanChar;
            ScanNextChar();
        }
        return;
    }
    ScanNextChar();
    m_bScanWord = true;
    T = m_strScanChar;
    ScanNextChar();
    while (!m_strScanChar.empty() && m_strScanChar != kComma) {
        T += m_strScanChar;
        ScanNextChar();
    }
    if (m_strScanChar == kComma) ScanNextChar();
}

bool CConditionScanner::ScanNextToken() {
    m_bScanWord = false;
    if (m_strScanChar.empty() || !ScanSkipWords()) {
        m_strScanToken.clear();
        return false;
    }
    if (ScanFixedToken()) return true;
    // A "第" before a numeral is dropped. Before anything else it stays and begins a word.
    if (m_strScanChar == kDai && !m_strScanText.empty()) {
        if (IsNumeralUnit(m_strScanText.view().substr(0, 2))) ScanNextChar();
    }
    if (ScanWordAt(kChoCounter, {kMe})) {
        m_strScanToken = kChome;
        ScanNextChar();
        return true;
    }
    if (IsOneOf(m_strScanChar, kMarkTokens)) {
        m_strScanToken = m_strScanChar;
        ScanNextChar();
        return true;
    }
    ScanNumeralOrWord();
    return true;
}
