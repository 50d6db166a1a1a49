// Batch resolution of a CSV file: every row's address column resolved, the row written out with
// five columns appended: the fields of a resolution (szPostCode, szAddress1, szAddress2, szBarcode,
// match), named and ordered as every output writes them (host/Resolution.h), and when asked a
// sixth, the reading of the resolved address (szKana).
//
// Pipeline: worker threads, each with a control object of its own created and used on that
// thread, take turns at cutting the input into chunks of rows, resolve the chunks they cut, and
// take turns at writing the chunks back in input order. A fixed number of chunks is in flight at
// any time, so memory does not grow with the row count. The controls share the dictionary image.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "io/HostText.h"
#include "resolve/MatchLevel.h"

struct BatchSettings {
    TextEncoding encoding = TextEncoding::utf8;
    std::string dicPath;  // host text
    unsigned nJobs = 1;
    std::size_t nColumn = 0;  // 0-based index of the address column
    bool bKana = false;       // append the reading column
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

class CLineReader;
class CCsvReader;

struct BatchOutcome {
    BatchCounts counts;
    bool bDictionaryFailed = false;  // a worker could not open the dictionary
    bool bReadFailed = false;
    bool bWriteFailed = false;
};

// Runs the rows that csv still holds (a header already taken) and writes them to out.
BatchOutcome RunBatchPipeline(const BatchSettings& settings, CLineReader& lines, CCsvReader& csv,
                              std::FILE* out);
