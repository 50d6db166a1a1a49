// The tokens the condition parser reads: either a list of tokens already read (a note's numbers,
// scanned once and put in the parser's forms), or a condition scanner, read as far as the parser
// looks ahead. A mark is a position among them, so that a reading can be tried and undone.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "text/ConditionScanner.h"

class CConditionTokens {
public:
    explicit CConditionTokens(std::vector<std::string> tokens) : m_tokens(std::move(tokens)) {}
    // Starts at the scanner's current token.
    explicit CConditionTokens(CConditionScanner& scanner)
        : m_scanner(&scanner), m_tokens{scanner.m_strScanToken}, m_marks{scanner.ScanRemember()} {}

    // The current token; empty after the last.
    const std::string& Token() const { return m_pos < m_tokens.size() ? m_tokens[m_pos] : kEnd; }
    void Advance() {
        if (Token().empty()) return;
        ++m_pos;
        if (m_scanner != nullptr && m_pos == m_tokens.size() && !m_tokens.back().empty()) {
            m_scanner->ScanNextToken();
            m_tokens.push_back(m_scanner->m_strScanToken);
            m_marks.push_back(m_scanner->ScanRemember());
        }
    }
    std::size_t Mark() const { return m_pos; }
    void Restore(std::size_t mark) { m_pos = mark; }
    // Leaves a scanner read from on the current token.
    void Settle() {
        if (m_scanner != nullptr) m_scanner->ScanRestore(m_marks[m_pos]);
    }

private:
    inline static const std::string kEnd;
    CConditionScanner* m_scanner = nullptr;
    std::vector<std::string> m_tokens;
    std::vector<CScanMark> m_marks;  // the scanner at each token, when read from one
    std::size_t m_pos = 0;
};
