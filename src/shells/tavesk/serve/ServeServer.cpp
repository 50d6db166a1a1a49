#include "serve/ServeServer.h"

#include <sys/stat.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/ConsoleUi.h"
#include "host/ControlHost.h"
#include "serve/ServeSession.h"

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// After a failed accept (no file descriptor left, say) the acceptor waits this long, rather than
// spin, before it accepts again.
constexpr std::chrono::milliseconds kAcceptRetry{50};
// How often each loop looks for connections past their deadline: a deadline holds within this.
constexpr std::chrono::milliseconds kSweepPeriod{100};

// A loop's control and request handler over one dictionary, created on the loop's thread.
struct ServeWorker {
    ServeWorker(const ServeOptions& options, const ServeDictionaryInfo& info)
        : ui(TextEncoding::utf8), host(ui), api(host, options, info) {}
    // Opens the files info names; false (said on standard error) when they fail.
    bool Open(const ServeDictionaryInfo& info) {
        return host.Call("Initialize", ToControlText(info.file, TextEncoding::utf8)).value.b;
    }
    CConsoleUi ui;
    CControlHost host;
    CServeApi api;
};

// Which two files a dictionary path leads to now: each one's device, file number, size and times.
struct CPairIdentity {
    struct CFileStamp {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        long long mtime = 0;
        bool operator==(const CFileStamp&) const = default;
    };
    CFileStamp index, data;
    bool operator==(const CPairIdentity&) const = default;
};

bool StampOf(const std::string& path, CPairIdentity::CFileStamp& stamp) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    stamp = {st.st_dev, st.st_ino, st.st_size,
             static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    return true;
}

// The index file `path` leads to (its symlinks followed) and the identity of the pair; false when
// either file is missing.
bool FollowDictionaryPath(const std::string& path, std::string& file, CPairIdentity& identity) {
    std::error_code ec;
    std::filesystem::path index = std::filesystem::canonical(path, ec);
    if (ec) return false;
    std::filesystem::path data = index;
    data.replace_extension(".dat");
    file = index.string();
    return StampOf(file, identity.index) && StampOf(data.string(), identity.data);
}

std::string NowUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

// One event loop: its io_context, run by one thread, and what its sessions share.
class CServeLoop {
public:
    // One thread runs the context (the hint lets Asio skip the hand-offs between threads it
    // would otherwise make); the other loops' threads only post to it.
    CServeLoop() : m_context(1), m_work(asio::make_work_guard(m_context)), m_sweep(m_context) {}
    // Every kSweepPeriod, closes the sessions past their deadline; ends once the loop drains and
    // has no session left.
    void Sweep();

    asio::io_context m_context;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    asio::steady_timer m_sweep;
    ServeLoopState m_state;
    std::unique_ptr<ServeWorker> m_pWorker;  // on the loop's thread; m_state.pApi is its api
};

void CServeLoop::Sweep() {
    const auto now = std::chrono::steady_clock::now();
    const std::vector<CServeSession*> open(m_state.sessions.begin(), m_state.sessions.end());
    for (CServeSession* session : open) session->CloseIfLate(now);
    if (m_state.bDraining && m_state.sessions.empty()) return;
    m_sweep.expires_after(kSweepPeriod);
    m_sweep.async_wait([this](const boost::system::error_code& ec) {
        if (!ec) Sweep();
    });
}

struct CServeServer::Impl {
    Impl(std::size_t threads, std::string dicPath, ServeOptions options, ServeLimits limits)
        : m_strDicPath(std::move(dicPath)), m_options(std::move(options)), m_limits(limits) {
        for (std::size_t k = 0; k < threads; ++k) {
            m_loops.push_back(std::make_unique<CServeLoop>());
            m_loops.back()->m_state.pLimits = &m_limits;
            m_loops.back()->m_state.pConnections = &m_nConnections;
        }
        m_acceptor.emplace(m_loops.front()->m_context);
        m_retry.emplace(m_loops.front()->m_context);
    }

