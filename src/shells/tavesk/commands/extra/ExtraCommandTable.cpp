#include "commands/extra/ExtraCommands.h"

namespace {

const CommandSpec* const kEvery[] = {
    &kAddressCommand, &kChoiceCommand,  &kResolveCommand, &kBatchCommand, &kHostCommand,
    &kInfoCommand,    &kBarcodeCommand, &kServeCommand,   &kMkdicCommand,
};

}  // namespace

const std::span<const CommandSpec* const> kEveryCommand = kEvery;
