// tavesk mkdic …: the dictionary builder's own command line, under the name the user typed.
#include <string>
#include <vector>

#include "builder/MkdicCommand.h"
#include "commands/extra/ExtraCommands.h"

namespace {

int RunMkdic(int argc, char** argv) {
    std::string name = "tavesk mkdic";
    std::vector<char*> args(argv, argv + argc);
    args[0] = name.data();
    args.push_back(nullptr);
    return MkdicMain(argc, args.data());
}

}  // namespace

const CommandDefinition kMkdicCommand = {
    "mkdic", kMkdicSummary, "", {}, nullptr, RunMkdic,
};
