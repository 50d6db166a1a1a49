// commands/: the subcommands of tavesk, one file each. Each gets the global options and its own
// parsed arguments, prints its results on standard output and its errors on standard error, and
// answers an exit status. Those that need the zip, barcode-picture or HTTP libraries are in
// commands/extra/, built into tavesk-extra only.
#pragma once

#include <span>

#include "cli/CommandDefinition.h"

extern const CommandDefinition kAddressCommand;
extern const CommandDefinition kChoiceCommand;
extern const CommandDefinition kResolveCommand;
extern const CommandDefinition kBatchCommand;
extern const CommandDefinition kHostCommand;
extern const CommandDefinition kInfoCommand;
extern const CommandDefinition kDiffCommand;
extern const CommandDefinition kVersionCommand;

// The commands above, in the order `tavesk --help` lists them.
extern const std::span<const CommandDefinition* const> kPlainCommands;

// The commands of tavesk-extra (commands/extra/), which tavesk runs in its own place for them.
inline constexpr const char* kBarcodeSummary =
    "draw the customer barcode of an address as SVG or PNG";
inline constexpr const char* kServeSummary =
    "HTTP service of the lookups and the address form page";
inline constexpr const char* kMkdicSummary =
    "build a dictionary from the national postal-code file";
inline constexpr const char* kExportSummary =
    "write the autofill script and its data as static files for a site";
inline constexpr const char* kUpdateSummary =
    "fetch Japan Post's files and switch to their new edition";
inline constexpr CExtraCommand kExtraCommands[] = {
    {"barcode", kBarcodeSummary}, {"serve", kServeSummary},   {"mkdic", kMkdicSummary},
    {"export", kExportSummary},   {"update", kUpdateSummary},
};
