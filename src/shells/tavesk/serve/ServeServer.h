// serve/: `tavesk serve`, the HTTP service, event-driven on Boost.Beast and Boost.Asio. What a
// request means is CServeApi's (ServeApi.h, apart from any socket); the socket side is here: the
// event loops and the acceptor (ServeServer.h), one connection's reading, deadlines and answers
// (ServeSession.h), the protocol's refusals as JSON errors (ProtocolErrors.h), the signal watcher
// that stops it (SignalWatch.h), the --listen address (ListenAddress.h) and the form page
// compiled in (ServeResources.h, web/).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "serve/ListenAddress.h"
#include "serve/ServeApi.h"

// The deadlines and bounds of the connections. No deadline holds a thread: each connection keeps
// the time its wait must end by, and its loop closes it once that has passed (within 100 ms).
struct ServeLimits {
    std::chrono::milliseconds head{10000};   // the request head, from its first byte
    std::chrono::milliseconds body{10000};   // the body, from the end of the head
    std::chrono::milliseconds idle{30000};   // a keep-alive connection waiting for a request
    std::chrono::milliseconds write{10000};  // the client reading its answer
    std::size_t nMaxConnections = 10000;     // beyond it a new connection is closed at once
};

class CServeLoop;

// The server: `threads` event loops, each on its own thread with its own control over the shared
// dictionary image, and one acceptor that hands each connection to the next loop in turn. The
// path given is followed when the server starts and at each reload; the files it led to are what
// every loop answers from until the next.
class CServeServer {
public:
    CServeServer(std::size_t threads, std::string dicPathUtf8, ServeOptions options,
                 ServeLimits limits);
    ~CServeServer();
    CServeServer(const CServeServer&) = delete;
    CServeServer& operator=(const CServeServer&) = delete;

    // Opens the listening socket: the port bound (the one taken for port 0), or -1 with the
    // system's reason in why.
    int Bind(const ListenAddress& address, std::string& why);
    // Runs the loops until a drain has ended every connection.
    void Run();
    // From any thread: stops accepting, closes the idle connections, lets the requests in progress
    // finish (each within its deadline), and so ends Run.
    void Drain();
    // From any thread: when the dictionary path now leads to other files than those loaded (a
    // switched symlink, a rebuilt dictionary), opens and checks them, then turns every loop's new
    // requests to them; a request in progress finishes on the old files, which are let go after
    // it. Files that fail their checks are logged on standard error and the old ones go on
    // serving. With `quiet`, unchanged files, and files that failed before and have not changed
    // since, are passed over without a word (the --watch poll). True when it switched.
    bool Reload(bool quiet = false);
    // For a dictionary the defaults chose (no --dic, no TAVESK_DIC): each reload asks `choose`
    // for the path anew, so that a first `tavesk update` (DIR/current appearing) is followed too.
    // Call before Run.
    void ChoosePathAtReload(std::function<std::optional<std::string>()> choose);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
