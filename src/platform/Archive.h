// Buffered binary archive over a CFile, reading or writing the dictionary's primitive layout.
//
// Integers are little-endian with no padding: 16-bit as 2 bytes, 32-bit as 4 bytes.
// A string is a length prefix counting its bytes (no terminator), then the bytes:
//   length 0..254       one byte holding the length
//   length 255..65533   0xFF, then the length as 16-bit
//   length >= 65534     0xFF, 0xFFFF as 16-bit, then the length as 32-bit
// 0xFF followed by the 16-bit value 0xFFFE marks a UTF-16 string; this reader rejects it.
//
// A reading archive raises CFileException at the end of the file (endOfFile), on a system read
// error (readError), for a length prefix larger than what is left of the file (badLength) and for
// the UTF-16 marker (unicodeString). Flush on a reading archive gives the read-ahead bytes back to
// the file, so that the file can be positioned directly afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/File.h"

class CArchive {
public:
    enum Mode { load, store };
    static constexpr std::size_t kBufferSize = 4096;

    CArchive(CFile& file, Mode mode, std::size_t bufferSize = kBufferSize);
    // A reading archive gives back its read-ahead; a writing archive writes what it holds, and
    // ignores a write error there (call Close to see it).
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    CFile& GetFile() { return m_file; }

    CArchive& operator<<(std::uint16_t w);
    CArchive& operator<<(std::uint32_t dw);
    CArchive& operator<<(const std::string& s);
    CArchive& operator>>(std::uint16_t& w);
    CArchive& operator>>(std::uint32_t& dw);
    // Short strings that lie whole in the buffer are taken in one step: the common case of a
    // dictionary read.
    CArchive& operator>>(std::string& s) {
        if (Buffered() > 0) {
            const std::size_t length = static_cast<unsigned char>(m_buffer[m_cur]);
            if (length < 0xFF && length < Buffered()) {
                s.assign(m_buffer.data() + m_cur + 1, length);
                m_cur += 1 + length;
                return *this;
            }
        }
        return ReadString(s);
    }

    // Storing: writes the buffer out. Loading: returns the file position to the archive's logical
    // position and empties the buffer.
    void Flush();
    // Flushes; the archive is then detached from the file and must not be used again.
    void Close();

private:
    CArchive& ReadString(std::string& s);
    std::uint8_t ReadByte();
    void ReadBytes(void* out, std::size_t count);
    template <std::size_t N>
    void TakeBytes(std::uint8_t (&out)[N]);
    void WriteBytes(const void* data, std::size_t count);
    std::size_t Buffered() const { return m_end - m_cur; }
    void Refill();
    std::uint64_t BytesLeftInFile() const;

    CFile& m_file;
    Mode m_mode;
    bool m_bClosed = false;
    std::vector<char> m_buffer;
    std::size_t m_cur = 0;  // next byte to read from the buffer
    std::size_t m_end = 0;  // loading: bytes held; storing: bytes waiting to be written
};
