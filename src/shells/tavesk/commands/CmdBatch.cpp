// tavesk batch: resolves the address column of every row of a CSV file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "batch/Batch.h"
#include "batch/CodeRows.h"
#include "batch/Columns.h"
#include "batch/LineScan.h"
#include "cli/ExitStatus.h"
#include "commands/CommandDictionary.h"
#include "commands/Commands.h"
#include "host/Resolution.h"
#include "io/Csv.h"
#include "io/FileEncoding.h"
#include "io/OutputFile.h"
#include "io/OutputText.h"

namespace {

// The input file, or standard input; closed at the end.
class CInput {
public:
    // With no path, or "-", m_fd and m_strName keep their defaults, so the object stands for
    // standard input. Otherwise the file is opened here, and a failure is thrown as CFileError
    // with the system's reason.
    explicit CInput(const std::optional<std::string>& path) {
        if (!path || *path == "-") return;
        m_strName = *path;
        m_fd = open(path->c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) throw CFileError("cannot open " + *path + ": " + std::strerror(errno));
        struct stat st {};
        // open() with O_RDONLY succeeds on a directory and only a later read would fail, so a
        // directory is refused here, before RunBatch opens any output.
        if (fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            // A constructor that throws gets no destructor call, so the descriptor has to be
            // closed by hand here.
            close(m_fd);
            throw CFileError("cannot read " + *path + ": " + std::strerror(EISDIR));
        }
    }
    // Standard input belongs to the process, so only a descriptor that the constructor opened is
    // closed.
    ~CInput() {
        if (m_fd != STDIN_FILENO) close(m_fd);
    }
    // A copy would hold the same descriptor, and the two destructors would close it twice.
    CInput(const CInput&) = delete;
    CInput& operator=(const CInput&) = delete;

    int Fd() const { return m_fd; }
    const std::string& Name() const { return m_strName; }
    // 0 means that there is no size to work with: a pipe, a terminal, a failed fstat or an empty
    // file. RunBatch then reads the rows in turn instead of cutting the input into chunks.
    // Standard input redirected from a file is a regular file and gives its size.
    std::uint64_t RegularFileSize() const {
        struct stat st {};
        if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
        return static_cast<std::uint64_t>(st.st_size);
    }

private:
    int m_fd = STDIN_FILENO;
    std::string m_strName = "standard input";
};

// hardware_concurrency() may answer 0 when the number of cores cannot be told; one worker is the
// least that can run.
unsigned DefaultJobs() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores ? cores : 1;
}

char ParseDelimiter(const std::string& name) {
    if (name == "," || name == "comma") return ',';
    // Three spellings give a tab: the character itself, the word, and a backslash followed by the
    // letter t, which is what arrives when a shell leaves \t as it is.
    if (name == "\t" || name == "tab" || name == "\\t") return '\t';
    if (name == ";" || name == "semicolon") return ';';
    if (name == "|") return '|';
    throw CUsageError("--delimiter is comma, tab, semicolon or |, not " + name);
}

// `option` serves only the error text, as --encoding and --output-encoding share this parser.
FileEncoding ParseEncodingOption(const std::string& option, const std::string& name) {
    const auto encoding = ParseFileEncodingName(name);
    if (!encoding) {
        throw CUsageError("unknown encoding " + name + " for --" + option +
                          " (utf-8, utf-8-bom, cp932, utf-16le, utf-16be)");
    }
    return *encoding;
}

// The result columns' names joined by the delimiter, each after one.
std::string ResultNames(const BatchSettings& settings) {
    const char delimiter = settings.cDelimiter;
    std::string names;
    // The code columns stand alone: RunBatch refuses --kana and --candidates together with
    // --codes, so nothing is lost by returning early.
    if (settings.bCodes) {
        // The inner += answers names itself, so each turn appends the delimiter and then the name.
        // With ";" and the names a and b the result is ";a;b", ready to go straight after the
        // header's last field.
        for (const char* name : kCodeFieldNames) (names += delimiter) += name;
        return names;
    }
    for (const char* name : kResolutionFieldNames) (names += delimiter) += name;
    if (settings.bKana) (names += delimiter) += kKanaFieldName;
    if (settings.bCandidates) (names += delimiter) += kCandidatesFieldName;
    return names;
}

