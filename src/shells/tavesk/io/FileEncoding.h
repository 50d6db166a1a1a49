// The encoding of a text file that an office program wrote: UTF-8 with or without a byte order
// mark, code page 932 (Shift_JIS as Windows writes it), or UTF-16 little or big endian with its
// mark. Told from the file's bytes, or named by the user; the file is read through a decoder that
// hands on UTF-8 or code page 932 bytes and stops at the first bytes that are not the encoding's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "io/HostText.h"
#include "io/LineReader.h"

enum class TextForm { utf8, cp932, utf16le, utf16be };

struct FileEncoding {
    TextForm form = TextForm::utf8;
    bool bBom = false;  // the file begins (or is to begin) with a byte order mark

    bool operator==(const FileEncoding&) const = default;
};

// A name as --encoding takes it: "utf-8" (or "utf8"), "utf-8-bom" (or "utf-8-sig"), "cp932"
// ("shift_jis", "sjis", "windows-31j"), "utf-16" (little endian), "utf-16le", "utf-16be"; any
// letter case. UTF-16 always has its mark.
std::optional<FileEncoding> ParseFileEncodingName(std::string_view name);
// The name of an encoding, as ParseFileEncodingName takes it.
std::string FileEncodingName(const FileEncoding& encoding);

// The bytes that a decoder hands on for a file of this form: UTF-8 for UTF-8 and UTF-16, code page
// 932 for code page 932.
TextEncoding DecodedText(TextForm form);

// Text of `from` (as a decoder hands it on) in the encoding `to`, without a mark.
std::string EncodeText(std::string_view text, TextEncoding from, TextForm to);
// The byte order mark of the encoding ("" when it has none).
std::string_view ByteOrderMark(const FileEncoding& encoding);

// Reads a file descriptor's text: tells its encoding from its first bytes (or takes the one
// given), takes the mark off, and hands on UTF-8 or code page 932 (DecodedText). Bytes that are
// not text of the encoding end the input with a failure that Error() names by line.
class CDecodedInput : public CByteSource {
public:
    // Reads the first bytes of fd. False when they fit no encoding (Error() says where).
    bool Open(int fd, const std::optional<FileEncoding>& given);
    // Reads fd's text from byte offset on, in the encoding told before (no mark is looked for
    // there), by positioned reads: several decoders may read one file at once. The line at
    // offset is line 1 of Error().
    void OpenAt(int fd, const FileEncoding& encoding, std::uint64_t offset);
    const FileEncoding& Encoding() const { return m_encoding; }
    long Read(char* buffer, std::size_t size) override;
    // Why the input stopped: "line N is not UTF-8 text", or the system's reason of a failed read.
    const std::string& Error() const { return m_strError; }
    // The line that Error() names (0 when it names none), and what Error() says after "line N".
    long FailedLine() const { return m_nFailedLine; }
    const std::string& FailedWhat() const { return m_strFailedWhat; }

private:
    bool FillRaw();
    bool Fail(std::string why);
    // A failure at line `line`: "line N" and then `what`.
    void FailAtLine(long line, std::string what);
    // Checks (UTF-8, code page 932) or converts (UTF-16) the whole characters of m_raw from
    // m_nRawPos into m_out.
    void Pass();
    void DecodeUtf16();

    int m_fd = -1;
    bool m_bPositioned = false;  // pread from m_nOffset, not read
    std::uint64_t m_nOffset = 0;
    FileEncoding m_encoding;
    std::string m_raw;  // bytes read and not yet handed on
    std::size_t m_nRawPos = 0;
    std::string m_out;  // text to hand on
    std::size_t m_nOutPos = 0;
    bool m_bEof = false;
    long m_nLine = 1;  // the line of the next byte handed on
    std::string m_strError;
    long m_nFailedLine = 0;
    std::string m_strFailedWhat;  // the error after "line N"
};
