// tavesk diff OLD.idx NEW.idx: the codes added, removed or whose addresses changed, as TSV.
#include <cstdio>

#include "cli/ExitStatus.h"
#include "commands/CommandDictionary.h"
#include "commands/Commands.h"
#include "commands/DiffText.h"
#include "io/OutputText.h"
#include "lookup/DictionaryDiff.h"

namespace {

// Each dictionary gets a control of its own, so both are open at once and their code lists can be
// compared in one pass. The two paths come from the operands, not from --dic.
int RunDiff(const CliContext& context, const ParsedArgs& args) {
    if (args.operands.size() != 2) throw CUsageError("diff wants OLD.idx and NEW.idx");
    CConsoleUi ui(context.encoding);
    CControlHost before(ui), after(ui);
    // The old dictionary is opened first; if it fails, its status is answered and the new one is
    // not tried.
    if (const int status = OpenCommandDictionaryAt(before, ui, context, args.operands[0]))
        return status;
    if (const int status = OpenCommandDictionaryAt(after, ui, context, args.operands[1]))
        return status;
    const std::vector<CCodeChange> changes =
        DiffCodeAddresses(before.CodeAddresses(), after.CodeAddresses());
    const std::string text = CodeChangesText(changes, context.encoding);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // As with the diff tool, a difference is told by the exit status: no changes give kExitDone,
    // and one or more give kExitNotFound.
    return changes.empty() ? kExitDone : kExitNotFound;
}

}  // namespace

// The empty braces mean that diff has no options of its own.
const CommandDefinition kDiffCommand = {
    "diff",
    "the codes added, removed or changed between two dictionaries, as TSV",
    "usage: tavesk [--encoding utf-8|cp932] diff OLD.idx NEW.idx\n"
    "\n"
    "Compares two dictionaries code by code and prints, as tab-separated lines under a heading,\n"
    "every code added, removed, or whose addresses changed (change, code, old addresses, new\n"
    "addresses; the addresses of one code joined by \" / \"), so that stored addresses can be\n"
    "checked again after the monthly update. Exit status 0 when nothing changed, 1 when\n"
    "something did.\n",
    {},
    RunDiff,
};
