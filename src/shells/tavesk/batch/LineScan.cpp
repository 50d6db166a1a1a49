/*
 * Finds line starts by scanning raw bytes in blocks. Reads go through pread, which leaves the
 * descriptor's own position alone, so threads can share one object; the state they change is an
 * atomic failure code and a mutex-guarded memory of the last LineStartFrom answer. All three
 * searches run on EachLineStart and stop it through their callback. They return an ordinary number
 * even after a failed read, so Failure() has to be consulted before a result is relied on.
 */
#include "batch/LineScan.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kScanBytes = 64 * 1024;

}  // namespace

CLineScan::CLineScan(int fd, TextForm form, std::uint64_t textStart, std::uint64_t size)
    : m_fd(fd),
      m_nUnit(form == TextForm::utf16le || form == TextForm::utf16be ? 2 : 1),
      m_lfHigh(form == TextForm::utf16be),
      m_nTextStart(textStart),
      m_nSize(size) {}

// False means either that the callback ended the walk or that it could not be completed; a failed
// read is told apart by m_nFailure.
template <typename OnLineStart>
bool CLineScan::EachLineStart(std::uint64_t begin, std::uint64_t end,
                              OnLineStart onLineStart) const {
    // Units lie at even distances from the text's start.
    if (m_nUnit == 2 && (begin - m_nTextStart) % 2 != 0) ++begin;
    end = std::min(end, m_nSize);
    std::vector<char> buffer(kScanBytes);
    while (begin + m_nUnit <= end) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(kScanBytes, (end - begin) / m_nUnit * m_nUnit));
        ssize_t n;
        do {
            n = ::pread(m_fd, buffer.data(), want, static_cast<off_t>(begin));
        } while (n < 0 && errno == EINTR);
        // Zero bytes before the expected end means that the file is now shorter than m_nSize, and
        // is recorded as EIO. The exchange stores only over 0, so the first failure is the one
        // kept.
        if (n <= 0) {
            int none = 0;
            m_nFailure.compare_exchange_strong(none, n < 0 ? errno : EIO);
            return false;
        }
        // A short read can split a UTF-16 unit: of 5 bytes 4 are used, and the fifth is read again
        // with the next block.
        const std::size_t got = static_cast<std::size_t>(n) / m_nUnit * m_nUnit;
        if (got == 0) return false;
        const char* data = buffer.data();
        if (m_nUnit == 1) {
            for (const char* p = data; (p = static_cast<const char*>(
                                            std::memchr(p, '\n', got - (p - data)))) != nullptr;) {
                ++p;
                if (!onLineStart(begin + (p - data))) return false;
            }
        } else {
            for (std::size_t i = 0; i < got; i += 2) {
                const bool lf = m_lfHigh ? data[i] == 0 && data[i + 1] == '\n'
                                         : data[i] == '\n' && data[i + 1] == 0;
                if (lf && !onLineStart(begin + i + 2)) return false;
            }
        }
        begin += got;
    }
    return true;
}

std::uint64_t CLineScan::LineStartFrom(std::uint64_t pos) const {
    if (pos <= m_nTextStart) return m_nTextStart;
    {
        std::lock_guard lock(m_knownMutex);
        // The initial range, from 1 to 0, is empty, so nothing matches before a first answer is
        // stored.
        if (m_nKnownFrom <= pos && pos <= m_nKnownStart) return m_nKnownStart;
    }
    std::uint64_t found = m_nSize;
    // A line feed that ends just before pos makes pos itself a line start.
    EachLineStart(pos - m_nUnit, m_nSize, [&](std::uint64_t start) {
        if (start < pos) return true;
        found = start;
        return false;
    });
    // After a failed read found may still be the file's size, which must not be remembered as an
    // answer.
    if (m_nFailure.load() == 0) {
        std::lock_guard lock(m_knownMutex);
        m_nKnownFrom = pos;
        m_nKnownStart = found;
    }
    return found;
}

std::uint64_t CLineScan::CountLines(std::uint64_t begin, std::uint64_t end) const {
    std::uint64_t lines = 0;
    EachLineStart(begin, end, [&](std::uint64_t) {
        ++lines;
        return true;
    });
    return lines;
}

std::uint64_t CLineScan::Advance(std::uint64_t from, std::uint64_t lines) const {
    // Zero has to be answered here, because the decrement below would wrap round. For "a\nb\nc\n"
    // from 0, two lines on gives 4, the start of "c".
    if (lines == 0) return from;
    std::uint64_t found = m_nSize;
    EachLineStart(from, m_nSize, [&](std::uint64_t start) {
        if (--lines > 0) return true;
        found = start;
        return false;
    });
    return found;
}
