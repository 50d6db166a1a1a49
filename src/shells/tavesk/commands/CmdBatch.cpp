// tavesk batch: resolves the address column of every row of a CSV file.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "batch/Batch.h"
#include "cli/ExitStatus.h"
#include "commands/CommandDictionary.h"
#include "commands/Commands.h"
#include "host/Resolution.h"
#include "io/Csv.h"
#include "io/OutputText.h"

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// An absent path and "-" both select the standard stream, whose deleter does nothing, so the
// stream stays open when the FilePtr goes. A named file is closed by fclose instead. A file that
// cannot be opened ends in CUsageError, so a caller never has to test the result for null.
FilePtr OpenFile(const std::optional<std::string>& path, const char* mode, std::FILE* standard) {
    if (!path || *path == "-") return FilePtr(standard, [](std::FILE*) { return 0; });
    FilePtr file(std::fopen(path->c_str(), mode), std::fclose);
    if (!file) throw CUsageError("cannot open " + *path + ": " + std::strerror(errno));
    return file;
}

// Answers 0 when there is no usable size: a pipe, a terminal or a failed fstat. An empty regular
// file gives 0 as well, so a caller cannot tell these apart.
std::uint64_t RegularFileSize(std::FILE* file) {
    struct stat st {};
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

// Decides whether --column is a number or a name. Only ASCII digits count, so "3" is a number
// while "+3", "3a" and the empty string are names.
bool IsAllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The standard library may answer 0 when it cannot tell the number of cores; one job is then the
// fallback, so there is at least one worker.
unsigned DefaultJobs() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores ? cores : 1;
}

// Reads the header row, finds the address column in it when it is named, and writes the header
// out with the names of the five result columns (and of the reading's, with kana).
std::size_t TakeHeader(CCsvReader& csv, const std::string& column, bool kana, std::FILE* out) {
    CsvRecord header;
    // Taking the header through the same reader that the pipeline gets later leaves that reader at
    // the first data row.
    if (!csv.Next(header)) throw CUsageError("the input is empty: there is no header row");
    // Column numbers start at 1 and indexes at 0, so "3" gives 2. RunBatch has already refused 0,
    // which would wrap round here.
    std::size_t index = IsAllDigits(column) ? std::stoul(column) - 1 : 0;
    if (!IsAllDigits(column)) {
        // Only a lookup by name depends on the header's fields, so a malformed header stops the
        // run just in that case.
        if (!header.error.empty()) {
            throw CUsageError("the header row is malformed (" + header.error + ")");
        }
        // The name has to match a whole field exactly. When two columns have the same name, the
        // first one is taken.
        std::size_t i = 0;
        const std::vector<std::string>& fields = RecordFields(header);
        while (i < fields.size() && fields[i] != column) ++i;
        if (i == fields.size()) throw CUsageError("no column " + column + " in the header");
        index = i;
    }
    // The new names go between the header's raw text and its line ending, so the original columns
    // keep their quoting and the file keeps its style of line end.
    std::string line = header.raw;
    for (const char* name : kResolutionFieldNames) line += std::string(",") + name;
    if (kana) line += std::string(",") + kKanaFieldName;
    line += header.end;
    std::fwrite(line.data(), 1, line.size(), out);
    return index;
}

void PrintSummary(const BatchCounts& counts, double seconds) {
    const double rate = seconds > 0 ? counts.rows / seconds : 0;
    char text[200];
    // Four counts of at most 20 digits and the fixed words take 126 characters, which leaves room
    // for the rate. A longer wording needs a larger buffer, or snprintf cuts the line short.
    std::snprintf(text, sizeof text,
                  "%llu rows, %llu resolved, %llu failed, %llu malformed, %.0f rows/s",
                  static_cast<unsigned long long>(counts.rows),
                  static_cast<unsigned long long>(counts.resolved),
                  static_cast<unsigned long long>(counts.failed),
                  static_cast<unsigned long long>(counts.malformed), rate);
    // Then the rows by how far they matched, deepest first: the end of the list needs a person.
    std::string line = text;
    line += "; match:";
    // The test runs before the decrement, so the body sees kMatchLevelCount - 1 down to 0 and the
    // unsigned index ends the loop without wrapping into it. Each level but the last one printed,
    // 0, is followed by a comma.
    for (std::size_t i = kMatchLevelCount; i-- > 0;) {
        line += ' ';
        line += MatchLevelName(static_cast<std::int32_t>(i));
        line += ' ';
        line += std::to_string(counts.byLevel[i]);
        if (i > 0) line += ',';
    }
    PrintError(line);
}

