// Reading Japan Post's postal-code file (KEN_ALL) as the user downloaded it.
//
// Accepted forms, told apart by their bytes, not their names:
//   ken_all.zip / KEN_ALL.CSV          Shift-JIS; a long town field is split over several lines
//   utf_ken_all.zip / utf_ken_all.csv  UTF-8 (a leading byte-order mark is skipped); one record a
//   line
// A zip archive must hold a file whose name ends in ".csv"; the first one is read.
//
// Each line is a CSV row of 15 columns; this reader uses eight of them: 0 the local-government code
// (5 digits), 2 the postal code (7 digits), 3 to 5 the readings of prefecture, municipality and
// town, 6 the prefecture, 7 the municipality and 8 the town field. A town field that opens more
// "（" than it closes continues on the following lines, whose town fields are joined to it with no
// separator (the splits fall inside numbers, words and quotes).
//
// Text comes out in code page 932. UTF-8 is converted strictly: WAVE DASH U+301C and FULLWIDTH
// TILDE U+FF5E both become "～" (0x8160), MINUS SIGN U+2212 and FULLWIDTH HYPHEN-MINUS U+FF0D both
// "－" (0x817C); a character that code page 932 cannot hold is an error naming its line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "builder/BuildError.h"
#include "builder/BuildRows.h"

// Larger sources are refused rather than loaded: the national file is about 12 MB (18 MB in UTF-8).
constexpr std::size_t kMaxSourceBytes = 256u * 1024 * 1024;

// The whole text of SOURCE in code page 932, from a zip archive or a plain CSV file.
struct CSourceText {
    std::string m_strText;
    std::string m_strEntry;  // the archive member read, "" for a plain file
    bool m_bUtf8 = false;    // the source was UTF-8 and has been converted
    // The edition's date: the archive member's time, or a plain file's modification time, as
    // YYYY-MM-DD (UTC), and as days since 1970-01-01.
    std::string m_strEdition;
    long m_nEditionDay = 0;
};
CSourceText ReadSourceText(const std::string& path);

// UTF-8 to code page 932 with the variant mappings above; raises CBuildError naming the line of the
// first character that cannot be converted.
std::string ConvertUtf8Source(std::string_view utf8);

// Walks the records of a source text in code page 932 (columns as above).
class CKenAllReader {
public:
    explicit CKenAllReader(std::string_view text) : m_text(text) {}

    // The next record; false at the end of the text. Raises CBuildError for a malformed line, a
    // field that is not whole code page 932 characters, or a bracket that never closes.
    bool Next(CKenAllRecord& record);
    long LinesRead() const { return m_nLine; }
    std::size_t BytesRead() const { return m_pos; }

private:
    bool NextRow(CKenAllRecord& row);

    std::string_view m_text;
    std::vector<std::string> m_fields;  // the fields of the current line, reused
    std::size_t m_pos = 0;
    long m_nLine = 0;
};

// Which of Japan Post's two files a source text is, told by the columns of its first line: 13 for
// JIGYOSYO (the large offices and PO boxes); anything else is read as KEN_ALL (the area codes,
// 15 columns), whose reader names what is wrong with it.
enum class ESourceKind { kenAll, offices };
ESourceKind DetectSourceKind(std::string_view text);

// Reads JIGYOSYO (the large offices and PO boxes) line by line into COfficeRow values.
// Walks the lines of a JIGYOSYO text in code page 932.
class COfficeReader {
public:
    explicit COfficeReader(std::string_view text) : m_text(text) {}

    // The next office; false at the end of the text. Raises CBuildError for a line that has not
    // 13 columns, a code or kind that is not one, or a text that is not whole code page 932
    // characters.
    bool Next(COfficeRow& row);
    long LinesRead() const { return m_nLine; }

private:
    std::string_view m_text;
    std::vector<std::string> m_fields;
    std::size_t m_pos = 0;
    long m_nLine = 0;
};
