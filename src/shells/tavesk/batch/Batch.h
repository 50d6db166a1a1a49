// Batch resolution of a CSV file: every row's address column resolved, the row written out with
// five columns appended: the fields of a resolution (szPostCode, szAddress1, szAddress2, szBarcode,
// match), named and ordered as every output writes them (host/Resolution.h), and when asked a
// sixth, the reading of the resolved address (szKana).
//
// Pipeline: worker threads, each with a control object of its own created and used on that
// thread. A regular file is cut into chunks by the workers themselves (RunFileBatch); a pipe is
// cut in turn (RunBatchPipeline), and its chunks written back in input order by turns. A fixed
// number of chunks is in flight at any time, so memory does not grow with the row count. The
// controls share the dictionary image.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "io/FileEncoding.h"
#include "io/HostText.h"
#include "resolve/MatchLevel.h"

struct BatchSettings {
    // The rows' text as the input's decoder hands it on (io/FileEncoding.h).
    TextEncoding encoding = TextEncoding::utf8;
    // What the output is written in; the rows are converted to it when it differs.
    FileEncoding output;
    char cDelimiter = ',';
    std::string dicPath;  // UTF-8
    unsigned nJobs = 1;
    // 0-based indexes of the address columns, joined in this order; at least one.
    std::vector<std::size_t> columns = {0};
    bool bKana = false;        // append the reading column
    bool bCandidates = false;  // append the candidates column (after the reading's)
    // The column holds postal codes: append their addresses (batch/CodeRows.h) in place of a
    // resolution; with bAllTowns one row for each address of the code, else its first.
    bool bCodes = false;
    bool bAllTowns = false;
    bool bProgress = false;
    std::uint64_t nInputBytes = 0;  // for the progress bar; 0 when unknown
};

// The match levels as szMatch names them (MatchLevelName), from "none" to "building".
constexpr std::size_t kMatchLevelCount = MATCH_LEVEL_COUNT;

struct BatchCounts {
    std::uint64_t rows = 0;
    std::uint64_t resolved = 0;
    std::uint64_t failed = 0;
    std::uint64_t malformed = 0;
    // Rows resolved or not, by how far they matched: the levels "none" .. "building".
    std::array<std::uint64_t, kMatchLevelCount> byLevel{};

    BatchCounts& operator+=(const BatchCounts& other);
};

// The name of the reading column in the header row.
inline constexpr const char* kKanaFieldName = "kana";
// The name of the candidates column.
inline constexpr const char* kCandidatesFieldName = "candidates";

class CLineReader;
class CCsvReader;
class COutputFile;

struct BatchOutcome {
    BatchCounts counts;
    bool bDictionaryFailed = false;  // a worker could not open the dictionary
    // A read of the dictionary failed during the run, which stopped at once; strDamage says where
    // and why (UTF-8).
    bool bDictionaryDamaged = false;
    std::string strDamage;
    bool bReadFailed = false;
    std::string strReadError;  // why, for a file read by position (RunFileBatch)
    bool bWriteFailed = false;
};

// A regular file, read by position: the workers cut it into chunks of their own, at line starts,
// and each decodes and resolves its chunk, so that no worker waits for a turn at reading. A chunk
// that a record before it runs into is read again from where that record ends, so the rows and
// their order are those of a reading from the start.
struct BatchFile {
    int fd = -1;
    FileEncoding encoding;         // as the file's start told it
    std::uint64_t nTextStart = 0;  // after the byte order mark
    std::uint64_t nDataStart = 0;  // where the first row begins (after the header)
    long nFirstLine = 1;           // the first row's line
    std::uint64_t nSize = 0;
    std::size_t nChunkBytes = std::size_t{128} << 10;  // the bytes a chunk is cut at
};

// A report on standard error about the row that begins on line nLine.
struct RowNote {
    long nLine = 0;
    std::string text;
};

// Runs the rows that csv still holds (a header already taken) and writes them to out. Stops at
// once, without writing more, when a write or a read of the dictionary fails.
BatchOutcome RunBatchPipeline(const BatchSettings& settings, CLineReader& lines, CCsvReader& csv,
                              COutputFile& out);
// Runs the rows of file, from file.nDataStart on, and writes them to out: by position when it is a
// file, each chunk where its turn puts it.
BatchOutcome RunFileBatch(const BatchSettings& settings, const BatchFile& file, COutputFile& out);
// Text of the rows (settings.encoding) in the output's encoding.
std::string ForOutput(const BatchSettings& settings, std::string text);
// Whether the rows' text is the output's encoding already.
bool SameEncoding(const BatchSettings& settings);
