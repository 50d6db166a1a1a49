/*
 * Finds out a file's encoding and hands its text on as checked UTF-8 or code page 932, and encodes
 * text for output. Open looks at the head of the input, or OpenAt takes the encoding as known; one
 * of them has to run before Read. FillRaw then appends bytes to m_raw, Pass or DecodeUtf16 turns
 * the whole characters into m_out, and Read copies from there. A character cut by the end of a
 * read stays in m_raw until its other bytes arrive. The first error is kept in m_strError and ends
 * the reading once the sound text before it has been delivered.
 */
#include "io/FileEncoding.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/Codepage.h"
#include "platform/MbString.h"
#include "platform/Utf8.h"

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
// Enough of the file to tell its encoding by: many lines of any list.
constexpr std::size_t kDetectBytes = 64 * 1024;
constexpr std::size_t kReadBytes = 64 * 1024;

// Where a check stopped. With bBad false, nValid can still be less than the text's size: the rest
// is then the start of a character whose other bytes have not been read.
struct Checked {
    std::size_t nValid;  // bytes that are whole characters of the encoding
    bool bBad;           // the byte after them is not the encoding's (else: the text ended early)
};

// Unsigned, because char may be signed and bytes from 0x80 up would then compare as negative.
std::uint8_t Byte(std::string_view text, std::size_t i) {
    return static_cast<std::uint8_t>(text[i]);
}

// The length of a UTF-8 sequence that begins with lead (0 for a byte that begins none), and the
// range of its second byte (the ranges that keep out overlong forms and surrogates).
std::size_t Utf8Length(std::uint8_t lead, std::uint8_t& low, std::uint8_t& high) {
    low = 0x80;
    high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
        return 4;
    }
    return 0;
}

// How much of text is whole UTF-8; `atEnd`: nothing follows it, so a cut sequence is bad.
Checked CheckUtf8(std::string_view text, bool atEnd) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        // Eight ASCII bytes at a time: most of a list is.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            // The mask holds the top bit of each of the eight bytes, so any non-ASCII byte among
            // them sends the loop to the single-byte path.
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i == n) break;
        const std::uint8_t lead = Byte(text, i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::uint8_t low, high;
        const std::size_t length = Utf8Length(lead, low, high);
        if (length == 0) return {i, true};
        for (std::size_t k = 1; k < length; ++k) {
            // i still points at the lead byte, so the caller keeps the whole cut sequence. For 61
            // E3 81 the answer is {1, false} while more may come, and {1, true} at the end.
            if (i + k == n) return {i, atEnd};
            const std::uint8_t b = Byte(text, i + k);
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return {i, true};
        }
        i += length;
    }
    return {n, false};
}

// Together these leave 0x80, 0xA0 and 0xFD to 0xFF as bytes that can begin no character. Only byte
// ranges are tested, not whether a pair has a character assigned.
bool IsCp932Lead(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsCp932Trail(std::uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
bool IsCp932Single(std::uint8_t b) { return b < 0x80 || (b >= 0xA1 && b <= 0xDF); }

Checked CheckCp932(std::string_view text, bool atEnd) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const std::uint8_t b = Byte(text, i);
        if (IsCp932Single(b)) {
            ++i;
        } else if (!IsCp932Lead(b)) {
            return {i, true};
        } else if (i + 1 == n) {
            return {i, atEnd};
        } else if (!IsCp932Trail(Byte(text, i + 1))) {
            return {i, true};
        } else {
            i += 2;
        }
    }
    return {n, false};
}

// Sound for both encodings: '\n' is below 0x40, so it cannot be a trail byte of code page 932 or
// part of a longer UTF-8 sequence.
long CountLines(std::string_view text) {
    return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
}

