// tavesk serve: the HTTP service and the address form page (serve/). This file reads the options,
// checks the dictionary once, starts the workers and the server, and waits for the stop.
//
// Each worker thread owns one control with the dictionary open and serves one connection at a time
// (keep-alive included); accepted connections wait in a bounded queue, and while it is full the
// server accepts no more, so the kernel's backlog holds the rest. SIGTERM or SIGINT stops
// accepting, lets every request in progress finish and be answered, and exits 0.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "cli/ExitStatus.h"
#include "commands/CommandDictionary.h"
#include "commands/extra/ExtraCommands.h"
#include "host/ConsoleUi.h"
#include "serve/ListenAddress.h"
#include "serve/ServeServer.h"
#include "serve/SignalWatch.h"
#include "serve/WorkerQueue.h"

namespace {

constexpr long kMaxThreads = 256;

int RunServe(const CliContext& context, const ParsedArgs& args) {
    if (!args.operands.empty()) throw CUsageError("serve takes no operands");
    const ListenAddress listen =
        args.Has("listen") ? ParseListen(*args.Value("listen")) : ListenAddress();
    const long hardware = static_cast<long>(std::max(1u, std::thread::hardware_concurrency()));
    const std::size_t threads = static_cast<std::size_t>(
        args.Has("threads") ? ParseNumberOption("threads", *args.Value("threads"), 1, kMaxThreads)
                            : std::clamp(hardware, 4L, 64L));
    ServeOptions options;
    if (args.Has("cors")) options.corsOrigin = *args.Value("cors");

    const auto dicPath = CommandDictionaryPath(context);
    if (!dicPath) return kExitDictionary;
    {
        CConsoleUi ui(context.encoding);
        CControlHost check(ui);
        if (const int status = OpenCommandDictionaryAt(check, ui, context, *dicPath)) return status;
    }
    const std::string dicUtf8 = HostTextToUtf8(*dicPath, context.encoding);

    signal(SIGPIPE, SIG_IGN);
    CSignalWatch::BlockSignals();
    CWorkerQueue queue(threads, dicUtf8, options);
    CServeServer server;
    server.new_task_queue = [&queue] { return new CQueueProxy(queue); };
    const int port = listen.port == 0
                         ? server.bind_to_any_port(listen.host)
                         : (server.bind_to_port(listen.host, listen.port) ? listen.port : -1);
    if (port < 0) {
        queue.shutdown();
        PrintError("cannot listen on " + listen.host + ":" + std::to_string(listen.port));
        return kExitNotFound;
    }
    const bool ipv6 = listen.host.find(':') != std::string::npos;
    std::printf("tavesk: serving http://%s%s%s:%d/ with %zu threads\n", ipv6 ? "[" : "",
                listen.host.c_str(), ipv6 ? "]" : "", port, threads);
    std::fflush(stdout);
    CSignalWatch watch([&server, &queue] {
        queue.BeginStop();
        server.stop();
    });
    const bool ok = server.listen_after_bind();
    return ok || watch.Signalled() ? kExitDone : kExitNotFound;
}

}  // namespace

const CommandSpec kServeCommand = {
    "serve",
    kServeSummary,
    "usage: tavesk [--dic PATH] serve [--listen HOST:PORT] [--threads N] [--cors ORIGIN]\n"
    "\n"
    "Answers HTTP/1.1 on HOST:PORT (default 127.0.0.1:8080; port 0 takes a free one, printed on\n"
    "standard output): GET /v1/address/CODE, /v1/choice?q=, /v1/resolve?address=, POST\n"
    "/v1/resolve, /v1/barcode.svg?address= or ?code=&rest=, /healthz, and the form page at /.\n"
    "--threads: worker threads, each with its own control and one connection at a time (default:\n"
    "the number of cores, 4 to 64). --cors ORIGIN: let pages from ORIGIN (or * for any) call it.\n"
    "SIGTERM or SIGINT finishes the requests in progress and exits 0.\n",
    {{"listen", true}, {"threads", true}, {"cors", true}},
    RunServe,
};
