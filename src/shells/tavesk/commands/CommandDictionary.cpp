/*
 * Chains the choice of a dictionary path and its opening in a control, and turns a failure of
 * either step into kExitDictionary. The steps stay separate for a caller that needs the path
 * itself as well.
 */
#include "commands/CommandDictionary.h"

#include "cli/ExitStatus.h"
#include "dic/Dictionary.h"

std::optional<std::string> CommandDictionaryPath(const CliContext& context) {
    std::string whyNone;
    auto path = ChooseDictionary(context.dicOption, whyNone);
    if (!path) PrintError(whyNone);
    return path;
}

int OpenCommandDictionaryAt(CControlHost& host, const CConsoleUi& ui, const CliContext& context,
                            const std::string& path) {
    return OpenDictionaryAt(host, ui, path, context.encoding) ? kExitDone : kExitDictionary;
}

int OpenCommandDictionary(CControlHost& host, const CConsoleUi& ui, const CliContext& context) {
    const auto path = CommandDictionaryPath(context);
    return path ? OpenCommandDictionaryAt(host, ui, context, *path) : kExitDictionary;
}
