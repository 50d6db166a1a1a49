// tavesk serve: the HTTP service and the address form page, on cpp-httplib. The sockets, limits,
// worker threads and signals live here; what a request means is CServeApi's (ServeApi.h).
//
// Each worker thread owns one control with the dictionary open and serves one connection at a time
// (keep-alive included); accepted connections wait in a bounded queue, and while it is full the
// server accepts no more, so the kernel's backlog holds the rest. SIGTERM or SIGINT stops
// accepting, lets every request in progress finish and be answered, and exits 0.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "commands/Commands.h"
#include "host/ConsoleUi.h"
#include "dic/Dictionary.h"
#include "cli/ExitStatus.h"
#include "serve/ServeApi.h"
#include "serve/ServeConnection.h"

namespace {

constexpr int kDefaultPort = 8080;
constexpr long kMaxThreads = 256;
constexpr std::size_t kQueuedConnectionsPerThread = 4;
constexpr time_t kReadTimeoutSeconds = 5;
constexpr time_t kWriteTimeoutSeconds = 5;
constexpr time_t kKeepAliveSeconds = 3;
constexpr std::size_t kKeepAliveRequests = 10000;
// Beyond what the library bounds (a request line of 8 KiB, each header line 8 KiB); a head over
// kMaxRequestHeadBytes is cut off while it is read.
constexpr std::size_t kMaxHeaderCount = 100;
constexpr std::size_t kMaxHeaderBytes = 16 * 1024;

struct ListenAddress {
    std::string host = "127.0.0.1";
    int port = kDefaultPort;
};

// "HOST:PORT", "[IPv6]:PORT" or ":PORT" (loopback); port 0 takes a free one.
ListenAddress ParseListen(const std::string& text) {
    ListenAddress address;
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) throw CUsageError("--listen wants HOST:PORT, not " + text);
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    if (!host.empty()) address.host = host;
    address.port = static_cast<int>(ParseNumberOption("listen", text.substr(colon + 1), 0, 65535));
    return address;
}

// One worker's own control and request handler, created on the worker's thread.
struct ServeWorker {
    explicit ServeWorker(const ServeOptions& options)
        : ui(TextEncoding::utf8), host(ui), api(host, options) {}
    CConsoleUi ui;
    CControlHost host;
    CServeApi api;
};

thread_local CServeApi* tl_pApi = nullptr;

// The library's task queue with a fixed set of workers, each with its own control, and a bound
// on the connections waiting for one.
class CWorkerQueue : public httplib::TaskQueue {
public:
    CWorkerQueue(std::size_t count, std::string dicPath, ServeOptions options)
        : m_nCapacity(count * kQueuedConnectionsPerThread),
          m_strDicPath(std::move(dicPath)),
          m_options(std::move(options)) {
        for (std::size_t k = 0; k < count; ++k) m_threads.emplace_back([this] { Work(); });
    }

    void enqueue(std::function<void()> fn) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_notFull.wait(lock, [this] { return m_tasks.size() < m_nCapacity || m_bStopping; });
        m_tasks.push_back(std::move(fn));
        m_notEmpty.notify_one();
    }

    // Lets a waiting enqueue through, so that the accepting thread sees the stop.
    void BeginStop() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
        m_notFull.notify_all();
    }

    ~CWorkerQueue() override { shutdown(); }

    // Runs what is queued, then ends the workers.
    void shutdown() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStopping = true;
            m_bShutdown = true;
        }
        m_notEmpty.notify_all();
        m_notFull.notify_all();
        for (std::thread& thread : m_threads) {
            if (thread.joinable()) thread.join();
        }
    }

private:
    void Work() {
        std::unique_ptr<ServeWorker> worker;
        try {
            worker = std::make_unique<ServeWorker>(m_options);
            if (worker->host.Call("Initialize", ToControlText(m_strDicPath, TextEncoding::utf8))
                    .value.b) {
                tl_pApi = &worker->api;
            }
        } catch (const std::exception& e) {
            PrintError(std::string("worker: ") + e.what());
        }
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_notEmpty.wait(lock, [this] { return !m_tasks.empty() || m_bShutdown; });
                if (m_tasks.empty()) break;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
                m_notFull.notify_one();
            }
            task();
        }
        tl_pApi = nullptr;
    }

    const std::size_t m_nCapacity;
    const std::string m_strDicPath;
    const ServeOptions m_options;
    std::mutex m_mutex;
    std::condition_variable m_notEmpty;
    std::condition_variable m_notFull;
    std::deque<std::function<void()>> m_tasks;
    bool m_bStopping = false;
    bool m_bShutdown = false;
    std::vector<std::thread> m_threads;
};

// What the library is given as its task queue: it deletes its queue when it stops listening, while
// the workers' queue must outlive the signal watcher that stops it.
class CQueueProxy : public httplib::TaskQueue {
public:
    explicit CQueueProxy(CWorkerQueue& queue) : m_queue(queue) {}
    void enqueue(std::function<void()> fn) override { m_queue.enqueue(std::move(fn)); }
    void shutdown() override { m_queue.shutdown(); }

private:
    CWorkerQueue& m_queue;
};

// The library's server with our own connection loop: the same keep-alive rules, over a stream that
// bounds each request's head. A head that runs over is answered 431 (see AnswerLibraryError).
thread_local const CServeConnection* tl_pConnection = nullptr;

