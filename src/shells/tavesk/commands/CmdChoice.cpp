// tavesk choice [ADDRESS]: the candidates one level below a partial address (AddressChoice).
#include <cstdio>

#include "cli/ExitStatus.h"
#include "commands/CommandDictionary.h"
#include "commands/Commands.h"
#include "io/OutputText.h"
#include "platform/MbString.h"

namespace {

// Writes the comma-separated list one name a line. The search for "," goes character by character,
// so a trail byte never splits a name.
void WriteOneALine(const std::string& list, TextEncoding encoding) {
    // For "a,b" the first pass finds the comma at 1 and writes "a"; the second starts at 2, finds
    // none and writes "b". With no comma left, the count passed to substr is far too large, and
    // substr cuts it to the end of the string.
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = MbFind(list, ',', start);
        WriteLine(stdout, FromControlText(list.substr(start, comma - start), encoding));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

// A missing address is passed on as the empty string, so leaving out ADDRESS and giving "" ask the
// same question.
int RunChoice(const CliContext& context, const ParsedArgs& args) {
    if (args.operands.size() > 1) throw CUsageError("choice wants at most one address");
    CConsoleUi ui(context.encoding);
    CControlHost host(ui);
    if (const int status = OpenCommandDictionary(host, ui, context)) return status;
    const std::string address = args.operands.empty() ? "" : args.operands[0];
    const InvokeResult result =
        host.Call("AddressChoice", ToControlText(address, context.encoding));
    // A failed call and an empty list share one exit status; only the failed call writes a message
    // to standard error.
    if (result.status != InvokeStatus::ok) {
        PrintError(FromControlText(DescribeInvokeFailure(result), context.encoding));
        return kExitNotFound;
    }
    // An empty list is handled before WriteOneALine, which would print one blank line for it as if
    // that were a candidate. Without --lines the answer is still one line, here an empty one.
    if (result.value.str.empty()) {
        if (!args.Has("lines")) WriteLine(stdout, "");
        return kExitNotFound;
    }
    if (args.Has("lines")) {
        WriteOneALine(result.value.str, context.encoding);
    } else {
        WriteLine(stdout, FromControlText(result.value.str, context.encoding));
    }
    return kExitDone;
}

}  // namespace

const CommandDefinition kChoiceCommand = {
    "choice",
    "the candidates one level below a partial address (AddressChoice)",
    "usage: tavesk [--dic PATH] [--encoding utf-8|cp932] choice [--lines] [ADDRESS]\n"
    "\n"
    "Without ADDRESS: the 47 prefectures. With a prefecture: its municipalities. With a "
    "prefecture\n"
    "and one of its municipalities: the municipality's town names. One line joined by \",\", or\n"
    "with --lines one candidate a line. No candidates: exit status 1.\n",
    {{"lines", false}},
    RunChoice,
};
