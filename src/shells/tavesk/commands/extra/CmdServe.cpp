// tavesk serve: the HTTP service and the address form page (serve/). This file reads the options,
// checks the dictionary once, starts the event loops, and drains them on SIGTERM or SIGINT.
//
// A few event loops (one per core by default), each with its own control, serve every connection:
// an idle or slow client holds no thread, only its socket and a deadline, and each wait has its
// deadline. SIGTERM or SIGINT stops accepting, closes the idle connections, lets every request in
// progress finish and be answered (a slow one within its deadline), and exits 0. SIGHUP, and with
// --watch a switch of the files the dictionary path leads to, reload the dictionary.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "cli/ExitStatus.h"
#include "commands/CommandDictionary.h"
#include "commands/extra/ExtraCommands.h"
#include "dic/Dictionary.h"
#include "host/ConsoleUi.h"
#include "serve/DictionaryWatch.h"
#include "serve/ListenAddress.h"
#include "serve/ServeServer.h"
#include "serve/SignalWatch.h"

namespace {

// Caps the default as well as --threads.
constexpr long kMaxThreads = 256;
constexpr long kMaxDeadlineSeconds = 3600;
constexpr long kMaxConnectionsBound = 1000000;

// Reads a deadline given in whole seconds and answers it in milliseconds, so 10 becomes 10000 ms.
// The lower bound of 1 keeps out a zero deadline. Without the option the fallback comes back
// unchanged.
std::chrono::milliseconds DeadlineOption(const ParsedArgs& args, const char* name,
                                         std::chrono::milliseconds fallback) {
    if (!args.Has(name)) return fallback;
    return std::chrono::seconds(ParseNumberOption(name, *args.Value(name), 1, kMaxDeadlineSeconds));
}

// Starts from the defaults of ServeLimits and passes each one as its own fallback, so an option
// left out keeps its default and the defaults are set in one place.
ServeLimits LimitsOptions(const ParsedArgs& args) {
    ServeLimits limits;
    limits.head = DeadlineOption(args, "head-timeout", limits.head);
    limits.body = DeadlineOption(args, "body-timeout", limits.body);
    limits.idle = DeadlineOption(args, "idle-timeout", limits.idle);
    limits.write = DeadlineOption(args, "write-timeout", limits.write);
    if (args.Has("max-connections")) {
        limits.nMaxConnections = static_cast<std::size_t>(ParseNumberOption(
            "max-connections", *args.Value("max-connections"), 1, kMaxConnectionsBound));
    }
    return limits;
}

// The --cors origins: each an origin as a browser sends it (scheme://host[:port], no path), or
// "*" alone.
std::vector<std::string> CorsOrigins(std::vector<std::string> origins) {
    for (const std::string& origin : origins) {
        if (origin == "*") {
            // The size is tested at the "*" itself, so the pair is refused whichever of the two
            // comes first.
            if (origins.size() > 1)
                throw CUsageError("--cors '*' lets in every origin: give it alone");
            continue;
        }
        const std::size_t scheme = origin.find("://");
        const bool valid = scheme != std::string::npos && scheme > 0 &&
                           origin.size() > scheme + 3 &&
                           origin.find_first_of("/?# ", scheme + 3) == std::string::npos;
        if (!valid) {
            throw CUsageError("--cors " + origin +
                              ": an origin is scheme://host[:port], without a path");
        }
    }
    return origins;
}

int RunServe(const CliContext& context, const ParsedArgs& args) {
    if (!args.operands.empty()) throw CUsageError("serve takes no operands");
    const ListenAddress listen =
        args.Has("listen") ? ParseListen(*args.Value("listen")) : ListenAddress();
    // hardware_concurrency may answer 0 when the number is unknown; max makes that one thread.
    const long hardware = static_cast<long>(std::max(1u, std::thread::hardware_concurrency()));
    // The default is capped too: on 512 cores it is 256 threads.
    const std::size_t threads = static_cast<std::size_t>(
        args.Has("threads") ? ParseNumberOption("threads", *args.Value("threads"), 1, kMaxThreads)
                            : std::min(hardware, kMaxThreads));
    ServeOptions options;
    options.corsOrigins = CorsOrigins(args.Values("cors"));
    const ServeLimits limits = LimitsOptions(args);

    const auto dicPath = CommandDictionaryPath(context);
    if (!dicPath) return kExitDictionary;
    {
        // A trial open in a scope of its own: a bad dictionary is reported and ends the command
        // before a port is bound, and this control is gone before the server is made. The ui is
        // declared first because the host uses it and must be destroyed before it.
        CConsoleUi ui(context.encoding);
        CControlHost check(ui);
        if (const int status = OpenCommandDictionaryAt(check, ui, context, *dicPath)) return status;
    }
    // The server takes the path in UTF-8, while the check above took it in the host encoding.
    const std::string dicUtf8 = HostTextToUtf8(*dicPath, context.encoding);

    // Writing to a connection that the client has closed raises SIGPIPE, which by default ends the
    // whole process; ignored, it becomes a failed write on that one connection.
    signal(SIGPIPE, SIG_IGN);
    // A new thread inherits the signal mask of the thread that starts it, so this has to come
    // before the server or a watch can start any.
    CSignalWatch::BlockSignals();
    CServeServer server(threads, dicUtf8, options, limits);
    // Only a dictionary found by default is chosen anew at a reload; a path named by --dic or
    // TAVESK_DIC stays fixed. The callback holds context by reference, which outlives the server,
    // and answers nullopt when no dictionary is found.
    if (!context.dicOption && !std::getenv("TAVESK_DIC")) {
        server.ChoosePathAtReload([&context]() -> std::optional<std::string> {
            std::string whyNone;
            const auto path = ChooseDictionary(std::nullopt, whyNone);
            if (!path) return std::nullopt;
            return HostTextToUtf8(*path, context.encoding);
        });
    }
    std::string why;
    // A negative answer means failure, with the reason in why. Otherwise it is the port to print,
    // which differs from listen.port when that was 0.
    const int port = server.Bind(listen, why);
    if (port < 0) {
        PrintError("cannot listen on " + listen.host + ":" + std::to_string(listen.port) + ": " +
                   why);
        return kExitNotFound;
    }
    // A colon in the host marks an IPv6 address, which a URL needs in brackets so that the port
    // can be told apart: ::1 is printed as [::1].
    const bool ipv6 = listen.host.find(':') != std::string::npos;
    std::printf("tavesk: serving http://%s%s%s:%d/ with %zu threads\n", ipv6 ? "[" : "",
                listen.host.c_str(), ipv6 ? "]" : "", port, threads);
    // Standard output is usually fully buffered when it is not a terminal, and Run() holds this
    // thread until the service ends; without the flush, a script waiting for the port would not
    // see the line.
    std::fflush(stdout);
    // Declared after the server, as the watch below is, so both are destroyed before it; the
    // callbacks and the watch refer to the server.
    CSignalWatch signals([&server] { server.Drain(); }, [&server] { server.Reload(); });
    // Kept outside the if so that the watch lives until Run() has returned; it stays empty without
    // --watch.
    std::optional<CDictionaryWatch> watch;
    if (args.Has("watch")) watch.emplace(server);
    server.Run();
    return kExitDone;
}

}  // namespace

