// tavesk address CODE…: GetAddress of each code, one line each.
#include <cstdio>

#include "cli/ExitStatus.h"
#include "commands/CommandDictionary.h"
#include "commands/Commands.h"
#include "io/OutputText.h"

namespace {

// Answers are converted to the output encoding a batch of lines at a time: one conversion per
// batch costs far less than one per line, and a long list still prints as it goes.
constexpr std::size_t kLinesPerBatch = 256;

int RunAddress(const CliContext& context, const ParsedArgs& args) {
    if (args.operands.empty()) throw CUsageError("address wants at least one postal code");
    CConsoleUi ui(context.encoding);
    CControlHost host(ui);
    if (const int status = OpenCommandDictionary(host, ui, context)) return status;
    int status = kExitDone;
    const int getAddress = FindDispEntry("GetAddress", DispScope::hostOnly)->nDispId;
    std::string lines;  // control text, one answer a line
    std::size_t count = 0;
    const auto flush = [&] {
        const std::string text = FromControlText(lines, context.encoding);
        std::fwrite(text.data(), 1, text.size(), stdout);
        lines.clear();
        count = 0;
    };
    for (const std::string& code : args.operands) {
        const InvokeResult result =
            host.Invoke(getAddress, InvokeKind::method, {ToControlText(code, context.encoding)});
        if (result.status != InvokeStatus::ok) {
            flush();
            PrintError(code + ": " +
                       FromControlText(DescribeInvokeFailure(result), context.encoding));
            status = kExitNotFound;
        } else {
            lines += result.value.str;
            if (result.value.str.rfind("ERROR:", 0) == 0) status = kExitNotFound;
        }
        lines += '\n';
        if (++count == kLinesPerBatch) flush();
    }
    flush();
    return status;
}

}  // namespace

const CommandSpec kAddressCommand = {
    "address",
    "the address of each postal code (GetAddress)",
    "usage: tavesk [--dic PATH] [--encoding utf-8|cp932] address CODE...\n"
    "\n"
    "Prints the address of each postal code, one line each; a code may hold one \"-\".\n"
    "A code that finds nothing prints the control's \"ERROR:\" answer, and the exit status is 1.\n",
    {},
    RunAddress,
};
