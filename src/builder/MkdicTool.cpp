// tavesk_mkdic: builds a dictionary from Japan Post's postal-code file.
#include "builder/MkdicCommand.h"

int main(int argc, char** argv) { return MkdicMain(argc, argv); }
