// cli/: the command line of tavesk and tavesk-extra: the global options, finding the command, its
// options and operands (CommandLine.h), the help text, the exit statuses (ExitStatus.h), and
// handing a command that lives in tavesk-extra over to that program.
#pragma once

#include <span>

#include "cli/CommandDefinition.h"

struct ProgramCommands {
    // The commands this program runs.
    std::span<const CommandDefinition* const> own;
    // The commands it hands over to tavesk-extra, which runs them in its place (execv).
    std::span<const CExtraCommand> handedOver;
};

// The whole program: reads argv, runs the command, reports usage errors and failures on standard
// error, and answers the exit status.
int RunProgram(int argc, char** argv, const ProgramCommands& commands);