// Reads the header row (when there is one) and finds the columns in it, or checks the columns
// against the first row; the header as it is written out, with the result columns' names, into
// headerLine. Before any row.
std::vector<std::size_t> TakeColumns(CLineReader& lines, CCsvReader& csv,
                                     const CColumnSpec& columns, bool header,
                                     const BatchSettings& settings, std::string& headerLine,
                                     bool& headerWhole) {
    // Without a header nothing can be cut short, so the flag stays true and a regular file can
    // still go to the workers in chunks.
    headerWhole = true;
    try {
        if (!header) {
            bool complete = false;
            // Peek leaves the line to be read, so the first row is checked here and still resolved
            // later as data.
            const std::size_t fields =
                CountFirstLineFields(lines.Peek(), settings.cDelimiter, complete);
            // When the first line was not seen to its end, its field count would be too low. The
            // largest size_t goes in its place, so that a partial count is not taken for the
            // limit. No names are passed, since a column given by name makes RunBatch turn the
            // header on.
            return columns.Resolve({}, complete ? fields : std::size_t(-1));
        }
        CsvRecord record;
        if (!csv.Next(record)) throw CUsageError("the input is empty: there is no header row");
        // A malformed data row is counted and the run goes on, but a malformed header ends it,
        // because the columns could not be found in it.
        if (!record.error.empty()) {
            throw CUsageError("the header row is malformed (" + record.error + ")");
        }
        std::vector<std::string> names;
        for (const std::string& field : RecordFields(record, settings.cDelimiter)) {
            // The names are compared as UTF-8, whatever the decoded text is in. This needs
            // settings.encoding and settings.cDelimiter, so RunBatch fills both before calling.
            names.push_back(HostTextToUtf8(field, settings.encoding));
        }
        const std::vector<std::size_t> indexes = columns.Resolve(names, names.size());
        // A header that came as a fragment leaves the reader inside the record. RunBatch then goes
        // on with the same reader rather than working out by line count where the data starts.
        headerWhole = !record.bFragment;
        // The row keeps its own quoting and line end, and the new names go between the two:
        // "id,addr" ended by CR LF becomes "id,addr", then the result names, then CR LF.
        headerLine = record.raw;
        headerLine += ResultNames(settings);
        headerLine += record.end;
        return indexes;
    } catch (const CColumnError& e) {
        // Columns that do not fit the input are a mistake in the command line, so they are
        // reported as a usage error.
        throw CUsageError(e.what());
    }
}

// The bytes a chunk of a file is cut at: TAVESK_BATCH_CHUNK_BYTES when set (tests set it small,
// so that cuts fall everywhere), else the default.
std::size_t ChunkBytes() {
    if (const char* value = std::getenv("TAVESK_BATCH_CHUNK_BYTES")) {
        char* end = nullptr;
        const unsigned long long n = std::strtoull(value, &end, 10);
        // The value counts only when it is a whole number above 0: "4096" is taken, while "",
        // "64k" and "0" quietly give the default. "64k" fails because `end` stops at the k.
        if (end != value && *end == '\0' && n > 0) return static_cast<std::size_t>(n);
    }
    return BatchFile{}.nChunkBytes;
}

// The input file after its header's `headerLines` lines, to be read by position.
BatchFile FileAfterHeader(const CInput& in, const FileEncoding& encoding, long headerLines) {
    BatchFile file;
    file.fd = in.Fd();
    file.encoding = encoding;
    file.nSize = in.RegularFileSize();
    // A file shorter than the byte order mark would otherwise start beyond its own end.
    file.nTextStart = std::min<std::uint64_t>(ByteOrderMark(encoding).size(), file.nSize);
    const CLineScan scan(file.fd, encoding.form, file.nTextStart, file.nSize);
    file.nDataStart = scan.Advance(file.nTextStart, static_cast<std::uint64_t>(headerLines));
    file.nFirstLine = headerLines + 1;
    file.nChunkBytes = ChunkBytes();
    return file;
}

