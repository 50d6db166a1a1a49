// commands/extra/: the commands that need the zip, barcode-picture or HTTP libraries (barcode,
// mkdic, serve, export, update), built into tavesk-extra only, so that tavesk starts without
// loading those libraries.
#pragma once

#include "commands/Commands.h"

extern const CommandDefinition kBarcodeCommand;
extern const CommandDefinition kServeCommand;
extern const CommandDefinition kMkdicCommand;
extern const CommandDefinition kExportCommand;
extern const CommandDefinition kUpdateCommand;

// Every command, the plain ones first: all that tavesk-extra runs.
extern const std::span<const CommandDefinition* const> kEveryCommand;
