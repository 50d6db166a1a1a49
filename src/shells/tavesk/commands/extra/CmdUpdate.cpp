// tavesk update: Japan Post's two files fetched, checked, built into a new edition folder and
// switched to atomically (update/Update.h); --rollback switches back.
#include <signal.h>

#include <cstdlib>

#include "cli/ExitStatus.h"
#include "commands/extra/ExtraCommands.h"
#include "update/EditionFolders.h"
#include "update/Update.h"

namespace {

// Upper bound of --keep, small enough that the cast to int below loses nothing.
constexpr long kMaxKeep = 1000;
// Upper bound of --timeout: 24 × 3600 seconds, one day.
constexpr long kMaxSeconds = 86400;

// Turns the parsed options into UpdateOptions and hands them to RunUpdate. An option that is not
// given leaves its field at the default that UpdateOptions sets, and wrong usage is thrown before
// RunUpdate starts.
int RunUpdateCommand(const CliContext&, const ParsedArgs& args) {
    if (!args.operands.empty()) throw CUsageError("update takes no operands");
    UpdateOptions options;
    // Only a missing --into takes the default folder; an --into given with an empty value is a
    // usage error.
    options.m_strInto = args.Value("into").value_or(kDefaultUpdateFolder);
    if (options.m_strInto.empty()) throw CUsageError("--into wants a folder");
    // A rollback needs nothing but the folder, so it leaves before the other options are read.
    if (args.Has("rollback")) return RunRollback(options.m_strInto);
    // The command line wins over the environment. A variable that is set but empty counts as
    // unset.
    if (args.Has("source")) {
        options.m_strSource = *args.Value("source");
    } else if (const char* source = std::getenv("TAVESK_UPDATE_SOURCE"); source && *source) {
        options.m_strSource = source;
    }
    if (args.Has("keep")) {
        options.m_nKeep =
            static_cast<int>(ParseNumberOption("keep", *args.Value("keep"), 1, kMaxKeep));
    }
    if (args.Has("retries")) {
        // Retries come on top of the first try: --retries 2 makes 3 attempts, --retries 0 makes 1.
        options.m_limits.nAttempts =
            1 + static_cast<int>(ParseNumberOption("retries", *args.Value("retries"), 0, 10));
    }
    if (args.Has("timeout")) {
        const long seconds = ParseNumberOption("timeout", *args.Value("timeout"), 1, kMaxSeconds);
        options.m_limits.totalTimeout = std::chrono::seconds(seconds);
        // The connect and stall limits may not exceed the total. With --timeout 5 a longer limit
        // comes down to 5 seconds, while a shorter one stays as it is.
        options.m_limits.connectTimeout =
            std::min(options.m_limits.connectTimeout, options.m_limits.totalTimeout);
        options.m_limits.stallTimeout =
            std::min(options.m_limits.stallTimeout, options.m_limits.totalTimeout);
    }
    if (args.Has("changes") && args.Has("no-changes")) {
        throw CUsageError("give --changes or --no-changes, not both");
    }
    // The path is empty both without --changes and with --no-changes; the flag below tells the two
    // apart.
    options.m_strChanges = args.Value("changes").value_or("");
    options.m_bNoChanges = args.Has("no-changes");
    options.m_bForce = args.Has("force");
    // A file-size limit makes a write fail with EFBIG instead of killing the program.
    signal(SIGXFSZ, SIG_IGN);
    return RunUpdate(options);
}

}  // namespace

// The bool beside each option tells whether a value follows it. RunUpdateCommand dereferences
// args.Value unchecked only for options marked true here, so the two must change together.
const CommandDefinition kUpdateCommand = {
    "update",
    kUpdateSummary,
    "usage: tavesk update [--source URL|DIR] [--into DIR] [--keep N] [--force]\n"
    "                     [--changes FILE | --no-changes] [--retries N] [--timeout S]\n"
    "       tavesk update --rollback [--into DIR]\n"
    "\n"
    "Fetches Japan Post's ken_all.zip and jigyosyo.zip (from its download pages over HTTPS, or\n"
    "from --source: a mirror's URL or a folder holding both; default $TAVESK_UPDATE_SOURCE),\n"
    "checks them, builds the dictionary with the municipality change list into DIR/EDITION/\n"
    "(--into, default /var/lib/tavesk) and switches DIR/current to it atomically, keeping the\n"
    "last --keep editions (3). It prints what changed (the counts of `tavesk diff`) and leaves\n"
    "the diff in DIR/EDITION/diff.tsv. A source unchanged since the last update (the server's\n"
    "ETag or Last-Modified, or the files' size and time) downloads nothing: \"already current\".\n"
    "An edition older than current, or one dropping more than 1% of current's codes, is\n"
    "refused unless --force. --retries: further tries of a failed download (2), --timeout: the\n"
    "most seconds one download may take (600). Any failure leaves current as it was (exit 1).\n"
    "--rollback points current back at the edition before it.\n",
    {{"source", true},
     {"into", true},
     {"keep", true},
     {"force", false},
     {"changes", true},
     {"no-changes", false},
     {"retries", true},
     {"timeout", true},
     {"rollback", false}},
    RunUpdateCommand,
};