// The order of steps matters: options are checked first, then the input and the dictionary are
// opened, and only then the output. A wrong option or a missing dictionary therefore leaves an
// existing output file as it was.
int RunBatch(const CliContext& context, const ParsedArgs& args) {
    if (!args.operands.empty()) throw CUsageError("batch takes no operands (use --input)");
    const std::string column = args.Value("column").value_or("1");
    const bool byNumber = IsAllDigits(column);
    // The length is tested first, so std::stoul sees at most nine digits; 999999999 fits even a
    // 32-bit unsigned long. Zero is refused because 1 is subtracted later.
    if (byNumber && (column.size() > 9 || std::stoul(column) == 0)) {
        throw CUsageError("--column wants a column number from 1, not " + column);
    }
    // A name can only be looked up in a header row. Past this check, a run without --header is
    // sure to have a numeric column.
    if (!byNumber && !args.Has("header")) throw CUsageError("--column NAME needs --header");
    BatchSettings settings;
    settings.encoding = context.encoding;
    settings.bKana = args.Has("kana");
    settings.nJobs =
        args.Has("jobs")
            ? static_cast<unsigned>(ParseNumberOption("jobs", *args.Value("jobs"), 1, 256))
            : DefaultJobs();
    FilePtr in = OpenFile(args.Value("input"), "rb", stdin);

    const auto dicPath = CommandDictionaryPath(context);
    if (!dicPath) return kExitDictionary;
    {  // one opening up front, so that a missing dictionary is told once, not by every worker
        CConsoleUi ui(context.encoding);
        CControlHost probe(ui);
        if (const int status = OpenCommandDictionaryAt(probe, ui, context, *dicPath)) return status;
    }
    settings.dicPath = *dicPath;
    // Mode "wb" empties an existing file at once, so this must stay below the checks of the
    // dictionary.
    FilePtr out = OpenFile(args.Value("output"), "wb", stdout);
    settings.bProgress = !args.Has("no-progress") && isatty(STDERR_FILENO);
    settings.nInputBytes = RegularFileSize(in.get());

    // The clock starts after the trial opening of the dictionary, so the rate covers the header
    // and the pipeline but not that opening. A steady clock keeps changes of the system time out
    // of the result.
    const auto start = std::chrono::steady_clock::now();
    // csv reads through lines, and lines reads from in. The pipeline is given both readers, so all
    // three have to live until it returns.
    CLineReader lines(in.get());
    CCsvReader csv(lines);
    settings.nColumn = args.Has("header") ? TakeHeader(csv, column, settings.bKana, out.get())
                                          : std::stoul(column) - 1;
    const BatchOutcome outcome = RunBatchPipeline(settings, lines, csv, out.get());
    // A dictionary failure ends the run without a summary and takes precedence over read and write
    // failures. Those two are reported, and the summary of the rows counted still follows.
    if (outcome.bDictionaryFailed) return kExitDictionary;
    if (outcome.bReadFailed) PrintError("cannot read the input");
    if (outcome.bWriteFailed) PrintError("cannot write the output");
    PrintSummary(outcome.counts,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const bool allFound = outcome.counts.failed == 0 && outcome.counts.malformed == 0;
    return allFound && !outcome.bReadFailed && !outcome.bWriteFailed ? kExitDone : kExitNotFound;
}

}  // namespace

// The flag beside each option tells whether it takes a value. It has to agree with RunBatch, which
// reads input, output, column and jobs with Value and only asks Has for the rest.
const CommandDefinition kBatchCommand = {
    "batch",
    "resolve the address column of a CSV file, appending five result columns",
    "usage: tavesk [--dic PATH] [--encoding utf-8|cp932] batch [--input FILE] [--output FILE]\n"
    "                [--column NAME|NUMBER] [--header] [--kana] [--jobs N] [--no-progress]\n"
    "\n"
    "Reads CSV (RFC 4180; default standard input), resolves the address column of each row\n"
    "(--column: a number from 1, default 1, or with --header a name from the header row) and\n"
    "writes each row as it came with szPostCode, szAddress1, szAddress2, szBarcode and match\n"
    "(how far the address matched: none, prefecture, municipality, town, number, building)\n"
    "appended (default standard output), in input order. --kana appends a sixth column, kana:\n"
    "the reading of the address as far as it matched (prefecture, municipality, town) in\n"
    "full-width katakana, empty when the dictionary keeps no readings. --jobs N runs N worker\n"
    "threads, one control each (default: the number of cores). A malformed row is reported on\n"
    "standard error with its line number and written with the result columns empty. Progress is\n"
    "shown on standard error when it is a terminal; a summary line ends the run, with the rows\n"
    "counted by match level. Exit status 1 when a row was malformed or resolved to nothing.\n",
    {{"input", true},
     {"output", true},
     {"column", true},
     {"header", false},
     {"kana", false},
     {"jobs", true},
     {"no-progress", false}},
    RunBatch,
};
