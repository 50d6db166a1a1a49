// tavesk address CODE… | -: GetAddress of each code, one line each; with --json one object a line
// with the kind of the code, its readings and, for a large office or PO box, its name and reading.
#include <unistd.h>

#include <cstdio>

#include "cli/ExitStatus.h"
#include "commands/CommandDictionary.h"
#include "commands/Commands.h"
#include "commands/StandardInput.h"
#include "io/AddressJson.h"
#include "io/OutputText.h"
#include "lookup/TypedPostCode.h"

namespace {

// Answers are converted to the output encoding a batch of lines at a time: one conversion per
// batch costs far less than one per line, and a long list still prints as it goes.
constexpr std::size_t kLinesPerBatch = 256;

std::string Utf8Text(std::string_view cp932) { return FromControlText(cp932, TextEncoding::utf8); }

// One code's answer as a JSON line: the address, its kind and readings (of its first record, as
// GetAddress answers it), and an office's name and reading; or the "bad-code" or "not-found"
// error.
std::string AddressJsonLine(CControlHost& host, const std::string& code, const std::string& answer,
                            bool badCode, TextEncoding encoding) {
    if (answer.rfind("ERROR:", 0) == 0) {
        const nlohmann::ordered_json object{
            {"code", Utf8Text(code)},
            {"error", ErrorObject(badCode ? "bad-code" : "not-found", Utf8Text(answer.substr(6)))}};
        return JsonLine(object, encoding);
    }
    return Utf8ToHostText(AddressJson(Utf8Text(code), Utf8Text(answer), host.FindAddressParts(code),
                                      AddressJsonShape::brief),
                          encoding);
}

// Prints the answers of codes, converting them a batch of lines at a time.
class CAddressPrinter {
public:
    CAddressPrinter(CControlHost& host, TextEncoding encoding, bool json, bool eachLine)
        : m_host(host), m_encoding(encoding), m_bJson(json), m_bEachLine(eachLine) {}
    ~CAddressPrinter() { Flush(); }

    // Prints the answer of one code (host text); false when it found nothing.
    bool Answer(const std::string& code) {
        const std::string typed = ToControlText(code, m_encoding);
        // A code with a letter (an O for a zero) goes as no code, and gets the control's answer
        // for a wrong code rather than "not found".
        const std::string sent = IsCodeOfDigits(NormalizeTypedPostCode(typed)) ? typed : "";
        const InvokeResult result = m_host.Invoke(m_nGetAddress, InvokeKind::method, {sent});
        if (result.status != InvokeStatus::ok) {
            Flush();
            PrintError(code + ": " + FromControlText(DescribeInvokeFailure(result), m_encoding));
            WriteLine(stdout, "");  // the answers stay beside their codes
            return false;
        }
        const std::string& answer = result.value.str;
        if (m_bJson) {
            Flush();
            WriteLine(stdout, AddressJsonLine(m_host, typed, answer, answer == m_strBadCodeAnswer,
                                              m_encoding));
        } else {
            m_lines += answer;
            m_lines += '\n';
            if (++m_nCount == kLinesPerBatch || m_bEachLine) Flush();
        }
        return answer.rfind("ERROR:", 0) != 0;
    }

    // An empty line in the place of a line that was not read.
    void Skip() {
        Flush();
        WriteLine(stdout, "");
    }

    void Flush() {
        const std::string text = FromControlText(m_lines, m_encoding);
        std::fwrite(text.data(), 1, text.size(), stdout);
        if (m_bEachLine) std::fflush(stdout);
        m_lines.clear();
        m_nCount = 0;
    }

private:
    CControlHost& m_host;
    TextEncoding m_encoding;
    bool m_bJson;
    bool m_bEachLine;  // someone types the codes: each answer at once
    int m_nGetAddress = FindDispEntry("GetAddress", DispScope::hostOnly)->nDispId;
    // The control's answer to what is no code at all, told apart from "not found" in JSON.
    std::string m_strBadCodeAnswer =
        m_host.Invoke(m_nGetAddress, InvokeKind::method, {""}).value.str;
    std::string m_lines;  // control text, one answer a line
    std::size_t m_nCount = 0;
};

int RunAddress(const CliContext& context, const ParsedArgs& args) {
    if (args.operands.empty())
        throw CUsageError("address wants at least one postal code, or - for standard input");
    CConsoleUi ui(context.encoding);
    CControlHost host(ui);
    if (const int status = OpenCommandDictionary(host, ui, context)) return status;
    CAddressPrinter printer(host, context.encoding, args.Has("json"), isatty(STDIN_FILENO) != 0);
    bool allFound = true;
    for (const std::string& code : args.operands) {
        const bool found = code == "-"
                               ? EachStandardInputLine(
                                     [&](const std::string& line) { return printer.Answer(line); },
                                     [&] { printer.Skip(); })
                               : printer.Answer(code);
        allFound = found && allFound;
    }
    printer.Flush();
    return allFound ? kExitDone : kExitNotFound;
}

}  // namespace

const CommandDefinition kAddressCommand = {
    "address",
    "the address of each postal code (GetAddress)",
    "usage: tavesk [--dic PATH] [--encoding utf-8|cp932] address [--json] CODE... | -\n"
    "\n"
    "Prints the address of each postal code (\"-\": each line of standard input), one line each;\n"
    "a code may be typed as people do (full-width digits, a leading 〒, any hyphen, or a space\n"
    "between its two parts); one with a letter is a wrong code. A code that finds nothing prints "
    "the\n"
    "control's \"ERROR:\" answer, and the exit status is 1. --json: one object a line, with\n"
    "\"address\", \"kind\" (\"area\", \"office\" or \"po-box\"), the readings\n"
    "\"prefecture_kana\", \"municipality_kana\" and \"town_kana\" (full-width katakana; \"\" when\n"
    "the dictionary keeps none) and, for an office or PO box, \"office\" (its name) and\n"
    "\"office_kana\" (its reading); a code that is none (a letter, a wrong length) gives the\n"
    "error \"bad-code\", one that finds nothing \"not-found\".\n",
    {{"json", false}},
    RunAddress,
};
