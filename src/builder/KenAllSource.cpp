/*
 * Loads a postal-code source, plain or zipped, as code page 932 text and walks it record by
 * record. ReadSourceText settles the container, the edition date and the encoding, so the readers
 * see one encoding whatever was downloaded. Both readers share the same line and CSV splitting and
 * the same checks on codes and characters; each keeps its position and line number between calls
 * and holds only a view, so the text must outlive it. The area reader also joins a town field
 * split over several lines by counting brackets. Faults are raised as CBuildError, with the line
 * number where one is known.
 */
#include "builder/KenAllSource.h"

#include <iconv.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/MbString.h"
#include "text/Words.h"

namespace {

constexpr std::string_view kOpenBracket = word::kOpenParen;
constexpr std::string_view kCloseBracket = word::kCloseParen;

// Unicode variants that code page 932 writes with one code point, as UTF-8 byte sequences of equal
// length so that they can be replaced in place before the conversion.
struct Utf8Variant {
    const char* from;
    const char* to;
};
// Each pair is 3 bytes on both sides, which the replacement loop in ConvertUtf8Source relies on.
constexpr Utf8Variant kUtf8Variants[] = {
    {"\xE3\x80\x9C", "\xEF\xBD\x9E"},  // WAVE DASH U+301C -> FULLWIDTH TILDE U+FF5E (0x8160)
    {"\xE2\x88\x92",
     "\xEF\xBC\x8D"},  // MINUS SIGN U+2212 -> FULLWIDTH HYPHEN-MINUS U+FF0D (0x817C)
};

long LineOfOffset(std::string_view text, std::size_t offset) {
    return 1 + static_cast<long>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// Tests structure only: a permitted lead byte followed by the right number of continuation bytes.
// A sequence such as ED A0 80, an encoded surrogate, passes here and is left for iconv to judge.
bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char lead = static_cast<unsigned char>(s[i]);
        std::size_t n = 1;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            n = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            n = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            n = 4;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is not valid, and the test keeps the loop
        // below within bounds.
        if (i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

bool HasNonAscii(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return (c & 0x80) != 0; });
}

// The second signature is how an archive with no members begins. Recognising it lets ReadZipMember
// report the archive instead of having its bytes parsed as CSV.
bool IsZip(std::string_view bytes) {
    return bytes.size() >= 4 && (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4) ||
                                 bytes.substr(0, 4) == std::string_view("PK\x05\x06", 4));
}

std::string ReadPlainFile(const std::string& path) {
    std::error_code ec;
    // Some platforms let a stream open a directory, so that case is named here. A path that does
    // not exist passes this test and is reported by the failed open below.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        throw CBuildError(0, path + " is not a file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CBuildError(0, "cannot open " + path + ": " + std::strerror(errno));
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) throw CBuildError(0, "cannot read " + path);
    // The size is tested before the buffer is allocated. The shift by 20 turns bytes into MB for
    // the message: 268435456 >> 20 is 256.
    if (static_cast<std::uint64_t>(size) > kMaxSourceBytes) {
        throw CBuildError(0, path + " is larger than " + std::to_string(kMaxSourceBytes >> 20) +
                                 " MB; this is not a postal-code file");
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) throw CBuildError(0, "cannot read " + path);
    return bytes;
}

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied into a string first, because the text belongs to the error object that zip_error_fini
    // clears.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

bool EndsWithCsv(const char* name) {
    const std::size_t n = std::strlen(name);
    return n >= 4 && CompareNoCase(std::string_view(name + n - 4, 4), ".csv") == 0;
}

// The first ".csv" member of the archive, read whole; the stated size is not trusted.
std::string ReadZipMember(const std::string& path, std::string& entry, std::int64_t& mtime) {
    int code = 0;
    // zip_discard closes the archive without writing anything and also runs when an error is
    // thrown. The member opened below is declared later and is therefore closed before its
    // archive.
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(path.c_str(), ZIP_RDONLY, &code), &zip_discard);
    if (!archive)
        throw CBuildError(0, "cannot read the zip archive " + path + ": " + ZipErrorText(code));
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (name == nullptr || !EndsWithCsv(name)) continue;
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
            zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0), &zip_fclose);
        if (!file) {
            throw CBuildError(0, "cannot read " + std::string(name) + " in " + path + ": " +
                                     zip_strerror(archive.get()));
        }
        std::string bytes;
        char chunk[64 * 1024];
        for (;;) {
            const zip_int64_t got = zip_fread(file.get(), chunk, sizeof chunk);
            if (got < 0) {
                throw CBuildError(0, "cannot read " + std::string(name) + " in " + path + ": " +
                                         zip_file_strerror(file.get()));
            }
            if (got == 0) break;
            // Tested before the append, so `bytes` never grows past the limit whatever size the
            // archive claims; exactly the limit is still accepted.
            if (bytes.size() + static_cast<std::size_t>(got) > kMaxSourceBytes) {
                throw CBuildError(0, std::string(name) + " in " + path + " is larger than " +
                                         std::to_string(kMaxSourceBytes >> 20) + " MB");
            }
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
        entry = name;
        zip_stat_t stat;
        zip_stat_init(&stat);
        // If the member carries no time, mtime keeps what the caller put there, which is the
        // modification time of the zip file itself.
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) == 0 &&
            (stat.valid & ZIP_STAT_MTIME)) {
            mtime = static_cast<std::int64_t>(stat.mtime);
        }
        return bytes;
    }
    throw CBuildError(0, "the zip archive " + path + " holds no .csv file");
}

