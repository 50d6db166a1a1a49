// tavesk address CODE…: GetAddress of each code, one line each; with --json one object a line with
// the kind of the code, its readings and, for a large office or PO box, its name and reading.
#include <cstdio>

#include "cli/ExitStatus.h"
#include "commands/CommandDictionary.h"
#include "commands/Commands.h"
#include "io/AddressJson.h"
#include "io/OutputText.h"

namespace {

// Answers are converted to the output encoding a batch of lines at a time: one conversion per
// batch costs far less than one per line, and a long list still prints as it goes.
constexpr std::size_t kLinesPerBatch = 256;

std::string Utf8Text(std::string_view cp932) { return FromControlText(cp932, TextEncoding::utf8); }

// One code's answer as a JSON line: the address, its kind and readings (of its first record, as
// GetAddress answers it), and an office's name and reading; or the "not-found" error.
std::string AddressJsonLine(CControlHost& host, const std::string& code, const std::string& answer,
                            TextEncoding encoding) {
    if (answer.rfind("ERROR:", 0) == 0) {
        const nlohmann::ordered_json object{
            {"code", Utf8Text(code)},
            {"error", ErrorObject("not-found", Utf8Text(answer.substr(6)))}};
        return JsonLine(object, encoding);
    }
    return Utf8ToHostText(AddressJson(Utf8Text(code), Utf8Text(answer), host.FindAddressParts(code),
                                      AddressJsonShape::brief),
                          encoding);
}

int RunAddress(const CliContext& context, const ParsedArgs& args) {
    if (args.operands.empty()) throw CUsageError("address wants at least one postal code");
    CConsoleUi ui(context.encoding);
    CControlHost host(ui);
    if (const int status = OpenCommandDictionary(host, ui, context)) return status;
    int status = kExitDone;
    const bool json = args.Has("json");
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
        } else if (json) {
            flush();
            const std::string cp932 = ToControlText(code, context.encoding);
            WriteLine(stdout, AddressJsonLine(host, cp932, result.value.str, context.encoding));
            if (result.value.str.rfind("ERROR:", 0) == 0) status = kExitNotFound;
            continue;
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

const CommandDefinition kAddressCommand = {
    "address",
    "the address of each postal code (GetAddress)",
    "usage: tavesk [--dic PATH] [--encoding utf-8|cp932] address [--json] CODE...\n"
    "\n"
    "Prints the address of each postal code, one line each; a code may be typed as people do\n"
    "(full-width digits, a leading 〒, any hyphen). A code that finds nothing prints the\n"
    "control's \"ERROR:\" answer, and the exit status is 1. --json: one object a line, with\n"
    "\"address\", \"kind\" (\"area\", \"office\" or \"po-box\"), the readings\n"
    "\"prefecture_kana\", \"municipality_kana\" and \"town_kana\" (full-width katakana; \"\" when\n"
    "the dictionary keeps none) and, for an office or PO box, \"office\" (its name) and\n"
    "\"office_kana\" (its reading).\n",
    {{"json", false}},
    RunAddress,
};
