// The program runner shared by tavesk and tavesk-extra: each program gives it its own commands and
// those it hands over, so one runner serves both.
#include "cli/Program.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "cli/ExitStatus.h"
#include "io/OutputText.h"

namespace {

// Beside this program (the build tree), else in libexec/tavesk beside its bin folder (an install,
// wherever it was moved), else where the install put it.
std::string ExtraProgramPath() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        // readlink writes no terminating null, so the string is built from the returned length.
        const std::string path(self, static_cast<std::size_t>(n));
        // The slash is kept: "/opt/bin/tavesk" gives "/opt/bin/", to which the candidates are
        // appended directly. If the link cannot be read, the installed path below is used.
        const std::string folder = path.substr(0, path.rfind('/') + 1);
        for (const std::string& candidate :
             {folder + "tavesk-extra", folder + "../libexec/tavesk/tavesk-extra"}) {
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    return TAVESK_INSTALLED_EXTRA;
}

// Runs the command in tavesk-extra, which answers in this process's place.
int RunExtraCommand(char** argv) {
    const std::string path = ExtraProgramPath();
    // execv discards this process's memory, and with it any output still held in stdio buffers, so
    // they are flushed first.
    std::fflush(nullptr);
    // Returns only on failure; on success the lines below are not reached and the exit status is
    // the other program's. argv must end with a null pointer.
    execv(path.c_str(), argv);
    PrintError("cannot run " + path + ": " + std::strerror(errno));
    return kExitUsage;
}

constexpr const char* kUsageHead =
    "usage: tavesk [--dic PATH] [--encoding utf-8|cp932] COMMAND [ARGS...]\n"
    "\n"
    "Japanese postal codes and addresses.\n"
    "\n"
    "  --dic PATH       the dictionary index (default: $TAVESK_DIC, else the built or installed\n"
    "                   PostCode.idx)\n"
    "  --encoding ENC   of arguments, standard input and output: utf-8 (default) or cp932\n"
    "\n"
    "commands:\n";

constexpr const char* kUsageTail =
    "  mkdic     build a dictionary from the national postal-code file\n"
    "\n"
    "`tavesk help COMMAND` or `tavesk COMMAND --help` tells more; `tavesk --version` the version\n"
    "and the default dictionary's edition.\n"
    "\n"
    "exit status: 0 done, 1 some item found nothing, 2 usage error, 3 the dictionary could not\n"
    "be opened, 4 a read of the dictionary failed during batch, 5 an input or output file could\n"
    "not be read or written, 128+N ended by signal N.\n";

void PrintUsage(const ProgramCommands& commands) {
    std::fputs(kUsageHead, stdout);
    const auto printLine = [](const char* name, const char* summary) {
        if (std::strcmp(name, "mkdic") == 0) return;  // in the tail
        std::printf("  %-9s %s\n", name, summary);
    };
    for (const CommandDefinition* command : commands.own)
        printLine(command->pszName, command->pszSummary);
    for (const CExtraCommand& command : commands.handedOver) {
        printLine(command.pszName, command.pszSummary);
    }
    std::fputs(kUsageTail, stdout);
}

// Index of the subcommand in argv: the first argument that is neither a global option nor its
// value.
int SubcommandIndex(int argc, char** argv) {
    // For "tavesk --dic x.idx batch" this steps from 1 to 3. The form "--dic=x.idx" is one
    // argument and moves on by one. The result can exceed argc when a trailing "--dic" lacks its
    // value, so callers compare it with argc before indexing.
    int i = 1;
    while (i < argc && argv[i][0] == '-' && std::strcmp(argv[i], "-") != 0) {
        if (std::strcmp(argv[i], "--") == 0) return i + 1;
        const bool takesValue =
            std::strcmp(argv[i], "--dic") == 0 || std::strcmp(argv[i], "--encoding") == 0;
        i += takesValue ? 2 : 1;
    }
    return i;
}

const CommandDefinition* FindCommand(const ProgramCommands& commands, const char* name) {
    for (const CommandDefinition* command : commands.own) {
        if (std::strcmp(name, command->pszName) == 0) return command;
    }
    return nullptr;
}

bool OwnsOption(const CommandDefinition& command, const char* name) {
    for (const OptionDefinition& option : command.options) {
        if (std::strcmp(option.pszName, name) == 0) return true;
    }
    return false;
}

// tavesk help [COMMAND]: the program's usage, or the command's as `COMMAND --help` prints it.
int RunHelp(int argc, char** argv, const ProgramCommands& commands, char* program) {
    // argv starts after the word "help" here, so argc counts only what follows it.
    if (argc > 1) throw CUsageError("help takes at most one command");
    if (argc == 0 || std::strcmp(argv[0], "help") == 0) {
        PrintUsage(commands);
        return kExitDone;
    }
    if (const CommandDefinition* command = FindCommand(commands, argv[0])) {
        if (command->runWhole) {
            // A command that parses its own line has no usage text to print from here, so it is
            // given a command line of its own, with its name first and the closing null that argv
            // has.
            char help[] = "--help";
            char* whole[] = {argv[0], help, nullptr};
            return command->runWhole(2, whole);
        }
        std::fputs(command->pszUsage, stdout);
        return kExitDone;
    }
    for (const CExtraCommand& command : commands.handedOver) {
        if (std::strcmp(argv[0], command.pszName) != 0) continue;
        char help[] = "--help";
        // The other program expects a full command line, so the program name takes the first
        // place, ahead of the command.
        char* handed[] = {program, argv[0], help, nullptr};
        return RunExtraCommand(handed);
    }
    throw CUsageError("unknown command " + std::string(argv[0]));
}

int RunCommand(int argc, char** argv, const ProgramCommands& commands) {
    const int at = SubcommandIndex(argc, argv);
    if (at < argc) {
        // Handed-over commands are recognized before anything is parsed. The whole argv goes
        // along, global options included, and checking them is left to the program that takes
        // over.
        for (const CExtraCommand& command : commands.handedOver) {
            if (std::strcmp(argv[at], command.pszName) == 0) return RunExtraCommand(argv);
        }
    }
    CliContext context;
    // Parses only what stands before the command. The bound by argc matters for a trailing
    // "--dic": the index is then argc + 1, and ParseArgs gets to report the missing value without
    // reading beyond the arguments.
    ParsedArgs leading =
        ParseArgs(std::span<char* const>(argv + 1, std::min(at, argc) - 1), kGlobalOptions);
    const CommandDefinition* command = at < argc ? FindCommand(commands, argv[at]) : nullptr;
    // A command with an --encoding of its own (batch: the file's) takes the global one as its.
    const bool ownEncoding = command && OwnsOption(*command, "encoding");
    std::optional<std::string> leadingEncoding;
    // Held back from ApplyGlobalOptions, which would set the context's encoding from it and refuse
    // any name that ParseEncodingName does not know.
    if (ownEncoding && leading.Has("encoding")) {
        leadingEncoding = leading.Value("encoding");
        leading.options.erase("encoding");
    }
    ApplyGlobalOptions(leading, context);
    // Replaces whatever command was named, so "tavesk --version batch" shows the version. It runs
    // further down with empty arguments, as the ones after the command are not its own.
    if (leading.Has("version")) command = FindCommand(commands, "version");
    // "help" is tried only once no command has been found, and before the check for a missing
    // command, so that it can do without an entry in the table.
    if (!command && at < argc && std::strcmp(argv[at], "help") == 0)
        return RunHelp(argc - at - 1, argv + at + 1, commands, argv[0]);
    if (!command && at >= argc) {
        if (leading.Has("help")) {
            PrintUsage(commands);
            return kExitDone;
        }
        throw CUsageError("no command given");
    }
    if (!command) throw CUsageError("unknown command " + std::string(argv[at]));
    if (leading.Has("version")) return command->run(context, ParsedArgs{});
    // Must come before the parsing below, which would reject options that only the command itself
    // knows. The command sees its own name as argv[0].
    if (command->runWhole) return command->runWhole(argc - at, argv + at);
    const std::vector<OptionDefinition> specs = WithGlobalOptions(command->options);
    ParsedArgs args = ParseArgs(std::span<char* const>(argv + at + 1, argc - at - 1), specs);
    // Help is answered before the options after the command are applied, so a bad --encoding there
    // does not stand in its way.
    if (args.Has("help") || leading.Has("help")) {
        std::fputs(command->pszUsage, stdout);
        return kExitDone;
    }
    // The command's own encoding is taken out while the global options are applied and put back
    // afterwards, leaving the context's encoding as it was. The value after the command wins:
    // "--encoding cp932 batch --encoding utf-8" gives utf-8, and cp932 counts only when the second
    // is absent. A value from before the command is put into options alone, so the command finds
    // it through Value, not Values.
    std::optional<std::string> ownEncodingValue = args.Value("encoding");
    if (ownEncoding) args.options.erase("encoding");
    ApplyGlobalOptions(args, context);
    if (ownEncoding) {
        if (!ownEncodingValue) ownEncodingValue = leadingEncoding;
        if (ownEncodingValue) args.options["encoding"] = *ownEncodingValue;
    }
    return command->run(context, args);
}

}  // namespace

// Turns exceptions into exit statuses. The two specific classes derive from std::runtime_error, so
// their handlers must stay ahead of the one for std::exception, which would otherwise catch them
// and answer kExitNotFound. The statuses for dictionary trouble are not produced here; a command
// has to return them itself.
int RunProgram(int argc, char** argv, const ProgramCommands& commands) {
    try {
        return RunCommand(argc, argv, commands);
    } catch (const CUsageError& e) {
        // One line, as every error: what is wrong, and where the help is.
        PrintError(std::string(e.what()) + "; see `tavesk --help`");
        return kExitUsage;
    } catch (const CFileError& e) {
        PrintError(e.what());
        return kExitFile;
    } catch (const std::exception& e) {
        PrintError(e.what());
        return kExitNotFound;
    }
}