void PrintSummary(const BatchCounts& counts, double seconds, bool codes) {
    // A run too short for the clock to measure gives a rate of 0 rather than a division by zero.
    const double rate = seconds > 0 ? counts.rows / seconds : 0;
    char text[200];
    std::snprintf(text, sizeof text, "%llu rows, %llu %s, %llu failed, %llu malformed, %.0f rows/s",
                  static_cast<unsigned long long>(counts.rows),
                  static_cast<unsigned long long>(counts.resolved), codes ? "found" : "resolved",
                  static_cast<unsigned long long>(counts.failed),
                  static_cast<unsigned long long>(counts.malformed), rate);
    std::string line = text;
    // Codes are looked up, not matched by degrees, so the list of match levels is left out for
    // them.
    if (codes) {
        PrintError(line);
        return;
    }
    // Then the rows by how far they matched, deepest first: the end of the list needs a person.
    line += "; match:";
    // i is unsigned, so it is tested before it is lowered: with three levels the body sees 2, 1, 0
    // and the loop ends without wrapping. Level 0 comes last and gets no comma.
    for (std::size_t i = kMatchLevelCount; i-- > 0;) {
        line += ' ';
        line += MatchLevelName(static_cast<std::int32_t>(i));
        line += ' ';
        line += std::to_string(counts.byLevel[i]);
        if (i > 0) line += ',';
    }
    PrintError(line);
}

