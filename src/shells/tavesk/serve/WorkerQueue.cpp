/*
 * Passes tasks from enqueue to the worker threads through one bounded deque guarded by m_mutex.
 * Each worker builds its own handler, publishes it through a thread-local pointer and runs tasks
 * until shutdown is called and the deque is empty. BeginStop only lifts the bound; shutdown also
 * ends and joins the workers.
 */
#include "serve/WorkerQueue.h"

#include <memory>

#include "host/ConsoleUi.h"
#include "host/ControlHost.h"

namespace {

// With 8 workers, enqueue waits once 32 tasks are queued; tasks already running are not counted.
constexpr std::size_t kQueuedConnectionsPerThread = 4;

// One worker's own control and request handler, created on the worker's thread.
struct ServeWorker {
    explicit ServeWorker(const ServeOptions& options)
        : ui(TextEncoding::utf8), host(ui), api(host, options) {}
    // The order matters: host is built on ui and api on host, and they are destroyed in reverse.
    CConsoleUi ui;
    CControlHost host;
    CServeApi api;
};

thread_local CServeApi* tl_pApi = nullptr;

}  // namespace

CWorkerQueue::CWorkerQueue(std::size_t count, std::string dicPath, ServeOptions options)
    : m_nCapacity(count * kQueuedConnectionsPerThread),
      m_strDicPath(std::move(dicPath)),
      m_options(std::move(options)) {
    for (std::size_t k = 0; k < count; ++k) m_threads.emplace_back([this] { Work(); });
}

CWorkerQueue::~CWorkerQueue() { shutdown(); }

CServeApi* CWorkerQueue::ThreadApi() { return tl_pApi; }

void CWorkerQueue::enqueue(std::function<void()> fn) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_notFull.wait(lock, [this] { return m_tasks.size() < m_nCapacity || m_bStopping; });
    m_tasks.push_back(std::move(fn));
    m_notEmpty.notify_one();
}

void CWorkerQueue::BeginStop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStopping = true;
    m_notFull.notify_all();
}

void CWorkerQueue::shutdown() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
        m_bShutdown = true;
    }
    m_notEmpty.notify_all();
    m_notFull.notify_all();
    for (std::thread& thread : m_threads) {
        // The destructor calls shutdown again, when the threads may already be joined.
        if (thread.joinable()) thread.join();
    }
}

void CWorkerQueue::Work() {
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
    // A worker whose setup failed still takes tasks, which then find ThreadApi null.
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
        // Runs outside the lock, so other workers and enqueue can go on meanwhile.
        task();
    }
    tl_pApi = nullptr;
}
