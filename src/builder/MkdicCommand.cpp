/*
 * Turns the command line into BuildOptions, runs the build once and reports the outcome. Arguments
 * are read in one pass and checked together afterwards, so options and sources may come in any
 * order; a usage error returns before BuildDictionary is called. Help and the summary go to
 * stdout, errors and the progress bar to stderr. The build drives the bar through a callback, and
 * the bar is wiped before the result is printed.
 */
#include "builder/MkdicCommand.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "builder/DictionaryBuilder.h"

namespace {

constexpr const char* kUsage =
    "usage: tavesk mkdic [-q] SOURCE [SOURCE2] [-c|--changes LIST | --no-changes] -o PREFIX\n"
    "\n"
    "Builds the dictionary PREFIX.idx and PREFIX.dat from Japan Post's postal-code files.\n"
    "SOURCE is the area file as it comes: ken_all.zip or KEN_ALL.CSV (Shift-JIS), or the UTF-8\n"
    "edition utf_ken_all.zip or its CSV. SOURCE2, if given, is the file of large-office and\n"
    "PO-box codes of the same month (jigyosyo.zip or JIGYOSYO.CSV); the two are told apart by\n"
    "their content, in either order. The files are replaced only when the build succeeds.\n"
    "\n"
    "  -o, --output PREFIX   where to write (a trailing .idx is dropped)\n"
    "  -c, --changes LIST    the municipality change list (CSV: prefecture, name before, name\n"
    "                        after, date) in place of the one built into mkdic; the index keeps\n"
    "                        the former names with their successors\n"
    "      --no-changes      no change list: the index keeps no former names\n"
    "  -q, --quiet           no progress bar and no summary\n"
    "  -h, --help            this text\n";

// A bar on stderr, redrawn when the whole percentage changes.
class CProgressBar {
public:
    // `done` must lie between 0 and 1, since the widths of both parts of the bar come from it. It
    // is rounded to the nearest percent: 0.374 gives 37, and 37 * 40 / 100 fills 14 of the 40
    // cells, leaving 26 blanks.
    void Show(double done) {
        const int percent = static_cast<int>(done * 100.0 + 0.5);
        if (percent == m_nShown) return;
        m_nShown = percent;
        constexpr int kWidth = 40;
        const int filled = percent * kWidth / 100;
        std::fprintf(stderr, "\rmkdic [%s%s] %3d%%", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, ' ').c_str(), percent);
        std::fflush(stderr);
    }
    void Clear() {
        // -1 means that no bar was drawn, so a quiet or redirected run gets no escape sequence.
        if (m_nShown >= 0) std::fputs("\r\x1b[K", stderr);
    }

private:
    int m_nShown = -1;
};

void PrintSummary(const BuildOptions& options, const BuildReport& report) {
    if (!report.m_strOfficeSource.empty()) {
        std::printf(
            "mkdic: area codes from %s (edition %s), offices from %s (edition %s): %ld "
            "offices, %ld of them PO boxes\n",
            report.m_strAreaSource.c_str(), report.m_strAreaEdition.c_str(),
            report.m_strOfficeSource.c_str(), report.m_strOfficeEdition.c_str(), report.m_nOffices,
            report.m_nPoBoxes);
    }
    std::printf(
        "mkdic: %ld lines read, %ld records (%ld merged from %ld lines), %ld written, "
        "%d municipalities in %d prefectures -> %s.idx (%llu bytes), %s.dat (%llu bytes)\n",
        report.m_nLines, report.m_nRecords, report.m_nMergedRecords, report.m_nMergedLines,
        report.m_nWritten, report.m_nMunicipalities, report.m_nPrefectures,
        options.m_strPrefix.c_str(), static_cast<unsigned long long>(report.m_nIndexBytes),
        options.m_strPrefix.c_str(), static_cast<unsigned long long>(report.m_nDataBytes));
    if (!options.m_strChanges.empty() || options.m_bBuiltInChanges) {
        std::printf(
            "mkdic: %ld changes read, %ld former names kept, %ld still in use, %ld without a "
            "successor in the file\n",
            report.m_nChangeRows, report.m_nFormerNames, report.m_nFormerInUse,
            report.m_nFormerUnknown);
    }
}

// Errors are one line each, worded like the other commands' ("tavesk: ...").
int Usage(const char* problem) {
    std::fprintf(stderr, "tavesk: %s; see `tavesk mkdic --help`\n", problem);
    return 2;
}

}  // namespace

int MkdicMain(int argc, char** argv) {
    BuildOptions options;
    bool quiet = false;
    bool noChanges = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "-q" || arg == "--quiet") {
            quiet = true;
        } else if (arg == "-o" || arg == "--output") {
            // The value is taken as it stands, even when it begins with "-": `-o -q` sets the
            // prefix "-q". If the option is repeated, the last value wins.
            if (++i >= argc) return Usage("-o needs a PREFIX");
            options.m_strPrefix = argv[i];
        } else if (arg == "-c" || arg == "--changes") {
            if (++i >= argc) return Usage("--changes needs a LIST");
            options.m_strChanges = argv[i];
        } else if (arg == "--no-changes") {
            noChanges = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this branch and counts as a source. The temporary string
            // lives until Usage has returned, so its c_str() stays valid while the message is
            // printed.
            return Usage(("unknown option " + std::string(arg)).c_str());
        } else if (options.m_strSource.empty()) {
            options.m_strSource = argv[i];
        } else if (options.m_strSecondSource.empty()) {
            options.m_strSecondSource = argv[i];
        } else {
            return Usage("give at most two SOURCEs");
        }
    }
    if (options.m_strSource.empty()) return Usage("no SOURCE given");
    if (noChanges && !options.m_strChanges.empty())
        return Usage("give --changes or --no-changes, not both");
    // Stays true when --changes names a list, so the build can receive both the list and this
    // flag.
    options.m_bBuiltInChanges = !noChanges;
    if (options.m_strPrefix.empty()) return Usage("no -o PREFIX given");
    constexpr std::string_view kIdx = ".idx";
    // "out/jp.idx" becomes "out/jp". The strict comparison leaves a prefix of just ".idx" alone,
    // which would otherwise become empty after the check above has passed.
    if (options.m_strPrefix.size() > kIdx.size() && options.m_strPrefix.ends_with(kIdx)) {
        options.m_strPrefix.resize(options.m_strPrefix.size() - kIdx.size());
    }

    CProgressBar bar;
    if (!quiet && ::isatty(STDERR_FILENO)) {
        // The callback refers to the local `bar`, so it must not be called after this function
        // returns. It stays unset when stderr is not a terminal, which keeps redraws out of
        // redirected output.
        options.m_fnProgress = [&bar](double done) { bar.Show(done); };
    }
    BuildReport report;
    const bool built = BuildDictionary(options, report);
    bar.Clear();
    if (!built) {
        // With one source, an error that does not mention its path gets the path in front. With
        // two, the text stands alone, because the first path could point at the wrong file.
        if (options.m_strSecondSource.empty() &&
            report.m_strError.find(options.m_strSource) == std::string::npos) {
            std::fprintf(stderr, "tavesk: %s: %s (nothing written)\n", options.m_strSource.c_str(),
                         report.m_strError.c_str());
        } else {
            std::fprintf(stderr, "tavesk: %s (nothing written)\n", report.m_strError.c_str());
        }
        return 1;
    }
    if (!quiet) PrintSummary(options, report);
    return 0;
}
