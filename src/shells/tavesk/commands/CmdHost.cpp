// tavesk host: one control object driven by JSON requests on standard input.
#include <cstdio>

#include "cli/ExitStatus.h"
#include "commands/Commands.h"
#include "host/ConsoleUi.h"
#include "host/HostProtocol.h"
#include "io/LineReader.h"
#include "io/OutputText.h"

namespace {

// Leaving out --dialog means the same as "none": dialogs are answered from the script. Any other
// word is a usage error, raised before input is read.
DialogMode ParseDialogMode(const ParsedArgs& args) {
    const std::string mode = args.Value("dialog").value_or("none");
    if (mode == "none") return DialogMode::scripted;
    if (mode == "tty") return DialogMode::tty;
    throw CUsageError("--dialog is none or tty, not " + mode);
}

int RunHost(const CliContext& context, const ParsedArgs& args) {
    if (!args.operands.empty()) throw CUsageError("host takes no operands");
    // One session serves the whole input, so what a request does to the control is still in effect
    // for the requests after it.
    CHostSession session(ParseDialogMode(args), context.encoding);
    CLineReader lines(stdin);
    InputLine line;
    while (lines.Next(line)) {
        std::string answer;
        if (!line.bComplete) {
            // An overlong line arrives in pieces, and the last piece is the one marked complete.
            // The rest is read and dropped here, so the line gets a single answer and its tail is
            // not taken for a new request. Input that ends in the middle of the line ends this
            // loop too.
            while (!line.bComplete && lines.Next(line)) {
            }
            answer = session.AnswerOverlong(line.nLine);
        } else if (IsBlankLine(line.text)) {
            // A blank line gets no answer at all, so a client that matches answers to requests by
            // position must not count it.
            continue;
        } else {
            answer = session.Answer(line.text, line.nLine);
        }
        WriteLine(stdout, answer);
        std::fflush(stdout);  // the other side waits for each answer
    }
    // Next answers false both at the end of the input and after a read error; Failed tells the two
    // apart. Answers already written stand in either case.
    if (lines.Failed()) {
        PrintError("cannot read standard input");
        return kExitNotFound;
    }
    return kExitDone;
}

}  // namespace

const CommandDefinition kHostCommand = {
    "host",
    "drive one control object with JSON requests on standard input",
    "usage: tavesk [--encoding utf-8|cp932] host [--dialog none|tty]\n"
    "\n"
    "One JSON request a line on standard input, one JSON answer a line on standard output:\n"
    "  {\"get\":\"szPostCode\"}                      -> {\"value\":\"100-0005\"}\n"
    "  {\"put\":\"szFullAddress\",\"value\":\"...\"}     -> {\"value\":null}\n"
    "  {\"call\":\"GetAddress\",\"args\":[\"1000005\"]}  -> {\"value\":\"...\"}\n"
    "  {\"get\":4}, {\"call\":8,\"args\":[...]}        members by DISPID\n"
    "  {\"host\":\"modified\"}, {\"host\":\"clear-modified\"}, {\"host\":\"new\"}\n"
    "  {\"host\":\"dialog-answers\",\"value\":[\"PATH\",null]}  answers for the next file dialogs\n"
    "An \"id\" in a request is echoed. Answers list the file dialogs and messages that the "
    "request\n"
    "showed under \"dialogs\" and \"messages\". Failures answer "
    "{\"error\":{\"code\":...,\"message\":...}}.\n"
    "Nothing is opened until a request does it (Initialize, or an assignment of szFullAddress,\n"
    "which opens PostCode.idx in the current directory); --dic does not apply. With the answer\n"
    "queue empty a file dialog is cancelled, or with --dialog tty asked on the terminal.\n"
    "Blank lines are skipped.\n",
    {{"dialog", true}},
    RunHost,
};