// Byte offset of the first character in `text` that is not a whole code page 932 character, or
// npos.
std::size_t FindBrokenCp932(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (!IsDBCSLeadByte(lead)) {
            // These values are neither lead bytes nor single-byte characters here; ASCII and
            // half-width katakana pass as one byte.
            if (lead == 0x80 || lead == 0xA0 || lead >= 0xFD) return i;
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) return i;
        const unsigned char trail = static_cast<unsigned char>(text[i + 1]);
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return i;
        i += 2;
    }
    return std::string_view::npos;
}

// Open minus closed full-width brackets in a code page 932 text.
int BracketBalance(std::string_view text) {
    int balance = 0;
    // Stepping by whole characters keeps the trail byte of one character and the lead byte of the
    // next from being read as a bracket. The result is negative if more brackets close than open.
    for (std::size_t i = 0; i < text.size(); i += MbCharLength(text, i)) {
        if (text.compare(i, 2, kOpenBracket) == 0) ++balance;
        if (text.compare(i, 2, kCloseBracket) == 0) --balance;
    }
    return balance;
}

// Splits one CSV line (no line end) into fields; double quotes enclose a field, "" is a quote.
// Shift-JIS is safe to split bytewise: no trail byte is a comma, a quote or a line feed.
void SplitCsvLine(std::string_view line, long lineNumber, std::vector<std::string>& fields) {
    fields.clear();
    std::size_t i = 0;
    for (;;) {
        std::string& value = fields.emplace_back();
        if (i < line.size() && line[i] == '"') {
            for (++i;; ++i) {
                if (i >= line.size()) throw CBuildError(lineNumber, "a quoted field does not end");
                if (line[i] != '"') {
                    value.push_back(line[i]);
                } else if (i + 1 < line.size() && line[i + 1] == '"') {
                    value.push_back(line[++i]);
                } else {
                    break;
                }
            }
            ++i;  // the closing quote
            if (i < line.size() && line[i] != ',') {
                throw CBuildError(lineNumber, "text follows a quoted field");
            }
        } else {
            const std::size_t end = std::min(line.find(',', i), line.size());
            value.assign(line.substr(i, end - i));
            i = end;
        }
        // Only the end of the line stops the loop. A comma always leads to another field, which is
        // how a trailing comma yields an empty last field and an empty line yields one empty
        // field.
        if (i >= line.size()) return;
        ++i;  // the comma
    }
}

bool IsDigits(std::string_view s, std::size_t count) {
    return s.size() == count &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The next non-empty line of `text` from `pos` without its line end; false at the end.
bool NextLine(std::string_view text, std::size_t& pos, long& lineNumber, std::string_view& line) {
    do {
        if (pos >= text.size()) return false;
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        line = text.substr(pos, end - pos);
        pos = end < text.size() ? end + 1 : end;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    } while (line.empty());
    return true;
}

// A time_t as days since 1970-01-01 and as YYYY-MM-DD (proleptic Gregorian, UTC).
void SetEdition(std::int64_t seconds, CSourceText& source) {
    // Rounds towards minus infinity, where plain division would round towards zero: -1 second
    // gives (-1 - 86399) / 86400 = -1, the day before the epoch.
    std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    source.m_nEditionDay = static_cast<long>(days);
    // Howard Hinnant's civil-from-days.
    days += 719468;
    // The shift above makes the count start at 0000-03-01. With years running from March, the leap
    // day falls at the end of a year and month lengths follow one formula.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March, so 10 and 11 are January and February of the next calendar
    // year. Day 0 of the epoch gives yoe 369, doy 306 and mp 10, hence d = 306 - 306 + 1 = 1, m =
    // 1 and y = 369 + 1600 + 1 = 1970.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d));
    source.m_strEdition = text;
}

// A failed stat gives 0, which SetEdition turns into 1970-01-01; it does not stop the read.
std::int64_t FileTimeSeconds(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return static_cast<std::int64_t>(st.st_mtime);
}

// Both files give a 5-digit local-government code and a 7-digit postal code on every line.
void CheckCodes(long line, const std::string& localCode, const std::string& code) {
    if (!IsDigits(localCode, 5)) {
        throw CBuildError(line, "the local-government code \"" + localCode + "\" is not 5 digits");
    }
    if (!IsDigits(code, 7))
        throw CBuildError(line, "the postal code \"" + code + "\" is not 7 ASCII digits");
}

}  // namespace