// --cors is the option that may be repeated: RunServe reads it with Values(), the others with a
// single Value().
const CommandDefinition kServeCommand = {
    "serve",
    kServeSummary,
    "usage: tavesk [--dic PATH] serve [--listen HOST:PORT] [--threads N] [--cors ORIGIN]\n"
    "           [--head-timeout S] [--body-timeout S] [--idle-timeout S] [--write-timeout S]\n"
    "           [--max-connections N] [--watch]\n"
    "\n"
    "Answers HTTP/1.1 on HOST:PORT (default 127.0.0.1:8080; port 0 takes a free one, printed on\n"
    "standard output): GET /v1/address/CODE, /v1/choice?q=, /v1/resolve?address=, POST\n"
    "/v1/resolve, /v1/barcode.svg?address= or ?code=&rest=, /v1/info (the dictionary's files\n"
    "and editions), /healthz, the form page at / and the autofill script /v1/autofill.js.\n"
    "--threads: event-loop threads, each with its own control, serving any number of connections\n"
    "(default: one per core). --cors ORIGIN: let pages from ORIGIN call it (repeat it for more\n"
    "origins; --cors '*' alone lets every origin).\n"
    "Deadlines in seconds: a request head within --head-timeout of its first byte (default 10),\n"
    "its body within --body-timeout (10), an idle keep-alive connection --idle-timeout (30), a\n"
    "client reading its answer --write-timeout (10); a connection past one is closed.\n"
    "--max-connections: beyond it (default 10000) a new connection is closed at once.\n"
    "SIGTERM or SIGINT finishes the requests in progress and exits 0. SIGHUP reloads the\n"
    "dictionary when its path leads to other files (DIR/current switched by `tavesk update`);\n"
    "--watch reloads as soon as it does. Requests in progress finish on the old files; files that\n"
    "fail their checks are logged and the old ones go on serving. /v1/info tells which files\n"
    "answer and since when.\n",
    {{"listen", true},
     {"threads", true},
     {"cors", true},
     {"head-timeout", true},
     {"body-timeout", true},
     {"idle-timeout", true},
     {"write-timeout", true},
     {"max-connections", true},
     {"watch", false}},
    RunServe,
};
