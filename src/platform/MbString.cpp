/*
 * Searches, number parsing and caseless comparison over code page 932 bytes. The searches advance
 * by MbCharLength, so they look only at bytes that begin a character, provided the walk itself
 * began on one. The functions share no state, and a failed search answers npos.
 */
#include "platform/MbString.h"

#include <climits>

std::size_t MbCharLength(std::string_view s, std::size_t pos) {
    if (pos + 1 < s.size() && IsDBCSLeadByte(static_cast<unsigned char>(s[pos]))) return 2;
    return 1;
}

std::size_t MbFind(std::string_view s, char ch, std::size_t start) {
    for (std::size_t i = start; i < s.size(); i += MbCharLength(s, i)) {
        if (s[i] == ch) return i;
    }
    return std::string_view::npos;
}

std::size_t MbFind(std::string_view s, std::string_view sub, std::size_t start) {
    if (start > s.size()) return std::string_view::npos;
    if (sub.empty()) return start;
    // Written as a sum because s.size() - sub.size() would wrap round when `sub` is the longer.
    for (std::size_t i = start; i + sub.size() <= s.size(); i += MbCharLength(s, i)) {
        if (s.compare(i, sub.size(), sub) == 0) return i;
    }
    return std::string_view::npos;
}

std::size_t MbReverseFind(std::string_view s, char ch) {
    std::size_t found = std::string_view::npos;
    // The walk has to come from the front: in 0x83 0x5C the last byte equals "\", and only the
    // byte before it shows that it is a trail byte.
    for (std::size_t i = 0; i < s.size(); i += MbCharLength(s, i)) {
        if (s[i] == ch) found = i;
    }
    return found;
}

static bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int MbAtoi(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsCSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        // Clamping after each digit keeps `value` from overflowing however many digits follow. The
        // limit is INT_MAX + 1, so "-2147483648" comes out exact while "2147483648" is cut to
        // INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

static char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

int CompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
        const unsigned char ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const unsigned char cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string FormatDecimal(std::int32_t n) { return std::to_string(n); }
