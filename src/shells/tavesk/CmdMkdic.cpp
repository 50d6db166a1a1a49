// tavesk mkdic …: the dictionary builder's own command line.
#include "Commands.h"
#include "builder/MkdicCommand.h"

int RunMkdic(int argc, char** argv) { return MkdicMain(argc, argv); }