    void Accept();
    void OnAccepted(const boost::system::error_code& ec, tcp::socket socket, CServeLoop& loop);
    void RunLoop(CServeLoop& loop);
    void Drain();
    bool Reload(bool quiet);
    // The files the path leads to when the server starts.
    void FollowAtStart();

    std::string m_strDicPath;  // under m_reloadMutex
    std::function<std::optional<std::string>()> m_fnChoosePath;
    std::mutex m_reloadMutex;
    ServeDictionaryInfo m_info;             // what the loops answer from; under m_reloadMutex
    CPairIdentity m_loaded;                 // its files
    std::optional<CPairIdentity> m_failed;  // files that failed a reload, not tried again quietly
    bool m_bDraining = false;               // under m_reloadMutex
    const ServeOptions m_options;
    const ServeLimits m_limits;
    std::vector<std::unique_ptr<CServeLoop>> m_loops;
    std::optional<tcp::acceptor> m_acceptor;
    std::optional<asio::steady_timer> m_retry;
    std::atomic<std::size_t> m_nConnections = 0;
    std::size_t m_nNextLoop = 0;
    bool m_bStopped = false;  // on the acceptor's loop
};

void CServeServer::Impl::Accept() {
    CServeLoop& loop = *m_loops[m_nNextLoop];
    m_nNextLoop = (m_nNextLoop + 1) % m_loops.size();
    m_acceptor->async_accept(
        loop.m_context, [this, &loop](const boost::system::error_code& ec, tcp::socket socket) {
            OnAccepted(ec, std::move(socket), loop);
        });
}

void CServeServer::Impl::OnAccepted(const boost::system::error_code& ec, tcp::socket socket,
                                    CServeLoop& loop) {
    if (m_bStopped) return;
    if (ec) {
        m_retry->expires_after(kAcceptRetry);
        m_retry->async_wait([this](const boost::system::error_code& waited) {
            if (!waited && !m_bStopped) Accept();
        });
        return;
    }
    if (++m_nConnections > m_limits.nMaxConnections) {
        --m_nConnections;
        boost::system::error_code ignored;
        socket.close(ignored);  // over the bound: closed at once, nothing read or written
    } else {
        asio::post(loop.m_context, [&loop, socket = std::move(socket)]() mutable {
            std::make_shared<CServeSession>(std::move(socket), loop.m_state)->Start();
        });
    }
    Accept();
}

void CServeServer::Impl::FollowAtStart() {
    std::lock_guard<std::mutex> lock(m_reloadMutex);
    m_info = {m_strDicPath, m_strDicPath, NowUtc()};
    FollowDictionaryPath(m_strDicPath, m_info.file, m_loaded);
}

void CServeServer::Impl::RunLoop(CServeLoop& loop) {
    try {
        ServeDictionaryInfo info;
        {
            std::lock_guard<std::mutex> lock(m_reloadMutex);
            info = m_info;
        }
        auto worker = std::make_unique<ServeWorker>(m_options, info);
        if (worker->Open(info)) {
            loop.m_state.pApi = &worker->api;
            loop.m_pWorker = std::move(worker);
        }
    } catch (const std::exception& e) {
        PrintError(std::string("event loop: ") + e.what());
    }
    loop.Sweep();
    loop.m_context.run();
    loop.m_state.pApi = nullptr;
    loop.m_pWorker.reset();
}

