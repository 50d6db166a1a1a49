/*
 * Moves integers and length-prefixed strings between callers and a CFile through one buffer, whose
 * m_end serves both directions. Loading drains the buffer from m_cur and Refill replaces it once
 * it is empty; storing appends at m_end and Flush writes it out. Until Flush, the file's own
 * position can run ahead of the reader or lag behind the writer, so the file must not be
 * positioned directly before that.
 */
#include "platform/Archive.h"

#include <cstring>

#include "platform/Errors.h"

namespace {

constexpr std::uint8_t kLongPrefix = 0xFF;
constexpr std::uint16_t kUnicodeMarker = 0xFFFE;
constexpr std::uint16_t kLong32Marker = 0xFFFF;

[[noreturn]] void RaiseEndOfFile(const CFile& file) {
    throw CFileException(CFileException::endOfFile,
                         "An attempt was made to access " + file.GetFilePath() + " past its end.");
}

}  // namespace

// A zero size becomes 1: with no room, Refill would report the end of the file at once and
// WriteBytes would never advance.
CArchive::CArchive(CFile& file, Mode mode, std::size_t bufferSize)
    : m_file(file), m_mode(mode), m_buffer(bufferSize == 0 ? 1 : bufferSize) {}

CArchive::~CArchive() {
    if (m_bClosed) return;
    try {
        Flush();
    } catch (const CFileException&) {
        // Destruction must not throw; Close reports these errors to callers who care.
    }
}

void CArchive::Close() {
    if (m_bClosed) return;
    Flush();
    m_bClosed = true;
}

void CArchive::Flush() {
    if (m_mode == store) {
        if (m_end > 0) m_file.Write(m_buffer.data(), m_end);
        m_end = 0;
        return;
    }
    // The file stands after the whole buffer: at position 4096 with 4000 bytes unread, the logical
    // position is 96.
    if (Buffered() > 0) m_file.Seek(m_file.GetPosition() - Buffered());
    m_cur = m_end = 0;
}

void CArchive::Refill() {
    m_cur = m_end = 0;  // nothing stale stays behind if the read fails
    m_end = m_file.Read(m_buffer.data(), m_buffer.size());
    // A short read is accepted and only zero bytes count as the end; ReadBytes loops over partial
    // refills.
    if (m_end == 0) RaiseEndOfFile(m_file);
}

std::uint8_t CArchive::ReadByte() {
    if (Buffered() == 0) Refill();
    return static_cast<std::uint8_t>(m_buffer[m_cur++]);
}

void CArchive::ReadBytes(void* out, std::size_t count) {
    char* dst = static_cast<char*>(out);
    while (count > 0) {
        if (Buffered() == 0) Refill();
        const std::size_t n = count < Buffered() ? count : Buffered();
        std::memcpy(dst, m_buffer.data() + m_cur, n);
        m_cur += n;
        dst += n;
        count -= n;
    }
}

template <std::size_t N>
void CArchive::TakeBytes(std::uint8_t (&out)[N]) {
    // With too few bytes buffered, ReadBytes takes over and refills midway, so a value may
    // straddle two buffers.
    if (Buffered() < N) return ReadBytes(out, N);
    std::memcpy(out, m_buffer.data() + m_cur, N);  // most reads: inside the buffer
    m_cur += N;
}

std::uint64_t CArchive::BytesLeftInFile() const {
    // The file position already lies past the read-ahead, so ReadString counts Buffered()
    // separately. A position beyond the end gives 0 instead of wrapping around.
    const std::uint64_t length = m_file.GetLength();
    const std::uint64_t position = m_file.GetPosition();
    return length > position ? length - position : 0;
}

CArchive& CArchive::operator>>(std::uint16_t& w) {
    std::uint8_t b[2];
    TakeBytes(b);
    w = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return *this;
}

CArchive& CArchive::operator>>(std::uint32_t& dw) {
    std::uint8_t b[4];
    TakeBytes(b);
    // Each byte is widened before its shift: 0x80 or more shifted by 24 would not fit a signed
    // int.
    dw = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return *this;
}

CArchive& CArchive::ReadString(std::string& s) {
    std::uint32_t length = ReadByte();
    if (length == kLongPrefix) {
        std::uint16_t w;
        *this >> w;
        if (w == kUnicodeMarker) {
            throw CFileException(
                CFileException::unicodeString,
                m_file.GetFilePath() + " holds a UTF-16 string, which is not supported.");
        }
        if (w == kLong32Marker) {
            *this >> length;
        } else {
            length = w;
        }
    }
    // A damaged prefix must not become an allocation of that size.
    if (length > Buffered() && length - Buffered() > BytesLeftInFile()) {
        throw CFileException(
            CFileException::badLength,
            m_file.GetFilePath() + " holds a string longer than the rest of the file.");
    }
    // The bytes go straight into s, so a read that fails midway leaves s changed.
    s.resize(length);
    if (length > 0) ReadBytes(s.data(), length);
    return *this;
}

void CArchive::WriteBytes(const void* data, std::size_t count) {
    const char* src = static_cast<const char*>(data);
    while (count > 0) {
        // A full buffer is written only when more bytes arrive; until then it waits for Flush,
        // Close or the destructor.
        if (m_end == m_buffer.size()) Flush();
        const std::size_t room = m_buffer.size() - m_end;
        const std::size_t n = count < room ? count : room;
        std::memcpy(m_buffer.data() + m_end, src, n);
        m_end += n;
        src += n;
        count -= n;
    }
}

CArchive& CArchive::operator<<(std::uint16_t w) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8)};
    WriteBytes(b, 2);
    return *this;
}

CArchive& CArchive::operator<<(std::uint32_t dw) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(dw), static_cast<std::uint8_t>(dw >> 8),
                               static_cast<std::uint8_t>(dw >> 16),
                               static_cast<std::uint8_t>(dw >> 24)};
    WriteBytes(b, 4);
    return *this;
}

CArchive& CArchive::operator<<(const std::string& s) {
    const std::size_t length = s.size();
    if (length < kLongPrefix) {
        const std::uint8_t b = static_cast<std::uint8_t>(length);
        WriteBytes(&b, 1);
    } else {
        WriteBytes(&kLongPrefix, 1);
        // 0xFFFE and 0xFFFF are taken as markers, so 65533 is the longest 16-bit length. A length
        // of 300 is stored as FF 2C 01.
        if (length < kUnicodeMarker) {
            *this << static_cast<std::uint16_t>(length);
        } else {
            *this << kLong32Marker << static_cast<std::uint32_t>(length);
        }
    }
    WriteBytes(s.data(), length);
    return *this;
}