class CServeServer : public httplib::Server {
protected:
    bool process_and_close_socket(socket_t sock) override {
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

private:
    // Waits for the next request up to the keep-alive time; false when none comes. Once the
    // server is stopping, an idle connection ends within a tenth of a second, and a connection
    // that waited in the queue is served only if its first request has already come.
    bool WaitForRequest(const CServeConnection& connection, bool bFirst) const {
        constexpr int kSliceMs = 100;
        for (time_t waited = 0; waited < keep_alive_timeout_sec_ * 1000; waited += kSliceMs) {
            if (svr_sock_ == INVALID_SOCKET) return bFirst && connection.WaitReadable(0);
            if (connection.WaitReadable(kSliceMs)) return true;
        }
        return false;
    }
};

void SetJsonError(httplib::Response& res, const char* code, const char* message) {
    const nlohmann::json body{{"error", {{"code", code}, {"message", message}}}};
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

// The library's own refusals (malformed request, 413, 414, ...) with a JSON body like ours.
void AnswerLibraryError(httplib::Response& res) {
    if (!res.body.empty()) return;
    if (tl_pConnection && tl_pConnection->HeadOverflowed()) {
        res.status = 431;
        res.set_header("Connection", "close");
    }
    switch (res.status) {
        case 413:
            SetJsonError(res, "too-large", "the body is over 1 MiB");
            break;
        case 414:
            SetJsonError(res, "uri-too-long", "the request line is over 8 KiB");
            break;
        case 431:
            SetJsonError(res, "headers-too-large", "too many or too long headers");
            break;
        case 404:
            SetJsonError(res, "not-found", "no such resource");
            break;
        default:
            SetJsonError(res, "bad-request", "the request is malformed");
            break;
    }
}

bool HeadersTooLarge(const httplib::Request& req) {
    if (req.headers.size() > kMaxHeaderCount) return true;
    std::size_t bytes = 0;
    for (const auto& [name, value] : req.headers) bytes += name.size() + value.size() + 4;
    return bytes > kMaxHeaderBytes;
}

void AnswerRequest(const httplib::Request& req, httplib::Response& res) {
    CServeApi* api = tl_pApi;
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

void ConfigureServer(CServeServer& server) {
    server.set_read_timeout(kReadTimeoutSeconds, 0);
    server.set_write_timeout(kWriteTimeoutSeconds, 0);
    server.set_keep_alive_timeout(kKeepAliveSeconds);
    server.set_keep_alive_max_count(kKeepAliveRequests);
    server.set_payload_max_length(kMaxServeBodyBytes);
    server.set_tcp_nodelay(true);
    // SO_REUSEADDR only: the library's default adds SO_REUSEPORT, which would let a second server
    // bind the same port and take half of its connections.
    server.set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!HeadersTooLarge(req)) return httplib::Server::HandlerResponse::Unhandled;
        res.status = 431;
        res.set_header("Connection", "close");  // the body, if any, is not read
        AnswerLibraryError(res);
        return httplib::Server::HandlerResponse::Handled;
    });
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            AnswerLibraryError(res);
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            res.status = 500;
            SetJsonError(res, "exception", "the request failed");
        });
    const std::string any = ".*";
    server.Get(any, AnswerRequest);
    server.Post(any, AnswerRequest);
    server.Put(any, AnswerRequest);
    server.Patch(any, AnswerRequest);
    server.Delete(any, AnswerRequest);
    server.Options(any, AnswerRequest);
}

// Waits for SIGTERM or SIGINT (blocked in every thread) and stops the server; SIGUSR1 only wakes
// it when the server ended by itself.
class CSignalWatch {
public:
    CSignalWatch(CServeServer& server, CWorkerQueue& queue) {
        m_thread = std::thread([&server, &queue, this] {
            int signal = 0;
            sigwait(&Signals(), &signal);
            if (signal == SIGUSR1) return;
            m_bSignalled = true;
            queue.BeginStop();
            server.stop();
        });
    }
    bool Signalled() const { return m_bSignalled; }
    ~CSignalWatch() {
        pthread_kill(m_thread.native_handle(), SIGUSR1);
        m_thread.join();
    }
    // Blocks the signals in this thread and every thread created after it.
    static void BlockSignals() { pthread_sigmask(SIG_BLOCK, &Signals(), nullptr); }

private:
    static const sigset_t& Signals() {
        static const sigset_t set = [] {
            sigset_t s;
            sigemptyset(&s);
            sigaddset(&s, SIGTERM);
            sigaddset(&s, SIGINT);
            sigaddset(&s, SIGUSR1);
            return s;
        }();
        return set;
    }
    std::thread m_thread;
    std::atomic<bool> m_bSignalled = false;
};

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

    std::string whyNone;
    const auto dicPath = ChooseDictionary(context, whyNone);
    if (!dicPath) {
        PrintError(whyNone);
        return kExitDictionary;
    }
    {
        CConsoleUi ui(context.encoding);
        CControlHost check(ui);
        if (const int status = OpenDictionaryAt(check, ui, context, *dicPath)) return status;
    }
    const std::string dicUtf8 = HostTextToUtf8(*dicPath, context.encoding);

    signal(SIGPIPE, SIG_IGN);
    CSignalWatch::BlockSignals();
    CWorkerQueue queue(threads, dicUtf8, options);
    CServeServer server;
    server.new_task_queue = [&queue] { return new CQueueProxy(queue); };
    ConfigureServer(server);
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
    CSignalWatch watch(server, queue);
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
