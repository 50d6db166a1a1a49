// Which dictionary the subcommands open, and opening it through Initialize.
#pragma once

#include <optional>
#include <string>

#include "cli/CommandLine.h"
#include "host/ConsoleUi.h"
#include "host/ControlHost.h"

// The dictionary path (host text): --dic, else TAVESK_DIC, else the build tree's PostCode.idx, else
// the installed one, the two defaults only when the file is there. Nullopt with the reason in
// whyNone when there is none.
std::optional<std::string> ChooseDictionary(const CliContext& context, std::string& whyNone);

// Chooses the dictionary and opens it in host; on failure prints one line saying why.
// kExitDone or kExitDictionary.
int OpenDictionary(CControlHost& host, const CConsoleUi& ui, const CliContext& context);
// The same for a path already chosen.
int OpenDictionaryAt(CControlHost& host, const CConsoleUi& ui, const CliContext& context,
                     const std::string& path);
