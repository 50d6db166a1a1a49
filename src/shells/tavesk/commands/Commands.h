// The subcommands of tavesk. Each gets the global options and its own parsed arguments, prints its
// results on standard output and its errors on standard error, and answers an exit status.
#pragma once

#include <vector>

#include "cli/CommandLine.h"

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

// The commands that need the zip, barcode-picture or HTTP libraries. They are built into the
// tavesk-extra program only, which tavesk runs in its own place for them.
struct CExtraCommand {
    const char* pszName;
    const char* pszSummary;
};
inline constexpr const char* kBarcodeSummary =
    "draw the customer barcode of an address as SVG or PNG";
inline constexpr const char* kServeSummary =
    "HTTP service of the lookups and the address form page";
inline constexpr CExtraCommand kExtraCommands[] = {
    {"barcode", kBarcodeSummary},
    {"serve", kServeSummary},
    {"mkdic", "build a dictionary from the national postal-code file"},
};

// `tavesk mkdic …`: the dictionary builder, given the arguments from "mkdic" on.
int RunMkdic(int argc, char** argv);
