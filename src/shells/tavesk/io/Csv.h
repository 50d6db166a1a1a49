// CSV after RFC 4180: fields separated by ",", records by line ends; a field that holds ",", '"' or
// a line end is quoted, with '"' doubled inside. Any bytes may stand in a field, so UTF-8 and code
// page 932 text both pass (no trail byte of either is one of these characters).
//
// A malformed record (a '"' inside an unquoted field, text after a closing quote, a quoted field
// left open, a line of more than 1 MiB) never spans more than one line: when a record that runs
// over several lines turns out malformed, its first line alone is the malformed record and reading
// goes on with the next line. So one stray quote costs one row, not the rest of the file.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "io/LineReader.h"

struct CsvRecord {
    std::string raw;  // the record's bytes as read, line ends inside quoted fields included
    std::string end;  // its line end: "\n", "\r\n", or "" at the end of input
    std::vector<std::string> fields;  // empty when malformed; see RecordFields
    // A sound line without quotes whose fields are not split yet: RecordFields splits them where
    // they are needed, so that the thread reading the input only finds where records end.
    bool bFieldsPending = false;
    long nLine = 0;     // the line it begins on
    std::string error;  // why it is malformed; "" when it is sound
    // A leading piece of an over-long line: written out as it is, the record's last piece follows.
    bool bFragment = false;
};

class CCsvReader {
public:
    // Limits of one record: its lines and its bytes (quoted fields may hold line ends).
    static constexpr std::size_t kMaxRecordLines = 1000;
    static constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 20;

    // Fields are separated by delimiter (",", or a tab for tab-separated text).
    explicit CCsvReader(CLineReader& lines, char delimiter = ',')
        : m_lines(lines), m_delimiter(delimiter) {}

    // The next record; false at the end of input.
    bool Next(CsvRecord& record);
    // Appends the next lines that hold no quote, each with its "\n", to `block` (at most
    // `maxLines`, within `maxBytes`) and answers how many; `firstLine` is the first one's number.
    // Such lines are sound records each, which MakeQuoteFreeRecords makes from the block; Next
    // reads whatever follows. So the thread that reads only finds where lines end.
    std::size_t TakeQuoteFreeLines(std::string& block, std::size_t maxBytes, std::size_t maxLines,
                                   long& firstLine);

private:
    bool NextLine(InputLine& line);
    void ReadOverlongLine(InputLine& first, CsvRecord& record);

    CLineReader& m_lines;
    char m_delimiter;
    std::deque<InputLine> m_pushedBack;  // lines to read again after a malformed record
    InputLine m_first;                   // the first line of the record being read
    bool m_bInOverlong = false;
};

// The records of a block that TakeQuoteFreeLines filled, into records[0 .. lines), reusing their
// room.
void MakeQuoteFreeRecords(std::string_view block, long firstLine, std::vector<CsvRecord>& records);

// The record's fields (empty when it is malformed), split at the reader's delimiter.
const std::vector<std::string>& RecordFields(CsvRecord& record, char delimiter = ',');

// The field as it is written in a record: quoted when it holds the delimiter, '"', CR or LF.
std::string CsvField(std::string_view field, char delimiter = ',');
// The same, appended to out: what a batch writes five times a row.
void AppendCsvField(std::string_view field, char delimiter, std::string& out);

// The fields of the first line of text, quotes minded; bComplete is false when a quoted field
// runs past the line. And the delimiter that the line uses: a tab when it holds more tabs than
// commas outside quotes (a spreadsheet's "text" files), else ",".
std::size_t CountFirstLineFields(std::string_view text, char delimiter, bool& bComplete);
char GuessDelimiter(std::string_view text);
