// The dictionary of a command: chosen and opened as dic/ does it, from the global options, with
// the failure told as the exit status kExitDictionary.
#pragma once

#include <optional>
#include <string>

#include "cli/CommandLine.h"
#include "host/ConsoleUi.h"
#include "host/ControlHost.h"

// The path the command opens (host text), or nullopt after saying why there is none.
std::optional<std::string> CommandDictionaryPath(const CliContext& context);
// Opens path in host: kExitDone, or kExitDictionary after saying why not.
int OpenCommandDictionaryAt(CControlHost& host, const CConsoleUi& ui, const CliContext& context,
                            const std::string& path);
// Both: the dictionary that the options choose, opened in host.
int OpenCommandDictionary(CControlHost& host, const CConsoleUi& ui, const CliContext& context);
// Prints the editions of Japan Post's files that the open dictionary was built from, one
// "edition:" line each.
void PrintEditions(CControlHost& host);