bool CServeServer::Impl::Reload(bool quiet) {
    std::lock_guard<std::mutex> lock(m_reloadMutex);
    if (m_bDraining) return false;
    if (m_fnChoosePath) {
        if (std::optional<std::string> chosen = m_fnChoosePath()) m_strDicPath = std::move(*chosen);
    }
    ServeDictionaryInfo info{m_strDicPath, "", NowUtc()};
    CPairIdentity identity;
    if (!FollowDictionaryPath(m_strDicPath, info.file, identity)) {
        if (!quiet)
            PrintError("reload: " + m_strDicPath + " leads to no dictionary; still serving " +
                       m_info.file);
        return false;
    }
    if (identity == m_loaded || (quiet && identity == m_failed)) {
        if (!quiet)
            PrintError("reload: " + m_strDicPath + " still leads to " + m_info.file +
                       ", unchanged");
        return false;
    }
    // The new files opened and checked once here; each loop's control then shares their image.
    auto checked = std::make_shared<ServeWorker>(m_options, info);
    if (!checked->Open(info)) {
        m_failed = identity;
        PrintError("reload: " + info.file + " fails its checks; still serving " + m_info.file);
        return false;
    }
    for (auto& loop : m_loops) {
        asio::post(loop->m_context, [this, checked, info, &loop = *loop] {
            if (loop.m_state.bDraining) return;
            auto worker = std::make_unique<ServeWorker>(m_options, info);
            if (!worker->Open(info)) return;  // said why; this loop keeps the old files
            // Requests are answered one at a time on this thread: none is in progress here, and
            // the old control (and, after the last loop, its image) goes now.
            loop.m_state.pApi = &worker->api;
            loop.m_pWorker = std::move(worker);
        });
    }
    m_loaded = identity;
    m_failed.reset();
    m_info = info;
    std::fprintf(stderr, "tavesk: serving %s, loaded %s\n", info.file.c_str(),
                 info.loadedAt.c_str());
    return true;
}

void CServeServer::Impl::Drain() {
    {
        std::lock_guard<std::mutex> lock(m_reloadMutex);
        m_bDraining = true;
    }
    asio::post(m_loops.front()->m_context, [this] {
        m_bStopped = true;
        boost::system::error_code ignored;
        m_acceptor->close(ignored);
        m_retry->cancel();
    });
    for (auto& loop : m_loops) {
        asio::post(loop->m_context, [&loop = *loop] {
            loop.m_state.bDraining = true;
            const std::vector<CServeSession*> open(loop.m_state.sessions.begin(),
                                                   loop.m_state.sessions.end());
            for (CServeSession* session : open) session->Drain();
            loop.m_work.reset();  // the loop ends with its last connection
        });
    }
}

CServeServer::CServeServer(std::size_t threads, std::string dicPathUtf8, ServeOptions options,
                           ServeLimits limits)
    : m_pImpl(std::make_unique<Impl>(threads, std::move(dicPathUtf8), std::move(options), limits)) {
}

CServeServer::~CServeServer() = default;

int CServeServer::Bind(const ListenAddress& address, std::string& why) {
    boost::system::error_code ec;
    tcp::resolver resolver(m_pImpl->m_loops.front()->m_context);
    const auto found =
        resolver.resolve(address.host, std::to_string(address.port),
                         tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) {
        why = ec ? ec.message() : "the host name has no address";
        return -1;
    }
    const tcp::endpoint endpoint = found.begin()->endpoint();
    tcp::acceptor& acceptor = *m_pImpl->m_acceptor;
    acceptor.open(endpoint.protocol(), ec);
    // SO_REUSEADDR only: SO_REUSEPORT would let a second server bind the same port and take half
    // of its connections.
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        why = ec.message();
        return -1;
    }
    return acceptor.local_endpoint().port();
}

void CServeServer::Run() {
    m_pImpl->FollowAtStart();
    asio::post(m_pImpl->m_loops.front()->m_context, [this] { m_pImpl->Accept(); });
    std::vector<std::thread> threads;
    for (auto& loop : m_pImpl->m_loops) {
        threads.emplace_back([this, &loop = *loop] { m_pImpl->RunLoop(loop); });
    }
    for (std::thread& thread : threads) thread.join();
}

void CServeServer::Drain() { m_pImpl->Drain(); }

bool CServeServer::Reload(bool quiet) { return m_pImpl->Reload(quiet); }

void CServeServer::ChoosePathAtReload(std::function<std::optional<std::string>()> choose) {
    m_pImpl->m_fnChoosePath = std::move(choose);
}
