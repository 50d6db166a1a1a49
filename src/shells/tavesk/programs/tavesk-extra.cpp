// tavesk-extra: every command of tavesk, with those that need the zip, barcode-picture or HTTP
// libraries. tavesk runs it in its own place for those.
#include "cli/Program.h"
#include "commands/extra/ExtraCommands.h"

int main(int argc, char** argv) { return RunProgram(argc, argv, {kEveryCommand, {}}); }
