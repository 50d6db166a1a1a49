/*
 * Reads CSV records from numbered lines and writes single fields back. CCsvReader::Next makes a
 * quote-free line into a record whose fields are split later; any other line goes through
 * CRecordParser, which may draw in further lines. If that fails, the first line becomes the
 * malformed record and the rest return to m_pushedBack, which has to be emptied before m_lines is
 * read again. TakeQuoteFreeLines and MakeQuoteFreeRecords do the same work in bulk while lines
 * hold no quote. The writing and guessing functions share no state with the reader.
 */
#include "io/Csv.h"

#include <cstring>

namespace {

// Where the parser stands between two bytes. quoteInQuoted follows a quote inside a quoted field:
// the next byte decides whether it began a doubled pair or, before a delimiter or the line's end,
// closed the field.
enum class ParseState { fieldStart, unquoted, quoted, quoteInQuoted };

// Parses one record's bytes piece by piece: the fields so far and where the parser stands.
class CRecordParser {
public:
    explicit CRecordParser(char delimiter) : m_delimiter(delimiter) {}
    // Consumes one line of the record. Returns false when it is malformed (error says why).
    bool Feed(std::string_view text) {
        for (char c : text) {
            if (!Step(c)) return false;
        }
        return true;
    }
    // The line ended: true when the record is complete; false when a quoted field goes on.
    bool EndLine(std::string_view lineEnd) {
        // Only an open quoted field goes on, and the line end joins it as data. In quoteInQuoted
        // the line's end proves that the last quote was the closing one.
        if (m_state == ParseState::quoted) {
            m_field.append(lineEnd);
            return false;
        }
        m_fields.push_back(std::move(m_field));
        return true;
    }
    bool InQuotes() const { return m_state == ParseState::quoted; }
    std::vector<std::string> TakeFields() { return std::move(m_fields); }
    const char* error = "";

private:
    // Trace of "a""b": the first quote opens the field, a is stored, the second quote leads to
    // quoteInQuoted, the third stores one quote and returns to quoted, b is stored, and the fourth
    // waits for a delimiter or the line's end.
    bool Step(char c) {
        switch (m_state) {
            case ParseState::fieldStart:
                if (c == '"') {
                    m_state = ParseState::quoted;
                    return true;
                }
                m_state = ParseState::unquoted;
                return Step(c);
            case ParseState::unquoted:
                if (c == m_delimiter) return EndField();
                if (c == '"') return Fail("a quote inside an unquoted field");
                m_field.push_back(c);
                return true;
            case ParseState::quoted:
                if (c == '"') {
                    m_state = ParseState::quoteInQuoted;
                } else {
                    m_field.push_back(c);
                }
                return true;
            case ParseState::quoteInQuoted:
                if (c == '"') {
                    m_field.push_back('"');
                    m_state = ParseState::quoted;
                    return true;
                }
                if (c == m_delimiter) return EndField();
                return Fail("text after a closing quote");
        }
        return true;
    }
    bool EndField() {
        m_fields.push_back(std::move(m_field));
        m_field.clear();
        m_state = ParseState::fieldStart;
        return true;
    }
    bool Fail(const char* why) {
        error = why;
        return false;
    }

