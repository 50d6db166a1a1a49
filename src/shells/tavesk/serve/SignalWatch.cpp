/*
 * Waits with sigwait on an ordinary thread, so the stop callback may take locks, which a signal
 * handler must not.
 */
#include "serve/SignalWatch.h"

#include <pthread.h>
#include <signal.h>

namespace {

const sigset_t& WatchedSignals() {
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

}  // namespace

CSignalWatch::CSignalWatch(std::function<void()> stop) {
    m_thread = std::thread([stop = std::move(stop), this] {
        int signal = 0;
        sigwait(&WatchedSignals(), &signal);
        if (signal == SIGUSR1) return;
        m_bSignalled = true;
        stop();
    });
}

CSignalWatch::~CSignalWatch() {
    // Blocked in the watching thread, SIGUSR1 stays pending until sigwait takes it, so one sent
    // early is not lost.
    pthread_kill(m_thread.native_handle(), SIGUSR1);
    m_thread.join();
}

void CSignalWatch::BlockSignals() { pthread_sigmask(SIG_BLOCK, &WatchedSignals(), nullptr); }