std::string ConvertUtf8Source(std::string_view utf8) {
    std::string source(utf8);
    for (const Utf8Variant& v : kUtf8Variants) {
        // Resuming 3 bytes further on skips the replacement just made. Since lengths do not
        // change, offsets and line numbers still fit the caller's text.
        for (std::size_t at = source.find(v.from); at != std::string::npos;
             at = source.find(v.from, at + 3)) {
            source.replace(at, 3, v.to);
        }
    }
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw CBuildError(0, "iconv cannot convert to CP932");
    std::unique_ptr<void, decltype(&iconv_close)> guard(cd, &iconv_close);
    // A character takes at most 2 bytes in code page 932 and no more than in UTF-8: half-width
    // katakana shrink from 3 bytes to 1, kanji from 3 to 2.
    std::string out(source.size(), '\0');  // never longer than the UTF-8
    char* src = source.data();
    std::size_t srcLeft = source.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
        // iconv leaves src at the first input it could not convert, so its distance from the start
        // locates the faulty line.
        const std::size_t at = static_cast<std::size_t>(src - source.data());
        throw CBuildError(LineOfOffset(source, at),
                          "a character that code page 932 cannot hold, or broken UTF-8");
    }
    out.resize(out.size() - dstLeft);
    return out;
}

CSourceText ReadSourceText(const std::string& path) {
    CSourceText source;
    std::string bytes = ReadPlainFile(path);
    // Read first as a fallback: ReadZipMember replaces it only if the member has a time of its
    // own.
    std::int64_t mtime = FileTimeSeconds(path);
    if (IsZip(bytes)) bytes = ReadZipMember(path, source.m_strEntry, mtime);
    SetEdition(mtime, source);
    std::string_view view(bytes);
    if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
    // Shift-JIS text rarely passes as UTF-8, since lead bytes such as 0x81 cannot begin a UTF-8
    // character. Pure ASCII is the same in both encodings, so it is copied as it is and m_bUtf8
    // stays false.
    if (HasNonAscii(view) && IsValidUtf8(view)) {
        source.m_strText = ConvertUtf8Source(view);
        source.m_bUtf8 = true;
    } else {
        source.m_strText.assign(view);
    }
    return source;
}

bool CKenAllReader::NextRow(CKenAllRecord& row) {
    std::string_view line;
    if (!NextLine(m_text, m_pos, m_nLine, line)) return false;

    std::vector<std::string>& fields = m_fields;
    SplitCsvLine(line, m_nLine, fields);
    // Nine fields are enough to go on, because column 8 is the last one used.
    if (fields.size() < 9) {
        throw CBuildError(m_nLine, "has " + std::to_string(fields.size()) +
                                       " columns; a postal-code line has 15");
    }
    row.m_nLine = m_nLine;
    row.m_nLineCount = 1;
    // Moving empties the entries of m_fields, which does no harm because SplitCsvLine clears the
    // list before the next line.
    row.m_strLocalCode = std::move(fields[0]);
    row.m_strCode = std::move(fields[2]);
    row.m_strPrefecture = std::move(fields[6]);
    row.m_strMunicipality = std::move(fields[7]);
    row.m_strTownField = std::move(fields[8]);
    row.m_strPrefectureKana = std::move(fields[3]);
    row.m_strMunicipalityKana = std::move(fields[4]);
    row.m_strTownKana = std::move(fields[5]);
    CheckCodes(m_nLine, row.m_strLocalCode, row.m_strCode);
    for (const std::string* text :
         {&row.m_strPrefecture, &row.m_strMunicipality, &row.m_strTownField,
          &row.m_strPrefectureKana, &row.m_strMunicipalityKana, &row.m_strTownKana}) {
        if (FindBrokenCp932(*text) != std::string_view::npos) {
            throw CBuildError(m_nLine, "a name is not whole Shift-JIS characters");
        }
    }
    if (row.m_strPrefecture.empty() || row.m_strMunicipality.empty()) {
        throw CBuildError(m_nLine, "the prefecture or municipality is empty");
    }
    return true;
}

