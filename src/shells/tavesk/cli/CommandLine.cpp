/*
 * Sorts arguments into options and operands by a table of definitions, which decides whether an
 * option consumes the argument after it. ParseArgs only checks the form; ApplyGlobalOptions then
 * interprets the global values and writes those present into the context. Because absent ones
 * leave the context untouched, it can be applied to several parsed sets in turn, the later one
 * winning.
 */
#include "cli/CommandLine.h"

#include <charconv>
#include <cstring>

const std::vector<OptionDefinition> kGlobalOptions = {
    {"dic", true},
    {"encoding", true},
    {"help", false},
    {"version", false},
};

std::optional<std::string> ParsedArgs::Value(const std::string& name) const {
    const auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
}

// Flags are not recorded in repeated, so this is empty for a flag even when it was given; Has
// answers for those.
std::vector<std::string> ParsedArgs::Values(const std::string& name) const {
    const auto it = repeated.find(name);
    return it == repeated.end() ? std::vector<std::string>() : it->second;
}

namespace {

// The first match wins. WithGlobalOptions puts a command's own options ahead, so an own option
// hides a global one of the same name.
const OptionDefinition* FindOption(std::span<const OptionDefinition> specs,
                                   const std::string& name) {
    for (const OptionDefinition& option : specs) {
        if (name == option.pszName) return &option;
    }
    return nullptr;
}

}  // namespace

ParsedArgs ParseArgs(std::span<char* const> args, std::span<const OptionDefinition> specs) {
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string arg = args[i];
        // After "--" even "--help" is an operand. An empty argument is one at any place.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            parsed.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h") {
            parsed.options["help"] = "";
            continue;
        }
        if (arg.rfind("--", 0) != 0) throw CUsageError("unknown option " + arg);
        const std::size_t eq = arg.find('=');
        // Only the first "=" separates: "--dic=a=b" has eq at 5, so the name is the 3 characters
        // from 2, "dic", and the value "a=b".
        const std::string name =
            arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        const OptionDefinition* option = FindOption(specs, name);
        if (!option) throw CUsageError("unknown option --" + name);
        if (!option->bTakesValue) {
            if (eq != std::string::npos) throw CUsageError("--" + name + " takes no value");
            parsed.options[name] = "";
        } else if (eq != std::string::npos) {
            // "--dic=" is accepted and gives an empty value, which is not the same as an absent
            // option.
            parsed.options[name] = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like: in "--dic --help" the value is
            // "--help". Advancing i keeps it from being parsed again.
            parsed.options[name] = args[++i];
        } else {
            throw CUsageError("--" + name + " needs a value");
        }
        if (option->bTakesValue) parsed.repeated[name].push_back(parsed.options[name]);
    }
    return parsed;
}

void ApplyGlobalOptions(const ParsedArgs& parsed, CliContext& context) {
    if (const auto dic = parsed.Value("dic")) context.dicOption = *dic;
    if (const auto name = parsed.Value("encoding")) {
        const auto encoding = ParseEncodingName(*name);
        if (!encoding) throw CUsageError("unknown encoding " + *name + " (utf-8 or cp932)");
        context.encoding = *encoding;
    }
}

std::vector<OptionDefinition> WithGlobalOptions(const std::vector<OptionDefinition>& own) {
    std::vector<OptionDefinition> specs(own);
    specs.insert(specs.end(), kGlobalOptions.begin(), kGlobalOptions.end());
    return specs;
}

long ParseNumberOption(const std::string& name, const std::string& text, long min, long max) {
    long value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and takes no plus sign, and it reports overflow through ec. The
    // test of ptr against end refuses trailing text such as "12x".
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) {
        throw CUsageError("--" + name + " wants a number from " + std::to_string(min) + " to " +
                          std::to_string(max) + ", not " + text);
    }
    return value;
}