void AppendUnit(std::uint16_t unit, bool bigEndian, std::string& out) {
    const char hi = static_cast<char>(unit >> 8);
    const char lo = static_cast<char>(unit & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
}

// UTF-8 as UTF-16; a byte that begins no character is U+FFFD.
std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2);
    std::size_t i = 0;
    while (i < text.size()) {
        const std::uint8_t lead = Byte(text, i);
        std::uint32_t cp = 0xFFFD;
        std::size_t length = 1;
        if (lead < 0x80) {
            cp = lead;
        } else {
            // Four bytes hold the longest sequence. Bad bytes after the first character do not
            // matter, as nValid need only reach n; otherwise length stays 1 and the next byte is
            // tried afresh.
            const Checked one = CheckUtf8(text.substr(i, 4), true);
            std::uint8_t low, high;
            const std::size_t n = Utf8Length(lead, low, high);
            if (n > 0 && one.nValid >= n) {
                length = n;
                // The mask drops the length bits of the lead. For E3 81 82, n is 3 and the mask
                // 0x0F: 3, then 0xC1, then 0x3042.
                cp = lead & (0xFF >> (n + 1));
                for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (Byte(text, i + k) & 0x3F);
            }
        }
        i += length;
        if (cp >= 0x10000) {
            // Above U+FFFF a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, which gives
            // 0xD83D and 0xDE00.
            cp -= 0x10000;
            AppendUnit(static_cast<std::uint16_t>(0xD800 | (cp >> 10)), bigEndian, out);
            AppendUnit(static_cast<std::uint16_t>(0xDC00 | (cp & 0x3FF)), bigEndian, out);
        } else {
            AppendUnit(static_cast<std::uint16_t>(cp), bigEndian, out);
        }
    }
    return out;
}

}  // namespace

std::optional<FileEncoding> ParseFileEncodingName(std::string_view name) {
    struct Named {
        std::string_view name;
        FileEncoding encoding;
    };
    static constexpr Named kNames[] = {
        {"utf-8", {TextForm::utf8, false}},      {"utf8", {TextForm::utf8, false}},
        {"utf-8-bom", {TextForm::utf8, true}},   {"utf-8-sig", {TextForm::utf8, true}},
        {"cp932", {TextForm::cp932, false}},     {"shift_jis", {TextForm::cp932, false}},
        {"sjis", {TextForm::cp932, false}},      {"windows-31j", {TextForm::cp932, false}},
        {"utf-16", {TextForm::utf16le, true}},   {"utf-16le", {TextForm::utf16le, true}},
        {"utf-16be", {TextForm::utf16be, true}},
    };
    for (const Named& named : kNames) {
        if (CompareNoCase(name, named.name) == 0) return named.encoding;
    }
    return std::nullopt;
}

std::string FileEncodingName(const FileEncoding& encoding) {
    switch (encoding.form) {
        case TextForm::utf8:
            return encoding.bBom ? "utf-8-bom" : "utf-8";
        case TextForm::cp932:
            return "cp932";
        case TextForm::utf16le:
            return "utf-16le";
        case TextForm::utf16be:
            return "utf-16be";
    }
    return "utf-8";
}

TextEncoding DecodedText(TextForm form) {
    return form == TextForm::cp932 ? TextEncoding::cp932 : TextEncoding::utf8;
}

std::string EncodeText(std::string_view text, TextEncoding from, TextForm to) {
    // DecodedText answers utf8 for UTF-16 too, so the second test is needed to keep UTF-16 output
    // from being returned as plain UTF-8. The result gets no mark here; ByteOrderMark supplies
    // that separately.
    if (DecodedText(to) == from && (to == TextForm::utf8 || to == TextForm::cp932)) {
        return std::string(text);
    }
    if (to == TextForm::cp932) return Utf8ToCp932(text);
    const std::string utf8 = from == TextEncoding::cp932 ? Cp932ToUtf8(text) : std::string();
    // source may point into utf8, which therefore has to live until the return.
    const std::string_view source = from == TextEncoding::cp932 ? std::string_view(utf8) : text;
    if (to == TextForm::utf8) return std::string(source);
    return Utf8ToUtf16(source, to == TextForm::utf16be);
}

