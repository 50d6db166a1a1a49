/*
 * Joins the plain commands and kExtraOnly into one vector at program start and publishes it as a
 * span.
 */
#include <vector>

#include "commands/extra/ExtraCommands.h"

namespace {

// The commands built into tavesk-extra only, in the order of kExtraCommands.
const CommandDefinition* const kExtraOnly[] = {&kBarcodeCommand, &kServeCommand, &kMkdicCommand,
                                               &kExportCommand, &kUpdateCommand};

std::vector<const CommandDefinition*> EveryCommand() {
    std::vector<const CommandDefinition*> every(kPlainCommands.begin(), kPlainCommands.end());
    every.insert(every.end(), std::begin(kExtraOnly), std::end(kExtraOnly));
    return every;
}

// Must stay above kEveryCommand, which only views this vector's storage: definitions in one file
// are initialized in order.
const std::vector<const CommandDefinition*> kEvery = EveryCommand();

}  // namespace

const std::span<const CommandDefinition* const> kEveryCommand = kEvery;
