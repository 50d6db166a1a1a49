// The command line: global options, a subcommand, and the subcommand's own options and operands.
//
// Options are "--name VALUE", "--name=VALUE" or a bare "--flag"; "-h" is "--help"; "--" ends the
// options; a lone "-" is an operand (standard input). Global options may also follow the
// subcommand.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/HostText.h"

class CUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file named on the command line could not be opened or read: its name and the system's reason.
class CFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OptionDefinition {
    const char* pszName;  // without the leading "--"
    bool bTakesValue;
};

struct ParsedArgs {
    std::map<std::string, std::string> options;  // option name → value ("" for a flag)
    std::map<std::string, std::vector<std::string>> repeated;  // every value, in order given
    std::vector<std::string> operands;

    bool Has(const std::string& name) const { return options.count(name) != 0; }
    std::optional<std::string> Value(const std::string& name) const;
    // Every value an option that may be given more than once was given (none when absent).
    std::vector<std::string> Values(const std::string& name) const;
};

// Parses args against specs; throws CUsageError for an unknown option or a missing value. A
// repeated option keeps its last value in options and all of them in repeated.
ParsedArgs ParseArgs(std::span<char* const> args, std::span<const OptionDefinition> specs);

// The options every subcommand accepts.
extern const std::vector<OptionDefinition> kGlobalOptions;

// What the global options say.
struct CliContext {
    TextEncoding encoding = TextEncoding::utf8;
    std::optional<std::string> dicOption;  // --dic, in host text
};

// Takes the global options out of parsed into context; throws CUsageError for a bad --encoding.
void ApplyGlobalOptions(const ParsedArgs& parsed, CliContext& context);

// Options of one subcommand plus the global ones.
std::vector<OptionDefinition> WithGlobalOptions(const std::vector<OptionDefinition>& own);

// Reads a whole decimal number in [min, max]; throws CUsageError naming the option otherwise.
long ParseNumberOption(const std::string& name, const std::string& text, long min, long max);
