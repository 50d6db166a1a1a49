/*
 * Cuts a byte source into lines through one 64 KiB buffer whose unread bytes lie between m_nPos
 * and m_nEnd. Fill moves that rest to the front and adds one read; Next copies out a line or a
 * piece of one, and TakeLines copies runs of whole lines. Both advance the same position, byte
 * count and line number, so a caller can switch between them.
 */
#include "io/LineReader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

long CFdSource::Read(char* buffer, std::size_t size) {
    // read(), not fread(): a request on a pipe must be answered before the buffer is full.
    ssize_t n;
    do {
        n = ::read(m_fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

CLineReader::CLineReader(std::FILE* file, std::size_t maxLine)
    : m_fileSource(fileno(file)),
      m_pSource(&m_fileSource),
      m_nMaxLine(maxLine),
      m_buffer(64 * 1024) {}

CLineReader::CLineReader(CByteSource& source, std::size_t maxLine)
    : m_fileSource(-1), m_pSource(&source), m_nMaxLine(maxLine), m_buffer(64 * 1024) {}

bool CLineReader::Fill() {
    if (m_bEof) return false;
    // Moving the unread bytes makes room for the next read, and also invalidates a view that Peek
    // returned earlier.
    if (m_nPos > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_nPos, m_nEnd - m_nPos);
        m_nEnd -= m_nPos;
        m_nPos = 0;
    }
    // A full buffer is not the end of input, so the answer is true though nothing was read. A
    // caller that waits for more bytes must rule this case out first, as TakeLines does.
    if (m_nEnd == m_buffer.size()) return true;
    const long n = m_pSource->Read(m_buffer.data() + m_nEnd, m_buffer.size() - m_nEnd);
    if (n <= 0) {
        m_bEof = true;
        m_bFailed = n < 0;
        if (m_bFailed) m_nErrno = errno;
        return false;
    }
    m_nEnd += static_cast<std::size_t>(n);
    return true;
}

std::string_view CLineReader::Peek() {
    if (m_nPos == m_nEnd) Fill();
    return std::string_view(m_buffer.data() + m_nPos, m_nEnd - m_nPos);
}

bool CLineReader::Next(InputLine& line) {
    line.text.clear();
    line.end.clear();
    line.bComplete = true;
    // Later pieces of a long line keep the number of its first piece.
    if (!m_bInsideLine) ++m_nLine;
    line.nLine = m_nLine;
    bool gotAny = false;
    for (;;) {
        if (m_nPos == m_nEnd && !Fill()) break;
        const char* start = m_buffer.data() + m_nPos;
        const std::size_t avail = m_nEnd - m_nPos;
        const void* nl = std::memchr(start, '\n', avail);
        const std::size_t take = nl ? static_cast<const char*>(nl) - start : avail;
        const std::size_t room = m_nMaxLine - line.text.size();
        gotAny = true;
        // The limit counts a "\r" but not the "\n". With a limit of 4, "abcd\n" comes whole, while
        // "abcd\r\n" gives the piece "abcd" and then an empty text with the end "\r\n".
        if (take > room) {
            line.text.append(start, room);
            m_nPos += room;
            m_nConsumed += room;
            line.bComplete = false;
            m_bInsideLine = true;
            return true;
        }
        line.text.append(start, take);
        m_nPos += take;
        m_nConsumed += take;
        if (nl) {
            ++m_nPos;
            ++m_nConsumed;
            line.end.assign(1, '\n');
            // Looking in the collected text rather than in the buffer finds the "\r" even when a
            // read ended between it and the "\n".
            if (!line.text.empty() && line.text.back() == '\r') {
                line.text.pop_back();
                line.end.insert(line.end.begin(), '\r');  // makes "\r\n"
            }
            m_bInsideLine = false;
            return true;
        }
    }
    m_bInsideLine = false;
    return gotAny;  // a last line without a line end
}

std::size_t CLineReader::TakeLines(std::string& out, std::size_t maxBytes, std::size_t maxLines,
                                   char stop) {
    if (m_bInsideLine) return 0;
    std::size_t lines = 0;
    while (lines < maxLines) {
        if (m_nPos == m_nEnd && !Fill()) return lines;
        const char* start = m_buffer.data() + m_nPos;
        const char* end = m_buffer.data() + m_nEnd;
        const char* nl = static_cast<const char*>(std::memchr(start, '\n', end - start));
        if (!nl) {
            // The line goes on past the buffer: take no part of it, but read more when there is
            // room, so that a line split by a read is still taken whole.
            if (m_nPos == 0 && m_nEnd == m_buffer.size()) return lines;
            if (!Fill()) return lines;
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(nl - start) + 1;
        // maxBytes bounds all of out, including what it held before the call.
        if (out.size() + length > maxBytes || std::memchr(start, stop, length - 1)) return lines;
        out.append(start, length);
        m_nPos += length;
        m_nConsumed += length;
        ++m_nLine;
        ++lines;
    }
    return lines;
}
