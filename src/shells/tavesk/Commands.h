// The subcommands of tavesk. Each gets the global options and its own parsed arguments, prints its
// results on standard output and its errors on standard error, and answers an exit status.
#pragma once

#include <vector>

#include "CommandLine.h"

struct CommandSpec {
    const char* pszName;
    const char* pszSummary;           // one line for `tavesk --help`
    const char* pszUsage;             // the text of `tavesk NAME --help`
    std::vector<OptionSpec> options;  // its own; the global ones are added
    int (*run)(const CliContext& context, const ParsedArgs& args);
};

extern const CommandSpec kAddressCommand;
extern const CommandSpec kChoiceCommand;
extern const CommandSpec kResolveCommand;
extern const CommandSpec kBarcodeCommand;
extern const CommandSpec kBatchCommand;
extern const CommandSpec kHostCommand;
extern const CommandSpec kInfoCommand;
extern const CommandSpec kServeCommand;

// `tavesk mkdic …`: the dictionary builder, given the arguments from "mkdic" on.
int RunMkdic(int argc, char** argv);
