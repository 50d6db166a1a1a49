// The workers of `tavesk serve`: the library's task queue with a fixed set of threads, each with
// its own control with the dictionary open and its own request handler, and a bound on the
// connections waiting for one. While the queue is full the accepting thread waits, so the kernel's
// backlog holds the rest.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "serve/ServeApi.h"

class CWorkerQueue : public httplib::TaskQueue {
public:
    // count workers, each opening dicPath (UTF-8); at most kQueuedConnectionsPerThread connections
    // a worker wait.
    CWorkerQueue(std::size_t count, std::string dicPath, ServeOptions options);
    ~CWorkerQueue() override;

    void enqueue(std::function<void()> fn) override;
    // Lets a waiting enqueue through, so that the accepting thread sees the stop.
    void BeginStop();
    // Runs what is queued, then ends the workers.
    void shutdown() override;

    // The request handler of the calling worker thread; null on any other thread, or when the
    // worker could not open the dictionary.
    static CServeApi* ThreadApi();

private:
    void Work();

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
