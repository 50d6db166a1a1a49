// tavesk address CODE…: GetAddress of each code, one line each.
#include <cstdio>

#include "Commands.h"
#include "Dictionary.h"
#include "ExitStatus.h"
#include "OutputText.h"

namespace {

// One control serves all the codes in turn. The status starts at done and, once a code fails,
// stays at not found even if later codes succeed.
int RunAddress(const CliContext& context, const ParsedArgs& args) {
    if (args.operands.empty()) throw CUsageError("address wants at least one postal code");
    CConsoleUi ui(context.encoding);
    CControlHost host(ui);
    // Any nonzero status from opening ends the command before a line is printed to standard
    // output.
    if (const int status = OpenDictionary(host, ui, context)) return status;
    int status = kExitDone;
    for (const std::string& code : args.operands) {
        const InvokeResult result = host.Call("GetAddress", ToControlText(code, context.encoding));
        if (result.status != InvokeStatus::ok) {
            PrintError(code + ": " +
                       FromControlText(DescribeInvokeFailure(result), context.encoding));
            // The empty line holds the failed code's place, so line n of the output still belongs
            // to operand n.
            WriteLine(stdout, "");
            status = kExitNotFound;
            continue;
        }
        WriteLine(stdout, FromControlText(result.value.str, context.encoding));
        // The answer is printed even when it is an "ERROR:" one; it affects just the exit status.
        if (result.value.str.rfind("ERROR:", 0) == 0) status = kExitNotFound;
    }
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
