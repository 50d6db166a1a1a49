// serve/: `tavesk serve`, the HTTP service, on cpp-httplib. What a request means is CServeApi's
// (ServeApi.h, apart from any socket); the socket side is here: the server with its own connection
// loop (ServeServer.h), the connection stream that bounds a request's head (ServeConnection.h),
// the worker threads and their queue (WorkerQueue.h), the library's refusals as JSON errors
// (LibraryErrors.h), the signal watcher that stops it (SignalWatch.h), the --listen address
// (ListenAddress.h) and the form page compiled in (ServeResources.h, web/).
#pragma once

#include <httplib.h>

class CServeConnection;

// The library's server with our own connection loop: the same keep-alive rules, over a stream that
// bounds each request's head. A head that runs over is answered 431 (see AnswerLibraryError).
class CServeServer : public httplib::Server {
public:
    // Sets the timeouts and limits, the error answers, and one handler for every method and path
    // that hands the request to the calling worker's CServeApi.
    CServeServer();

protected:
    bool process_and_close_socket(socket_t sock) override;

private:
    // Waits for the next request up to the keep-alive time; false when none comes. Once the
    // server is stopping, an idle connection ends within a tenth of a second, and a connection
    // that waited in the queue is served only if its first request has already come.
    bool WaitForRequest(const CServeConnection& connection, bool bFirst) const;
};