// Options are checked first, so a wrong command line touches no file. Then come the input, the
// output, a trial opening of the dictionary, the header and the rows. The output is committed only
// at the end, and each failure before that returns without Commit.
int RunBatch(const CliContext& context, const ParsedArgs& args) {
    if (!args.operands.empty()) throw CUsageError("batch takes no operands (use --input)");
    // The lambda lets the specification be built in one expression while its CColumnError becomes
    // a usage error. Without --column the first column is taken.
    CColumnSpec columns = [&] {
        try {
            return CColumnSpec(args.Value("column").value_or("1"));
        } catch (const CColumnError& e) {
            throw CUsageError(e.what());
        }
    }();
    // A column name can be looked up only in a header row, so naming one turns the header on.
    const bool header = args.Has("header") || columns.NamesAny();
    BatchSettings settings;
    settings.bKana = args.Has("kana");
    settings.bCodes = args.Has("codes");
    settings.bAllTowns = args.Has("all-towns");
    if (settings.bAllTowns && !settings.bCodes) throw CUsageError("--all-towns goes with --codes");
    if (settings.bCodes && settings.bKana)
        throw CUsageError("--codes writes the readings already; --kana is for addresses");
    settings.bCandidates = args.Has("candidates");
    if (settings.bCodes && settings.bCandidates)
        throw CUsageError("--candidates is for addresses, not --codes");
    settings.nJobs =
        args.Has("jobs")
            ? static_cast<unsigned>(ParseNumberOption("jobs", *args.Value("jobs"), 1, 256))
            : DefaultJobs();
    // These options stay empty when not given, because their defaults come from the input itself,
    // which is not open yet.
    std::optional<FileEncoding> given;
    if (const auto name = args.Value("encoding")) given = ParseEncodingOption("encoding", *name);
    std::optional<FileEncoding> outputEncoding;
    if (const auto name = args.Value("output-encoding")) {
        outputEncoding = ParseEncodingOption("output-encoding", *name);
    }
    std::optional<char> delimiter;
    if (const auto name = args.Value("delimiter")) delimiter = ParseDelimiter(*name);

    // The input is opened before the output, which needs its descriptor to notice that both are
    // the same file.
    const CInput in(args.Value("input"));
    std::optional<COutputFile> out;
    try {
        out.emplace(args.Value("output"), in.Fd());
    } catch (const COutputIsInput& e) {
        // An output that is the input is a mistake in the command line; other failures to open the
        // output are file errors with their own exit status.
        throw CUsageError(std::string(e.what()) + ": give another --output");
    } catch (const COutputError& e) {
        PrintError(e.what());
        return kExitFile;
    }

    const auto dicPath = CommandDictionaryPath(context);
    if (!dicPath) return kExitDictionary;
    {  // one opening up front, so that a missing dictionary is told once, not by every worker
        CConsoleUi ui(context.encoding);
        CControlHost probe(ui);
        if (const int status = OpenCommandDictionaryAt(probe, ui, context, *dicPath)) return status;
    }
    // The settings carry the path as UTF-8, while *dicPath stays in the user's encoding for the
    // messages below.
    settings.dicPath = HostTextToUtf8(*dicPath, context.encoding);
    settings.bProgress = !args.Has("no-progress") && isatty(STDERR_FILENO);
    // 0 for a pipe, whose length is not known beforehand.
    settings.nInputBytes = in.RegularFileSize();

    // Started after the trial opening, so the rate in the summary leaves that out. A steady clock
    // does not jump when the system time is set.
    const auto start = std::chrono::steady_clock::now();
    CDecodedInput decoded;
    if (!decoded.Open(in.Fd(), given)) {
        PrintError("cannot read " + in.Name() + ": " + decoded.Error());
        return kExitFile;
    }
    // Two encodings are kept apart: that of the text after decoding, in which rows are split and
    // compared, and that of the file, which the output follows unless --output-encoding is given.
    settings.encoding = DecodedText(decoded.Encoding().form);
    settings.output = outputEncoding.value_or(decoded.Encoding());
    CLineReader lines(decoded);
    // The order matters: the delimiter is guessed from decoded text, the CSV reader needs the
    // delimiter, and TakeColumns needs both. Peek does not use up the line, so the header or first
    // row is still there to be read.
    settings.cDelimiter = delimiter.value_or(GuessDelimiter(lines.Peek()));
    CCsvReader csv(lines, settings.cDelimiter);
    std::string headerLine;
    bool headerWhole = true;
    settings.columns = TakeColumns(lines, csv, columns, header, settings, headerLine, headerWhole);
    // The byte order mark has to be the first thing in the output, so it is written with the
    // header, before any worker writes rows. Without a header headerLine is empty and only the
    // mark, if there is one, goes out.
    if (!out->Write(std::string(ByteOrderMark(settings.output)) +
                    ForOutput(settings, std::move(headerLine)))) {
        PrintError(out->Error());
        return kExitFile;
    }
    // A file is cut into chunks by its workers; a pipe is read in turn.
    const BatchOutcome outcome =
        in.RegularFileSize() > 0 && headerWhole
            ? RunFileBatch(settings, FileAfterHeader(in, decoded.Encoding(), lines.LastLine()),
                           *out)
            : RunBatchPipeline(settings, lines, csv, *out);
    if (outcome.bDictionaryFailed) return kExitDictionary;
    // Added to the failure messages below, to tell the user that an output file from before still
    // holds its old contents; empty when there is none.
    const std::string kept = out->KeepsEarlier() ? "; " + out->Name() + " was left as it was" : "";
    if (outcome.bDictionaryDamaged) {
        PrintError("the dictionary " + *dicPath + " cannot be read (" + outcome.strDamage +
                   "); the run stopped" + kept);
        return kExitDamaged;
    }
    if (outcome.bReadFailed) {
        // The outcome's own reason comes first; when it has none, the decoder's error tells why
        // reading stopped.
        const std::string why =
            outcome.strReadError.empty() ? decoded.Error() : outcome.strReadError;
        PrintError("cannot read " + in.Name() + ": " + why + kept);
        return kExitFile;
    }
    // Commit is tried only when no write failed, so an incomplete output never replaces an earlier
    // file. A failing Commit is reported in the same way.
    if (outcome.bWriteFailed || !out->Commit()) {
        PrintError(out->Error() + kept);
        return kExitFile;
    }
    PrintSummary(outcome.counts,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                 settings.bCodes);
    // One failed or malformed row is enough for exit status 1, although the output is complete and
    // already committed by then.
    const bool allFound = outcome.counts.failed == 0 && outcome.counts.malformed == 0;
    return allFound ? kExitDone : kExitNotFound;
}

}  // namespace

