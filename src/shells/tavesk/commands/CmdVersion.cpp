// tavesk version (also tavesk --version): the program's version and the edition of the dictionary
// that the commands open.
#include <cstdio>

#include "cli/ExitStatus.h"
#include "commands/CommandDictionary.h"
#include "commands/Commands.h"
#include "dic/Dictionary.h"

namespace {

int RunVersion(const CliContext& context, const ParsedArgs& args) {
    if (!args.operands.empty()) throw CUsageError("version takes no operands");
    // Printed before the dictionary is looked for, so the version is shown even when none is found
    // or it does not open.
    std::printf("tavesk %s\n", TAVESK_VERSION);
    std::string whyNone;
    const auto path = ChooseDictionary(context.dicOption, whyNone);
    // Having no dictionary is an answer here and not an error: the reason goes to standard output
    // and the status is kExitDone. That is why the path is not taken from CommandDictionaryPath,
    // which reports to standard error. A chosen path that fails to open still ends with its
    // status.
    if (!path) {
        std::printf("dictionary: none (%s)\n", whyNone.c_str());
        return kExitDone;
    }
    CConsoleUi ui(context.encoding);
    CControlHost host(ui);
    if (const int status = OpenCommandDictionaryAt(host, ui, context, *path)) return status;
    std::printf("dictionary: %s\n", path->c_str());
    PrintEditions(host);
    return kExitDone;
}

}  // namespace

const CommandDefinition kVersionCommand = {
    "version",
    "the program's version and the default dictionary's edition",
    "usage: tavesk [--dic PATH] version   (or tavesk --version)\n"
    "\n"
    "Prints the version of tavesk, the dictionary that the commands open and the editions of\n"
    "Japan Post's files it was built from.\n",
    {},
    RunVersion,
};
