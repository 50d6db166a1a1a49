// Town-name notation matching: does the rest of an address fall under a town record's note? The
// note is a list of place words (some with a quoted sub-condition), numeric conditions, a place
// word with its numbers written on, or "その他".
#include <string_view>

#include "resolve/AddressResolver.h"
#include "text/AddressCompare.h"
#include "text/NumeralUnits.h"
#include "text/ScanWords.h"

using namespace scanword;

namespace {

bool IsFullWidthDigit(std::string_view unit) {
    return unit.size() == 2 && static_cast<unsigned char>(unit[0]) == 0x82 &&
           static_cast<unsigned char>(unit[1]) >= 0x4F &&
           static_cast<unsigned char>(unit[1]) <= 0x58;
}

// The place-word prefix of a condition: everything before its first number or "その他". `tail`
// is what follows it.
std::string_view ConditionPrefix(std::string_view cond, std::string_view& tail) {
    std::size_t pos = 0;
    while (pos < cond.size() && !cond.substr(pos).starts_with(kSonota)) {
        const std::string_view unit = UnitAt(cond, pos);
        if (BeginsWithNumeral(cond.substr(pos))) break;
        pos += unit.size();
        // Inside a kanji numeral run that is no number, no later start in the run is one either
        // (each sees the same text after the run), so the run is passed over whole.
        if (IsNumeralUnit(unit) && !IsFullWidthDigit(unit)) {
            while (pos < cond.size()) {
                const std::string_view next = UnitAt(cond, pos);
                if (!IsNumeralUnit(next) || IsFullWidthDigit(next)) break;
                pos += next.size();
            }
        }
    }
    tail = cond.substr(pos);
    return cond.substr(0, pos);
}

}  // namespace

bool CAddressResolver::MatchNotation(const std::string& cond, const std::string& rest,
                                     const CDetail& record) {
    m_bNumberDecided = false;
    m_nWordCovered = 0;
    m_nPrefixCovered = 0;
    return MatchNotationAt(cond, rest, record, 0);
}

bool CAddressResolver::MatchNotationAt(const std::string& cond, const std::string& rest,
                                       const CDetail& record, int depth) {
    std::string_view work = rest;  // shortened only by the prefix step
    m_strScanText = cond;
    for (;;) {
        ScanNextChar();
        ScanNextToken();
        m_nCondKind = COND_NONE;
        ParseCondition();
        if (m_nCondKind == COND_NONE) {
            if (m_strScanToken.empty()) return false;
            if (rest.empty()) m_strMatchCode = FormatPostCode(record.m_strCode);
            // Words, until one stands at the start of the rest or a number begins a condition.
            bool numeral = false;
            while (!m_strScanToken.empty()) {
                if (BeginsWithNumeral(m_strScanToken)) {
                    numeral = true;
                    break;
                }
                const int n = MatchAddressName(rest, m_strScanToken);
                ScanNextToken();
                if (n == 0) continue;
                if (m_strScanToken != kOpenQuote) {
                    m_bNumberDecided = false;
                    m_nWordCovered = static_cast<std::size_t>(n);
                    return true;
                }
                if (MatchQuoted(rest, static_cast<std::size_t>(n), record, depth)) {
                    m_nWordCovered = static_cast<std::size_t>(n);
                    return true;
                }
            }
            if (numeral) {
                m_nCondKind = COND_NONE;
                ParseCondition();
            } else {
                // The words are used up: try the condition as a place word with its numbers (or
                // "その他") written on.
                std::string_view tail;
                const std::string_view prefix = ConditionPrefix(cond, tail);
                if (tail.empty() || !work.starts_with(prefix)) return false;
                m_nPrefixCovered += prefix.size();
                if (tail.starts_with(kSonota)) return true;
                work.remove_prefix(prefix.size());
                m_strScanText = tail;
                continue;
            }
        }
        // Tests: the first condition that the address satisfies decides.
        while (m_nCondKind != COND_NONE) {
            if (TestCondition(rest)) {
                m_bNumberDecided = true;
                return true;
            }
            m_nCondKind = COND_NONE;
            ParseCondition();
        }
        return false;
    }
}

// The scanner stands on the "「" after a word that begins `rest` with `n` bytes: matches the
// quoted sub-condition against the rest after the word, and leaves the scanner after the "」".
bool CAddressResolver::MatchQuoted(const std::string& rest, std::size_t n, const CDetail& record,
                                   int depth) {
    const std::string subRest = rest.substr(n < rest.size() ? n : rest.size());
    std::string subCond;
    ScanNextToken();
    while (!m_strScanToken.empty() && m_strScanToken != kCloseQuote) {
        subCond += m_strScanToken;
        ScanNextToken();
    }
    if (depth >= kMaxQuoteDepth) {
        ScanNextToken();
        return false;
    }
    const std::string savedChar = m_strScanChar;
    const CScanText savedText = m_strScanText;
    if (MatchNotationAt(subCond, subRest, record, depth + 1)) return true;
    m_strScanChar = savedChar;
    m_strScanText = savedText;
    ScanNextToken();
    return false;
}
