// tavesk resolve ADDRESS… | -: full-address resolution of each address (szFullAddress), printing
// szPostCode, szAddress1, szAddress2 and szBarcode (with --json also the match level); with
// --explain the steps that the resolution took for each address.
#include <cstdio>

#include "cli/ExitStatus.h"
#include "commands/CommandDictionary.h"
#include "commands/Commands.h"
#include "commands/StandardInput.h"
#include "host/Resolution.h"
#include "io/OutputText.h"

namespace {

// Prints one line per address through a host it only refers to: the host must have its dictionary
// open and outlive the printer. One printer serves every address of a run, so the options are read
// once.
class CResolvePrinter {
public:
    CResolvePrinter(CControlHost& host, TextEncoding encoding, bool json)
        : m_host(host), m_encoding(encoding), m_bJson(json) {}

    // Resolves one address (host text) and prints its line; false when it found nothing.
    bool Resolve(const std::string& address) {
        ResolvedAddress resolved;
        const InvokeResult result =
            ResolveThroughControl(m_host, ToControlText(address, m_encoding), resolved);
        // A failed call is told on standard error and then falls through: a line is still written
        // for the address, so output lines stay beside the input lines.
        if (result.status != InvokeStatus::ok) {
            PrintError(address + ": " + FromControlText(DescribeInvokeFailure(result), m_encoding));
        }
        WriteLine(stdout, m_bJson ? AsJson(resolved) : AsTabs(resolved));
        return resolved.Found();
    }

private:
    // The first four fields of the shared shape, without the match level.
    std::string AsTabs(const ResolvedAddress& r) const {
        std::string line;
        const auto values = ResolutionValues(r);
        // The bound leaves out the last value: with five values i runs from 0 to 3, which gives
        // four fields and three tabs. An empty field keeps its tab, so the columns stay in place.
        for (std::size_t i = 0; i + 1 < values.size(); ++i) {
            if (i > 0) line += '\t';
            line += FromControlText(*values[i], m_encoding);
        }
        return line;
    }
    std::string AsJson(const ResolvedAddress& r) const {
        return JsonLine(ResolutionJson(r), m_encoding);
    }

    CControlHost& m_host;
    TextEncoding m_encoding;
    bool m_bJson;
};

// Prints the steps of one resolution (ExplainAddress); false when it found no code.
bool Explain(CControlHost& host, TextEncoding encoding, const std::string& address) {
    // The entry is looked up by name among the host-only ones and its id is read straight away, so
    // "ExplainAddress" must stay in that table under this scope.
    const std::string controlText = ToControlText(address, encoding);
    const InvokeResult trace =
        host.Invoke(FindDispEntry("ExplainAddress", DispScope::hostOnly)->nDispId,
                    InvokeKind::method, {controlText});
    if (trace.status != InvokeStatus::ok) {
        PrintError(address + ": " + FromControlText(DescribeInvokeFailure(trace), encoding));
        return false;
    }
    // fputs adds no newline, so the line ends are those of the trace text itself.
    std::fputs(FromControlText(trace.value.str, encoding).c_str(), stdout);
    // The verdict is read from the control's szPostCode property and not from the trace, so this
    // must follow the Invoke with no other call on the host between them.
    return !host.Get("szPostCode").value.str.empty();
}

int RunResolve(const CliContext& context, const ParsedArgs& args) {
    if (args.operands.empty())
        throw CUsageError("resolve wants an address, or - for standard input");
    CConsoleUi ui(context.encoding);
    CControlHost host(ui);
    // kExitDone has to be zero for this test to let the command go on; any other status ends it
    // before an address is read.
    if (const int status = OpenCommandDictionary(host, ui, context)) return status;
    bool allFound = true;
    // This branch returns by itself, before --json is looked at, so --explain decides the output
    // when both are given.
    if (args.Has("explain")) {
        const auto explain = [&](const std::string& address) {
            return Explain(host, context.encoding, address);
        };
        for (const std::string& address : args.operands) {
            const bool found = address == "-" ? EachStandardInputLine(explain) : explain(address);
            // The address was already run in the statement above, so an earlier miss cannot
            // short-circuit a later one: with a miss and then a hit, both are printed and the exit
            // status is kExitNotFound.
            allFound = found && allFound;
        }
        return allFound ? kExitDone : kExitNotFound;
    }
    CResolvePrinter printer(host, context.encoding, args.Has("json"));
    for (const std::string& address : args.operands) {
        // "-" may stand among other operands, and standard input is read at its place in the
        // order. This one-argument form writes an empty line for a line that is too long.
        const bool found = address == "-" ? EachStandardInputLine([&](const std::string& line) {
            return printer.Resolve(line);
        })
                                          : printer.Resolve(address);
        allFound = found && allFound;
    }
    return allFound ? kExitDone : kExitNotFound;
}

}  // namespace

// The false beside an option marks a flag that takes no value. The names must match those that
// RunResolve asks for with Has().
const CommandDefinition kResolveCommand = {
    "resolve",
    "postal code, address parts and barcode of free-text addresses (szFullAddress)",
    "usage: tavesk [--dic PATH] [--encoding utf-8|cp932] resolve [--json] ADDRESS... | -\n"
    "       tavesk [--dic PATH] [--encoding utf-8|cp932] resolve --explain ADDRESS... | -\n"
    "\n"
    "Resolves each address (\"-\": each line of standard input) and prints szPostCode, "
    "szAddress1,\n"
    "szAddress2 and szBarcode separated by tabs, or with --json one JSON object a line with those\n"
    "four keys and \"match\", how far the address matched: none, prefecture, municipality (the\n"
    "code is the municipality's catch-all), town, number (a note's numbers decided) or building\n"
    "(a building's floor), and \"written_code\", a postal code written before the address that\n"
    "is not the one it resolved to (else null). With --explain it prints, for each address, the "
    "steps of its\n"
    "resolution: the normalised text, the prefecture and municipality read, each town record\n"
    "tried with its note and why it was taken or refused, and the answer. An address that\n"
    "resolves to nothing prints empty fields; the exit status is 1.\n",
    {{"json", false}, {"explain", false}},
    RunResolve,
};