    char m_delimiter;
    ParseState m_state = ParseState::fieldStart;
    std::string m_field;
    std::vector<std::string> m_fields;
};

// The fields of a line that holds no quote, into `fields` (reusing its strings' room).
void SplitAtDelimiters(std::string_view line, char delimiter, std::vector<std::string>& fields) {
    // The break skips ++n, so n ends as the last field's index, hence the resize to n + 1. In a,,b
    // the pieces begin at 0, 2 and 3, the middle one empty.
    std::size_t n = 0;
    for (std::size_t start = 0;; ++n) {
        const std::size_t comma = line.find(delimiter, start);
        const std::string_view field = line.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (n == fields.size()) fields.emplace_back();
        fields[n].assign(field);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    fields.resize(n + 1);
}

void MakeMalformed(const InputLine& line, const char* why, CsvRecord& record) {
    record.raw = line.text;
    record.end = line.end;
    record.fields.clear();
    record.bFieldsPending = false;
    record.nLine = line.nLine;
    record.error = why;
    record.bFragment = false;
}

}  // namespace

bool CCsvReader::NextLine(InputLine& line) {
    if (!m_pushedBack.empty()) {
        line = std::move(m_pushedBack.front());
        m_pushedBack.pop_front();
        return true;
    }
    return m_lines.Next(line);
}

void CCsvReader::ReadOverlongLine(InputLine& piece, CsvRecord& record) {
    record.raw = std::move(piece.text);
    record.end = piece.end;
    record.fields.clear();
    record.bFieldsPending = false;
    record.nLine = piece.nLine;
    record.bFragment = !piece.bComplete;
    record.error = record.bFragment ? "" : "a line longer than 1 MiB";
    // The last piece is itself marked complete and would pass for an ordinary line, so this flag
    // makes Next bring it here too. It alone carries the error, so one over-long line counts as
    // one malformed record.
    m_bInOverlong = !piece.bComplete;
}

bool CCsvReader::Next(CsvRecord& record) {
    InputLine& first = m_first;  // kept, so that its room serves the next line too
    if (!NextLine(first)) return false;
    if (m_bInOverlong || !first.bComplete) {
        ReadOverlongLine(first, record);
        return true;
    }
    if (std::memchr(first.text.data(), '"', first.text.size()) == nullptr) {
        // A line without quotes is one sound record: its fields are the pieces between commas,
        // as the parser below would find them.
        record.bFieldsPending = true;
        // The swap leaves the record's old buffer in m_first for the next line. record.fields may
        // still hold an earlier row, so it has to be read through RecordFields.
        record.raw.swap(first.text);
        record.end = first.end;
        record.nLine = first.nLine;
        record.error.clear();
        record.bFragment = false;
        return true;
    }
    CRecordParser parser(m_delimiter);
    std::vector<InputLine> taken;  // the lines after the first, in case the record is cut back
    const InputLine* line = &first;
    std::size_t bytes = first.text.size();
    for (;;) {
        const bool sound = parser.Feed(line->text);
        if (!sound) break;
        if (parser.EndLine(line->end)) {
            record.raw = first.text;
            record.end = first.end;
            record.nLine = first.nLine;
            for (const InputLine& more : taken) {
                record.raw += record.end;
                record.raw += more.text;
                record.end = more.end;
            }
            record.fields = parser.TakeFields();
            record.bFieldsPending = false;
            record.error.clear();
            record.bFragment = false;
            return true;
        }
        InputLine next;
        // Gives up at the end of input or at the line limit, the first line plus 999 taken ones,
        // which bounds the look-ahead after a stray quote.
        if (line->end.empty() || taken.size() + 1 >= kMaxRecordLines || !NextLine(next)) break;
        bytes += next.text.size();
        taken.push_back(std::move(next));
        // push_back may move the elements, so the pointer is taken anew. The line is stored before
        // the limits are tested, so that it is pushed back with the others.
        line = &taken.back();
        if (!line->bComplete || bytes > kMaxRecordBytes) break;
    }
    // Malformed: the first line alone, and the lines taken after it are read again.
    const bool openQuote = parser.InQuotes() || !taken.empty();
    // If lines were taken, the first one ended inside quotes, so this message fits it even when
    // the parser failed further on for another cause.
    MakeMalformed(first, openQuote ? "a quoted field that is not closed" : parser.error, record);
    // Backwards with push_front, which keeps the lines in file order.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
        m_pushedBack.push_front(std::move(*it));
    return true;
}

std::size_t CCsvReader::TakeQuoteFreeLines(std::string& block, std::size_t maxBytes,
                                           std::size_t maxLines, long& firstLine) {
    // Pushed-back lines and the rest of an over-long line come before whatever m_lines gives next,
    // so Next has to read them first.
    if (!m_pushedBack.empty() || m_bInOverlong) return 0;
    firstLine = m_lines.LastLine() + 1;
    return m_lines.TakeLines(block, maxBytes, maxLines, '"');
}

// Each line of block must end in "\n": otherwise nl would be npos and start would wrap round to 0.
// records is not shrunk, so entries past the block's lines are leftovers and the caller goes by
// the count from TakeQuoteFreeLines.
void MakeQuoteFreeRecords(std::string_view block, long firstLine, std::vector<CsvRecord>& records) {
    std::size_t n = 0;
    for (std::size_t start = 0; start < block.size(); ++n) {
        const std::size_t nl = block.find('\n', start);
        std::size_t textEnd = nl;
        if (n == records.size()) records.emplace_back();
        CsvRecord& record = records[n];
        record.end.assign(1, '\n');
        if (textEnd > start && block[textEnd - 1] == '\r') {
            --textEnd;
            record.end.insert(record.end.begin(), '\r');  // makes "\r\n"
        }
        record.raw.assign(block.substr(start, textEnd - start));
        record.nLine = firstLine + static_cast<long>(n);
        record.error.clear();
        record.bFragment = false;
        record.bFieldsPending = true;
        start = nl + 1;
    }
}

const std::vector<std::string>& RecordFields(CsvRecord& record, char delimiter) {
    if (record.bFieldsPending) {
        SplitAtDelimiters(record.raw, delimiter, record.fields);
        record.bFieldsPending = false;
    }
    return record.fields;
}

std::string CsvField(std::string_view field, char delimiter) {
    std::string out;
    AppendCsvField(field, delimiter, out);
    return out;
}

void AppendCsvField(std::string_view field, char delimiter, std::string& out) {
    // The '\0' only ends the list for find_first_of; it is not a special character itself.
    const char special[] = {delimiter, '"', '\r', '\n', '\0'};
    if (field.find_first_of(special) == std::string_view::npos) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

namespace {

// Calls onChar(c) for each byte of the first line of text that stands outside quotes; answers
// whether the line's end is in text.
template <typename OnChar>
bool ScanFirstLine(std::string_view text, OnChar onChar) {
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == '\n' || c == '\r') return true;
            onChar(c);
        }
    }
    return false;
}

}  // namespace

std::size_t CountFirstLineFields(std::string_view text, char delimiter, bool& bComplete) {
    // n delimiters part n + 1 fields: "a,b",c gives 2, since the quoted comma is not counted.
    // bComplete is also false when text stops before a line end.
    std::size_t fields = 1;
    bComplete = ScanFirstLine(text, [&](char c) { fields += c == delimiter ? 1 : 0; });
    return fields;
}

char GuessDelimiter(std::string_view text) {
    std::size_t tabs = 0;
    std::size_t commas = 0;
    ScanFirstLine(text, [&](char c) {
        tabs += c == '\t' ? 1 : 0;
        commas += c == ',' ? 1 : 0;
    });
    return tabs > commas ? '\t' : ',';
}