bool CKenAllReader::Next(CKenAllRecord& record) {
    if (!NextRow(record)) return false;
    int balance = BracketBalance(record.m_strTownField);
    // The lines of one record either continue its reading or each repeat it whole.
    const std::string firstKana = record.m_strTownKana;
    CKenAllRecord more;
    // A town field of "A（1", "2", "3）" over three lines runs through balances 1, 1 and 0 and
    // becomes one record with m_nLineCount 3. The record's m_nLine stays at its opening line.
    while (balance > 0) {
        if (!NextRow(more)) {
            throw CBuildError(record.m_nLine, "the town field opens a bracket that never closes");
        }
        // Continuation lines repeat both codes, so a change means the next record has begun with
        // the bracket still open. Without this test, unrelated records would be joined until some
        // bracket closed.
        if (more.m_strCode != record.m_strCode || more.m_strLocalCode != record.m_strLocalCode) {
            throw CBuildError(record.m_nLine,
                              "the town field opens a bracket that does not close before line " +
                                  std::to_string(more.m_nLine) + " changes the code");
        }
        record.m_strTownField += more.m_strTownField;
        // Compared with the first line's reading, not the growing one: lines reading X, X keep X,
        // while X, Y become XY.
        if (more.m_strTownKana != firstKana) record.m_strTownKana += more.m_strTownKana;
        ++record.m_nLineCount;
        balance += BracketBalance(more.m_strTownField);
    }
    return true;
}

// Uses its own position and line count, so the reader made afterwards starts at the top of the
// text. A text without any non-empty line counts as kenAll.
ESourceKind DetectSourceKind(std::string_view text) {
    std::size_t pos = 0;
    long lineNumber = 0;
    std::string_view line;
    if (!NextLine(text, pos, lineNumber, line)) return ESourceKind::kenAll;
    std::vector<std::string> fields;
    try {
        SplitCsvLine(line, lineNumber, fields);
    } catch (const CBuildError&) {
        return ESourceKind::kenAll;  // its reader names the fault
    }
    return fields.size() == 13 ? ESourceKind::offices : ESourceKind::kenAll;
}

bool COfficeReader::Next(COfficeRow& row) {
    std::string_view line;
    if (!NextLine(m_text, m_pos, m_nLine, line)) return false;
    std::vector<std::string>& fields = m_fields;
    SplitCsvLine(line, m_nLine, fields);
    // The count must be exact, unlike in the area reader, because 13 columns are also what
    // DetectSourceKind tells this file by.
    if (fields.size() != 13) {
        throw CBuildError(
            m_nLine, "has " + std::to_string(fields.size()) + " columns; an office line has 13");
    }
    row.m_nLine = m_nLine;
    row.m_strLocalCode = std::move(fields[0]);
    row.m_strKana = std::move(fields[1]);
    row.m_strName = std::move(fields[2]);
    row.m_strPrefecture = std::move(fields[3]);
    row.m_strMunicipality = std::move(fields[4]);
    row.m_strTown = std::move(fields[5]);
    row.m_strRest = std::move(fields[6]);
    row.m_strCode = std::move(fields[7]);
    CheckCodes(m_nLine, row.m_strLocalCode, row.m_strCode);
    // Comparing the whole field ensures that it is a single character, so the subtraction below
    // can give only 0 or 1.
    if (fields[10] != "0" && fields[10] != "1") {
        throw CBuildError(m_nLine, "the kind \"" + fields[10] + "\" is neither 0 nor 1");
    }
    row.m_nKind = fields[10][0] - '0';
    for (const std::string* text : {&row.m_strKana, &row.m_strName, &row.m_strPrefecture,
                                    &row.m_strMunicipality, &row.m_strTown, &row.m_strRest}) {
        if (FindBrokenCp932(*text) != std::string_view::npos) {
            throw CBuildError(m_nLine, "a name is not whole Shift-JIS characters");
        }
        if (text->size() > 0xFFFF) throw CBuildError(m_nLine, "a text is longer than 65535 bytes");
    }
    if (row.m_strPrefecture.empty() || row.m_strMunicipality.empty()) {
        throw CBuildError(m_nLine, "the prefecture or municipality is empty");
    }
    return true;
}
