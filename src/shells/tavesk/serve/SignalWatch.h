// The signals of `tavesk serve`: a thread that waits for them, runs the reload it was given at each
// SIGHUP, and the stop at SIGTERM or SIGINT, after which it ends. The signals are blocked in every
// thread (BlockSignals before any thread is made), so this thread alone receives them.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

class CSignalWatch {
public:
    CSignalWatch(std::function<void()> stop, std::function<void()> reload);
    // Ends the watching thread when the server ended by itself (SIGUSR1 wakes it).
    ~CSignalWatch();
    CSignalWatch(const CSignalWatch&) = delete;
    CSignalWatch& operator=(const CSignalWatch&) = delete;

    bool Signalled() const { return m_bSignalled; }
    // Blocks the signals in this thread and every thread created after it.
    static void BlockSignals();

private:
    std::thread m_thread;
    std::atomic<bool> m_bSignalled = false;
};