// In the option table true marks an option that takes a value and false a plain switch. The names
// have to agree with those that RunBatch asks for through Has and Value.
const CommandDefinition kBatchCommand = {
    "batch",
    "resolve the address column of a CSV file, appending five result columns",
    "usage: tavesk [--dic PATH] batch [--input FILE] [--output FILE] [--column COLUMNS]\n"
    "                [--header] [[--kana] [--candidates] | --codes [--all-towns]]\n"
    "                [--encoding ENC] [--delimiter D] [--output-encoding ENC] [--jobs N]\n"
    "                [--no-progress]\n"
    "\n"
    "Reads CSV (RFC 4180; default standard input), resolves the address column of each row and\n"
    "writes each row as it came with szPostCode, szAddress1, szAddress2, szBarcode and match\n"
    "(how far the address matched: none, prefecture, municipality, undecided, town, number,\n"
    "building) appended (default standard output), in input order.\n"
    "\n"
    "--column: a number from 1 (default 1), a letter as a spreadsheet shows it (C, AA), or a name\n"
    "from the header row (its letter case, width and spaces around it do not count; a name\n"
    "implies --header); several separated by \",\" are joined into one address in their order.\n"
    "--header: the first row names the columns; it is written out with the result columns'.\n"
    "--encoding: the file's encoding, told from its bytes when not given: utf-8, utf-8-bom,\n"
    "cp932 (Shift_JIS), utf-16le, utf-16be (UTF-16 needs its byte order mark). --delimiter:\n"
    "comma, tab, semicolon or |, told from the first line when not given. The results are\n"
    "written in the input's encoding, byte order mark and line ends, or in --output-encoding.\n"
    "--output FILE is written beside FILE and put in its place only when the run completes, so\n"
    "a run that fails or is interrupted leaves an earlier FILE as it was; an output that is the\n"
    "input is refused. --kana appends a sixth column, kana: the reading of the address as far\n"
    "as it matched in full-width katakana, empty when the dictionary keeps no readings.\n"
    "--candidates appends a column, candidates: at match undecided (the town is known, its code\n"
    "is not) the town's records that the address leaves possible, \"NNN-NNNN town（note）\"\n"
    "joined by \",\", else empty; szPostCode is still the answer. --jobs N\n"
    "runs N worker threads, one control each (default: the number of cores).\n"
    "\n"
    "--codes: the column holds postal codes (typed as people do); each row gets the code's\n"
    "address instead: postcode (NNN-NNNN), prefecture, municipality, town (for a large office\n"
    "or PO box with the rest of its address), kind (area, office, po-box), office (its name),\n"
    "prefecture_kana, municipality_kana, town_kana, and towns, how many addresses the code has\n"
    "(0: no such code). The first address of the code, or with --all-towns each one in a row\n"
    "of its own, the input row repeated.\n"
    "\n"
    "A malformed row is reported on standard error with its line number and written with the\n"
    "result columns empty. A read error of the dictionary stops the run at once (exit status 4).\n"
    "Progress is shown on standard error when it is a terminal; a summary line ends the run,\n"
    "with the rows counted by match level. Exit status 1 when a row was malformed or resolved\n"
    "to nothing.\n",
    {{"input", true},
     {"output", true},
     {"column", true},
     {"header", false},
     {"kana", false},
     {"codes", false},
     {"all-towns", false},
     {"candidates", false},
     {"encoding", true},
     {"delimiter", true},
     {"output-encoding", true},
     {"jobs", true},
     {"no-progress", false}},
    RunBatch,
};
