// Lines of a byte stream, each at most a fixed number of bytes, so that input without line ends
// cannot make the program allocate without bound. A longer line comes in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Where a line reader's bytes come from: a file descriptor, or a decoder in front of one.
class CByteSource {
public:
    virtual ~CByteSource() = default;
    // Reads up to size bytes into buffer: how many, 0 at the end, -1 after a failure.
    virtual long Read(char* buffer, std::size_t size) = 0;
};

// The bytes of a file descriptor as they are.
class CFdSource : public CByteSource {
public:
    explicit CFdSource(int fd) : m_fd(fd) {}
    long Read(char* buffer, std::size_t size) override;

private:
    int m_fd;
};

struct InputLine {
    std::string text;  // the bytes of the line (or of one piece of it) without its line end
    std::string end;   // "\n", "\r\n", or "" (end of input, or a piece that the next continues)
    bool bComplete = true;  // false: a piece of a longer line, continued by the next one
    long nLine = 0;         // 1-based line number
};

class CLineReader {
public:
    static constexpr std::size_t kDefaultMaxLine = std::size_t{1} << 20;

    explicit CLineReader(std::FILE* file, std::size_t maxLine = kDefaultMaxLine);
    explicit CLineReader(CByteSource& source, std::size_t maxLine = kDefaultMaxLine);

    // The next line or piece; false at the end of input. A read error also ends the input; Failed()
    // tells it apart.
    bool Next(InputLine& line);
    bool Failed() const { return m_bFailed; }
    // The system's reason of the failure (errno), 0 when the source set none.
    int FailureErrno() const { return m_nErrno; }
    // Appends to `out` whole lines, each with its "\n", while they hold no `stop` byte, `out`
    // stays within `maxBytes` and they are at most `maxLines`; answers how many. Stops before a
    // line that holds `stop`, one not ended in the input read so far, or the end of input, and
    // leaves those to Next. The first line taken is number LastLine() + 1 as it was before the
    // call.
    std::size_t TakeLines(std::string& out, std::size_t maxBytes, std::size_t maxLines, char stop);
    // The bytes read and not yet handed out, after reading once when there are none (at most the
    // buffer's 64 KiB): what a reader looks at before it reads the lines.
    std::string_view Peek();
    // The number of the last line handed out.
    long LastLine() const { return m_nLine; }
    // Bytes consumed so far.
    std::uint64_t BytesRead() const { return m_nConsumed; }

private:
    bool Fill();

    CFdSource m_fileSource;
    CByteSource* m_pSource;
    std::size_t m_nMaxLine;
    std::vector<char> m_buffer;
    std::size_t m_nPos = 0;
    std::size_t m_nEnd = 0;
    bool m_bEof = false;
    bool m_bFailed = false;
    int m_nErrno = 0;
    bool m_bInsideLine = false;  // the last piece handed out was incomplete
    long m_nLine = 0;
    std::uint64_t m_nConsumed = 0;
};
