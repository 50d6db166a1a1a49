// `mkdic SOURCE -o PREFIX`: the command-line face of BuildDictionary, shared by the tavesk program
// (`tavesk mkdic ...`) and the stand-alone tavesk_mkdic that makes the default dictionary.
#pragma once

// argv[0] is the command's own name. Exit status: 0 built, 1 the build failed (nothing written),
// 2 wrong usage.
int MkdicMain(int argc, char** argv);
