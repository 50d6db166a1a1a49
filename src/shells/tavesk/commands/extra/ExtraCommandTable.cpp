/*
 * Publishes the command list of tavesk-extra as a span over a constant array of pointers.
 */
#include "commands/extra/ExtraCommands.h"

namespace {

const CommandDefinition* const kEvery[] = {
    &kAddressCommand, &kChoiceCommand,  &kResolveCommand, &kBatchCommand, &kHostCommand,
    &kInfoCommand,    &kBarcodeCommand, &kServeCommand,   &kMkdicCommand,
};

}  // namespace

const std::span<const CommandDefinition* const> kEveryCommand = kEvery;
