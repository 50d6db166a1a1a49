// The stop of `tavesk serve`: a thread that waits for SIGTERM or SIGINT and then runs the stop it
// was given. The signals are blocked in every thread (BlockSignals before any thread is made), so
// this thread alone receives them.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

class CSignalWatch {
public:
    explicit CSignalWatch(std::function<void()> stop);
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
