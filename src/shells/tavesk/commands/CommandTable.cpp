#include "commands/Commands.h"

namespace {

const CommandSpec* const kPlain[] = {
    &kAddressCommand, &kChoiceCommand, &kResolveCommand, &kBatchCommand,
    &kHostCommand,    &kInfoCommand,   &kDiffCommand,
};

}  // namespace

const std::span<const CommandSpec* const> kPlainCommands = kPlain;
