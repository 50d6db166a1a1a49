// tavesk: the Linux host of the control. It creates control objects, reaches them only through the
// dispatch table, and converts text between the host's encoding and code page 932 on the way. The
// commands that need the zip, barcode-picture or HTTP libraries it hands over to tavesk-extra.
#include "cli/Program.h"
#include "commands/Commands.h"

int main(int argc, char** argv) { return RunProgram(argc, argv, {kPlainCommands, kExtraCommands}); }
