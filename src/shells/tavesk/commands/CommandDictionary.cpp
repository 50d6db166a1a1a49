/*
 * Takes a command from its global options to an open dictionary in two stages, choosing a path and
 * opening it in the host, and turns a failure of either into an exit status. Commands that need
 * the path itself run the stages separately. The editions are read from the host, so they are
 * printed after an open.
 */
#include "commands/CommandDictionary.h"

#include <cstdio>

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

void PrintEditions(CControlHost& host) {
    const std::vector<CSourceEdition> editions = host.Editions();
    // An empty list gets a line of its own, since the loop below would print nothing.
    if (editions.empty()) std::printf("edition: not recorded (built from KEN_ALL alone)\n");
    for (const CSourceEdition& source : editions) {
        std::printf("edition: %s %s (%s, %u %s)\n",
                    source.m_kind == CSourceEdition::areas ? "KEN_ALL" : "JIGYOSYO",
                    source.m_strDate.c_str(), source.m_strName.c_str(),
                    static_cast<unsigned>(source.m_dwRecords),
                    source.m_kind == CSourceEdition::areas ? "records" : "offices");
    }
}