std::string_view ByteOrderMark(const FileEncoding& encoding) {
    if (!encoding.bBom) return "";
    switch (encoding.form) {
        case TextForm::utf8:
            return kUtf8Bom;
        case TextForm::utf16le:
            return kUtf16LeBom;
        case TextForm::utf16be:
            return kUtf16BeBom;
        case TextForm::cp932:
            break;
    }
    return "";
}

// Drops the consumed bytes and appends one read to the unread ones. False means the end of input
// or a failure, which m_strError tells apart; both set m_bEof, so that loops waiting for more
// bytes end.
bool CDecodedInput::FillRaw() {
    if (m_bEof) return false;
    m_raw.erase(0, m_nRawPos);
    m_nRawPos = 0;
    const std::size_t had = m_raw.size();
    m_raw.resize(had + kReadBytes);
    ssize_t n;
    do {
        // pread leaves the descriptor's own position alone, so this object keeps its place in
        // m_nOffset.
        n = m_bPositioned
                ? ::pread(m_fd, m_raw.data() + had, kReadBytes, static_cast<off_t>(m_nOffset))
                : ::read(m_fd, m_raw.data() + had, kReadBytes);
    } while (n < 0 && errno == EINTR);
    if (n > 0) m_nOffset += static_cast<std::uint64_t>(n);
    m_raw.resize(had + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n < 0) {
        m_bEof = true;
        return Fail(std::strerror(errno));
    }
    if (n == 0) m_bEof = true;
    return n > 0;
}

bool CDecodedInput::Fail(std::string why) {
    if (m_strError.empty()) m_strError = std::move(why);
    return false;
}

// what is joined straight to the number, so it has to begin with a space.
void CDecodedInput::FailAtLine(long line, std::string what) {
    if (!m_strError.empty()) return;
    m_nFailedLine = line;
    m_strFailedWhat = std::move(what);
    m_strError = "line " + std::to_string(line) + m_strFailedWhat;
}

// Neither detects an encoding nor skips a mark: offset must lie at the start of a character and
// past any mark.
void CDecodedInput::OpenAt(int fd, const FileEncoding& encoding, std::uint64_t offset) {
    m_fd = fd;
    m_bPositioned = true;
    m_nOffset = offset;
    m_encoding = encoding;
}

bool CDecodedInput::Open(int fd, const std::optional<FileEncoding>& given) {
    m_fd = fd;
    while (!m_bEof && m_raw.size() < kDetectBytes) FillRaw();
    if (!m_strError.empty()) return false;
    const std::string_view head = m_raw;
    struct Mark {
        std::string_view bytes;
        TextForm form;
    };
    static constexpr Mark kMarks[] = {{kUtf8Bom, TextForm::utf8},
                                      {kUtf16LeBom, TextForm::utf16le},
                                      {kUtf16BeBom, TextForm::utf16be}};
    for (const Mark& mark : kMarks) {
        // A mark counts only if it agrees with a given encoding; otherwise its bytes stay in the
        // text.
        if (!head.starts_with(mark.bytes) || (given && given->form != mark.form)) continue;
        m_encoding = {mark.form, true};
        m_nRawPos = mark.bytes.size();
        return true;
    }
    if (given) {
        m_encoding = *given;
        // From here on bBom tells what the file has, not what the caller named.
        m_encoding.bBom = false;
        return true;
    }
    // Without a mark: UTF-8 when the first bytes are, else code page 932 when they are.
    const Checked utf8 = CheckUtf8(head, m_bEof);
    // Plain ASCII passes both checks and so is taken as UTF-8. Passing m_bEof keeps a character
    // cut at the end of the head from counting as bad.
    if (!utf8.bBad) {
        m_encoding = {TextForm::utf8, false};
        return true;
    }
    const Checked cp932 = CheckCp932(head, m_bEof);
    if (!cp932.bBad) {
        m_encoding = {TextForm::cp932, false};
        return true;
    }
    const std::size_t bad = std::max(utf8.nValid, cp932.nValid);
    FailAtLine(1 + CountLines(head.substr(0, bad)),
               " is neither UTF-8 nor CP932 text (--encoding names the file's encoding)");
    return false;
}

