// tavesk info: which dictionary opens, and how many prefectures and municipalities it holds.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "cli/ExitStatus.h"
#include "commands/CommandDictionary.h"
#include "commands/Commands.h"
#include "platform/MbString.h"

namespace {

// The number of names in a comma-separated list ("" holds none).
int CountNames(const std::string& list) {
    // The count below starts at 1 for the name before the first comma, so the empty list has to be
    // answered separately. "a,b,c" has two commas and gives 3.
    if (list.empty()) return 0;
    int count = 1;
    for (std::size_t at = MbFind(list, ','); at != std::string::npos;
         at = MbFind(list, ',', at + 1)) {
        ++count;
    }
    return count;
}

// True when the build's record beside the dictionary (PostCode.source.txt beside PostCode.idx)
// says that it was made from the hand-written sample rather than the national file.
bool IsBuiltFromTheSample(const std::string& path) {
    std::filesystem::path stamp(path);
    stamp.replace_extension(".source.txt");
    std::ifstream in(stamp);
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("kind: the hand-written sample")) return true;
    }
    return false;
}

int RunInfo(const CliContext& context, const ParsedArgs& args) {
    if (!args.operands.empty()) throw CUsageError("info takes no operands");
    const auto path = CommandDictionaryPath(context);
    if (!path) return kExitDictionary;
    CConsoleUi ui(context.encoding);
    CControlHost host(ui);
    if (const int status = OpenCommandDictionaryAt(host, ui, context, *path)) return status;
    // The prefectures are the built-in list; the dictionary answers for each one it holds.
    const std::string prefectures = host.Call("AddressChoice", "").value.str;
    int held = 0;
    int municipalities = 0;
    std::size_t start = 0;
    while (start <= prefectures.size()) {
        std::size_t comma = MbFind(prefectures, ',', start);
        if (comma == std::string::npos) comma = prefectures.size();
        const InvokeResult r = host.Call("AddressChoice", prefectures.substr(start, comma - start));
        const int count = CountNames(r.value.str);
        held += count > 0 ? 1 : 0;
        municipalities += count;
        start = comma + 1;
    }
    std::printf("dictionary: %s\nprefectures: %d\nmunicipalities: %d\n", path->c_str(), held,
                municipalities);
    if (IsBuiltFromTheSample(*path)) {
        std::printf(
            "note: this is the hand-written sample of %d municipalities, not Japan Post's "
            "national\n"
            "      file: most codes and addresses are not in it. For the national dictionary put\n"
            "      ken_all.zip (and jigyosyo.zip) from Japan Post's download page in data/ and\n"
            "      rebuild, or run `tavesk mkdic ken_all.zip jigyosyo.zip -o PostCode`.\n",
            municipalities);
    }
    PrintEditions(host);
    // The files the path led to (DIR/current/… names an edition's folder) and when they were read.
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::canonical(*path, ec);
    if (!ec && file.string() != *path) std::printf("file: %s\n", file.c_str());
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char loaded[32];
    std::strftime(loaded, sizeof loaded, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::printf("loaded: %s\n", loaded);
    return kExitDone;
}

}  // namespace

const CommandDefinition kInfoCommand = {
    "info",
    "which dictionary opens, with its prefectures and municipalities",
    "usage: tavesk [--dic PATH] info\n"
    "\n"
    "Opens the dictionary and prints its path, the number of prefectures and municipalities (and\n"
    "a note when the build made it from the hand-written sample rather than the national file),\n"
    "the files its path leads to (an edition's folder under DIR/current), when they were loaded,\n"
    "and the editions of Japan Post's files it was built from (recorded by builds with the office\n"
    "file).\n",
    {},
    RunInfo,
};
