// The condition scanner: cuts a town record's note into tokens for the condition parser and the
// notation matcher (address numbers, their unit words, range and list marks, condition words, and
// other words).
//
// The whole state is the four members below; a client may copy them and assign the copies back
// to return the scanner to that point. The text still to be scanned is always m_strScanChar
// followed by m_strScanText. Characters are 2-byte units taken with no lead-byte test (the notes
// and the normalised address are double-byte text); the last byte of an odd-length text is a
// character of its own.
//
// Starting a scan: assign the text to m_strScanText, call ScanNextChar once, then ScanNextToken
// for each token.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "text/ScanText.h"

// The scanner's whole state, to try a reading and undo it.
struct CScanMark {
    CScanText strText;
    std::string strChar, strToken;
    bool bWord = false;
};

class CConditionScanner {
public:
    // Takes the next character of m_strScanText into m_strScanChar; false (and an empty current
    // character) when the text is used up.
    bool ScanNextChar();
    // Puts the current character back in front of the unread text and makes s current; given the
    // character that was current before the last ScanNextChar, it undoes that call.
    void ScanPushBack(const std::string& s);
    // Reads the next token into m_strScanToken and leaves m_strScanChar on the character after it.
    // False, with an empty token, when the text is used up.
    bool ScanNextToken();

    CScanMark ScanRemember() const {
        return {m_strScanText, m_strScanChar, m_strScanToken, m_bScanWord};
    }
    void ScanRestore(const CScanMark& mark) {
        m_strScanText = mark.strText;
        m_strScanChar = mark.strChar;
        m_strScanToken = mark.strToken;
        m_bScanWord = mark.bWord;
    }

    CScanText m_strScanText;     // the unread rest of the text
    std::string m_strScanChar;   // the current character, empty at the end of the text
    std::string m_strScanToken;  // the token last read
    bool m_bScanWord = false;    // it is a word: text up to a 「、」, which it took with it

private:
    // C is `first`, and the characters after it are `rest` in order. Moves onto the last of them
    // and answers true; otherwise puts back what it looked at and answers false.
    bool ScanWordAt(std::string_view first, std::initializer_list<std::string_view> rest);
    bool ScanSkipWords();
    bool ScanFixedToken();
    void ScanNumeralOrWord();
};
