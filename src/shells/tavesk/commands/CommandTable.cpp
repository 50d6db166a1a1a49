/*
 * Gathers the plain command definitions into one array and exposes it as a read-only span.
 */
#include "commands/Commands.h"

namespace {

const CommandDefinition* const kPlain[] = {
    &kAddressCommand, &kChoiceCommand, &kResolveCommand, &kBatchCommand,
    &kHostCommand,    &kInfoCommand,   &kDiffCommand,    &kVersionCommand,
};

}  // namespace

const std::span<const CommandDefinition* const> kPlainCommands = kPlain;
