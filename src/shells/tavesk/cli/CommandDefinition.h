// What the program runner knows of a command: its name, its help texts, its options and how to run
// it. The commands themselves are in commands/.
#pragma once

#include <vector>

#include "cli/CommandLine.h"

struct CommandDefinition {
    const char* pszName;
    const char* pszSummary;                 // one line for `tavesk --help`
    const char* pszUsage;                   // the text of `tavesk NAME --help`
    std::vector<OptionDefinition> options;  // its own; the global ones are added
    int (*run)(const CliContext& context, const ParsedArgs& args);
    // Instead of run, for a command with a command line of its own (mkdic): the arguments from the
    // command's name on, unparsed.
    int (*runWhole)(int argc, char** argv) = nullptr;
};

// A command that another program runs in this one's place, named for `tavesk --help`.
struct CExtraCommand {
    const char* pszName;
    const char* pszSummary;
};