void CDecodedInput::Pass() {
    const std::string_view text(m_raw.data() + m_nRawPos, m_raw.size() - m_nRawPos);
    const Checked checked =
        m_encoding.form == TextForm::cp932 ? CheckCp932(text, m_bEof) : CheckUtf8(text, m_bEof);
    const std::string_view good = text.substr(0, checked.nValid);
    m_out.assign(good);
    // Moves past whole characters only. Before a bad byte the good text is still put out, and the
    // failure shows at a later Read.
    m_nRawPos += good.size();
    const long lines = CountLines(good);
    if (checked.bBad) {
        FailAtLine(m_nLine + lines, std::string(" is not ") +
                                        (m_encoding.form == TextForm::cp932 ? "CP932" : "UTF-8") +
                                        " text");
    }
    m_nLine += lines;
}

void CDecodedInput::DecodeUtf16() {
    const bool big = m_encoding.form == TextForm::utf16be;
    const auto unitAt = [&](std::size_t at) {
        const auto a = static_cast<std::uint16_t>(Byte(m_raw, at));
        const auto b = static_cast<std::uint16_t>(Byte(m_raw, at + 1));
        return static_cast<std::uint16_t>(big ? (a << 8) | b : (b << 8) | a);
    };
    m_out.clear();
    std::size_t pos = m_nRawPos;
    bool bad = false;
    while (pos + 2 <= m_raw.size()) {
        const std::uint16_t unit = unitAt(pos);
        std::uint32_t cp = unit;
        std::size_t length = 2;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // pos stays at the first half, so the pair is decoded whole next time.
            if (pos + 4 > m_raw.size()) break;  // its pair comes with the next read
            const std::uint16_t low = unitAt(pos + 2);
            bad = low < 0xDC00 || low > 0xDFFF;
            if (bad) break;
            cp = 0x10000 + ((static_cast<std::uint32_t>(unit - 0xD800) << 10) | (low - 0xDC00));
            length = 4;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            bad = true;
            break;
        }
        AppendUtf8(cp, m_out);
        pos += length;
    }
    m_nRawPos = pos;
    const long lines = CountLines(m_out);
    // At the end of input, a leftover is an odd byte or half a pair, which nothing can complete.
    if (bad || (m_bEof && pos < m_raw.size())) {
        FailAtLine(m_nLine + lines, " is not UTF-16 text");
    }
    m_nLine += lines;
}

// Answers the number of bytes copied, 0 at the end and -1 after an error. It loops because a read
// may bring only part of a character, which yields no output yet.
long CDecodedInput::Read(char* buffer, std::size_t size) {
    while (m_nOutPos == m_out.size()) {
        if (!m_strError.empty()) return -1;
        if (m_bEof && m_nRawPos == m_raw.size()) return 0;
        // When this finds the end, the decoder still runs once more with m_bEof set, so that a cut
        // character left in m_raw is reported rather than dropped.
        if (!m_bEof) FillRaw();
        if (!m_strError.empty()) return -1;
        m_nOutPos = 0;
        if (m_encoding.form == TextForm::utf16le || m_encoding.form == TextForm::utf16be) {
            DecodeUtf16();
        } else {
            Pass();
        }
    }
    const std::size_t n = std::min(size, m_out.size() - m_nOutPos);
    std::memcpy(buffer, m_out.data() + m_nOutPos, n);
    m_nOutPos += n;
    return static_cast<long>(n);
}
