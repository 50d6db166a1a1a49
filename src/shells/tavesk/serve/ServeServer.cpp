#include "serve/ServeServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "serve/LibraryErrors.h"
#include "serve/ServeApi.h"
#include "serve/ServeConnection.h"
#include "serve/WorkerQueue.h"

namespace {

constexpr time_t kReadTimeoutSeconds = 5;
constexpr time_t kWriteTimeoutSeconds = 5;
constexpr time_t kKeepAliveSeconds = 3;
constexpr std::size_t kKeepAliveRequests = 10000;
// Beyond what the library bounds (a request line of 8 KiB, each header line 8 KiB); a head over
// kMaxRequestHeadBytes is cut off while it is read.
constexpr std::size_t kMaxHeaderCount = 100;
constexpr std::size_t kMaxHeaderBytes = 16 * 1024;

// The connection the calling worker serves, for the error handler to ask about its head.
thread_local const CServeConnection* tl_pConnection = nullptr;

bool HeadOverflowed() { return tl_pConnection && tl_pConnection->HeadOverflowed(); }

bool HeadersTooLarge(const httplib::Request& req) {
    if (req.headers.size() > kMaxHeaderCount) return true;
    std::size_t bytes = 0;
    for (const auto& [name, value] : req.headers) bytes += name.size() + value.size() + 4;
    return bytes > kMaxHeaderBytes;
}

void AnswerRequest(const httplib::Request& req, httplib::Response& res) {
    CServeApi* api = CWorkerQueue::ThreadApi();
    if (!api) {
        res.status = 503;
        SetJsonError(res, "unavailable", "this worker has no dictionary");
        return;
    }
    const std::string origin = req.get_header_value("Origin");
    const ServeAnswer answer = api->Handle({req.method, req.target, req.body, origin});
    res.status = answer.nStatus;
    for (const auto& [name, value] : answer.headers) res.set_header(name, value);
    if (!answer.contentType.empty()) res.set_content(answer.body, answer.contentType);
}

}  // namespace

CServeServer::CServeServer() {
    set_read_timeout(kReadTimeoutSeconds, 0);
    set_write_timeout(kWriteTimeoutSeconds, 0);
    set_keep_alive_timeout(kKeepAliveSeconds);
    set_keep_alive_max_count(kKeepAliveRequests);
    set_payload_max_length(kMaxServeBodyBytes);
    set_tcp_nodelay(true);
    // SO_REUSEADDR only: the library's default adds SO_REUSEPORT, which would let a second server
    // bind the same port and take half of its connections.
    set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!HeadersTooLarge(req)) return httplib::Server::HandlerResponse::Unhandled;
        res.status = 431;
        res.set_header("Connection", "close");  // the body, if any, is not read
        AnswerLibraryError(res, HeadOverflowed());
        return httplib::Server::HandlerResponse::Handled;
    });
    set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            AnswerLibraryError(res, HeadOverflowed());
            return httplib::Server::HandlerResponse::Handled;
        }));
    set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        SetJsonError(res, "exception", "the request failed");
    });
    const std::string any = ".*";
    Get(any, AnswerRequest);
    Post(any, AnswerRequest);
    Put(any, AnswerRequest);
    Patch(any, AnswerRequest);
    Delete(any, AnswerRequest);
    Options(any, AnswerRequest);
}

bool CServeServer::process_and_close_socket(socket_t sock) {
    bool ok = false;
    {
        CServeConnection connection(sock, kReadTimeoutSeconds, kWriteTimeoutSeconds);
        tl_pConnection = &connection;
        for (std::size_t count = keep_alive_max_count_; count > 0; --count) {
            if (!WaitForRequest(connection, count == keep_alive_max_count_)) break;
            connection.BeginRequest();
            bool closed = false;
            ok = process_request(connection, count == 1, closed, [](httplib::Request&) {});
            if (!ok || closed) break;
        }
        tl_pConnection = nullptr;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

bool CServeServer::WaitForRequest(const CServeConnection& connection, bool bFirst) const {
    constexpr int kSliceMs = 100;
    for (time_t waited = 0; waited < keep_alive_timeout_sec_ * 1000; waited += kSliceMs) {
        if (svr_sock_ == INVALID_SOCKET) return bFirst && connection.WaitReadable(0);
        if (connection.WaitReadable(kSliceMs)) return true;
    }
    return false;
}
