// tavesk host: one control object driven by JSON requests on standard input.
#include <cstdio>
#include <cstring>

#include "cli/ExitStatus.h"
#include "commands/Commands.h"
#include "dic/Dictionary.h"
#include "host/ConsoleUi.h"
#include "host/HostProtocol.h"
#include "io/LineReader.h"
#include "io/OutputText.h"

namespace {

// Without --dialog the answer is "none", which means scripted: file dialogs take their answers
// from the queue that requests fill.
DialogMode ParseDialogMode(const ParsedArgs& args) {
    const std::string mode = args.Value("dialog").value_or("none");
    if (mode == "none") return DialogMode::scripted;
    if (mode == "tty") return DialogMode::tty;
    throw CUsageError("--dialog is none or tty, not " + mode);
}

int RunHost(const CliContext& context, const ParsedArgs& args) {
    if (!args.operands.empty()) throw CUsageError("host takes no operands");
    CHostSession session(ParseDialogMode(args), context.encoding);
    // The dictionary that the other commands open, before the first request; with none at all (or
    // --no-dic), the control's own rules: a request opens one.
    std::string whyNone;
    // Having no dictionary is no failure for this command, so whyNone is not printed and the
    // session starts with nothing opened.
    const auto path =
        args.Has("no-dic") ? std::nullopt : ChooseDictionary(context.dicOption, whyNone);
    if (path) {
        InvokeResult result;
        std::string cancelledDialog;
        std::string message;
        // A dictionary that was chosen but does not open ends the command before any request is
        // read, so the other side gets an exit status and no answers.
        if (!session.OpenDictionary(*path, result, cancelledDialog, message)) {
            PrintError(
                WhyDictionaryDidNotOpen(*path, result, cancelledDialog, message, context.encoding));
            return kExitDictionary;
        }
    }
    CLineReader lines(stdin);
    InputLine line;
    while (lines.Next(line)) {
        std::string answer;
        if (!line.bComplete) {
            // An overlong line arrives in pieces. The rest of it is read and dropped here, or its
            // tail would be taken for a new request. The whole line gets one answer, also when the
            // input ends in the middle of it.
            while (!line.bComplete && lines.Next(line)) {
            }
            answer = session.AnswerOverlong(line.nLine);
        } else if (IsBlankLine(line.text)) {
            // A blank line gets no answer, so a client that pairs answers with requests must not
            // count it.
            continue;
        } else {
            answer = session.Answer(line.text, line.nLine);
        }
        WriteLine(stdout, answer);
        std::fflush(stdout);  // the other side waits for each answer
    }
    // Next answers false both at the end of the input and on a read error; only here are the two
    // told apart. The reason is added when an errno was kept.
    if (lines.Failed()) {
        PrintError(
            std::string("cannot read standard input") +
            (lines.FailureErrno() ? std::string(": ") + std::strerror(lines.FailureErrno()) : ""));
        return kExitNotFound;
    }
    // Reaching the end of the input counts as success, whatever the answers said: a failed request
    // shows in its own answer, not in the exit status.
    return kExitDone;
}

}  // namespace

// The option table lets --dialog take a value and makes --no-dic a plain switch, as RunHost and
// ParseDialogMode read them.
const CommandDefinition kHostCommand = {
    "host",
    "drive one control object with JSON requests on standard input",
    "usage: tavesk [--dic PATH] [--encoding utf-8|cp932] host [--dialog none|tty] [--no-dic]\n"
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
    "The dictionary (--dic, else $TAVESK_DIC, else the built or installed one) is opened before\n"
    "the first request; exit status 3 when it does not open. When there is none, or with\n"
    "--no-dic, nothing is opened until a request does it: an Initialize, or the first assignment\n"
    "of szFullAddress, which opens PostCode.idx in the current directory. With the answer queue\n"
    "empty a file dialog is cancelled, or with --dialog tty asked on the terminal.\n"
    "Blank lines are skipped.\n",
    {{"dialog", true}, {"no-dic", false}},
    RunHost,
};
