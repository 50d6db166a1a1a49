// Where the lines of a file begin, found in its raw bytes by positioned reads: how a batch's
// workers cut a file into chunks without reading it in turn. A line begins at the start of the
// text and after each line feed: the byte 0x0A in UTF-8 and code page 932 (where no byte of a
// double-byte character is 0x0A), the code unit U+000A in UTF-16.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "io/FileEncoding.h"

class CLineScan {
public:
    // textStart: where the text begins (after a byte order mark); size: the file's size.
    CLineScan(int fd, TextForm form, std::uint64_t textStart, std::uint64_t size);

    std::uint64_t Size() const { return m_nSize; }
    // The first line start at or after pos; Size() when none is.
    std::uint64_t LineStartFrom(std::uint64_t pos) const;
    // The line feeds in [begin, end).
    std::uint64_t CountLines(std::uint64_t begin, std::uint64_t end) const;
    // The start of the line `lines` lines after the line start from; Size() when fewer follow.
    std::uint64_t Advance(std::uint64_t from, std::uint64_t lines) const;
    // A read failed: the system's reason, else 0.
    int Failure() const { return m_nFailure.load(); }

private:
    // Calls onLineStart(p) for each line start p after a line feed in [begin, end), in order,
    // while it answers true; answers whether it got to the end.
    template <typename OnLineStart>
    bool EachLineStart(std::uint64_t begin, std::uint64_t end, OnLineStart onLineStart) const;

    int m_fd;
    unsigned m_nUnit;  // bytes of a code unit: 1 or 2
    char m_lfHigh;     // UTF-16: the byte of the line feed's unit that is 0x00 comes first (BE)
    std::uint64_t m_nTextStart;
    std::uint64_t m_nSize;
    mutable std::atomic<int> m_nFailure{0};
    // The last answer of LineStartFrom: from m_nKnownFrom up to m_nKnownStart, every position's
    // answer is m_nKnownStart. The chunks inside one long line ask it over and over.
    mutable std::mutex m_knownMutex;
    mutable std::uint64_t m_nKnownFrom = 1;
    mutable std::uint64_t m_nKnownStart = 0;
};
