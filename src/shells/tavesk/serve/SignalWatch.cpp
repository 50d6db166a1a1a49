/*
 * Takes the watched signals with sigwait on one thread, so the callbacks run as ordinary code and
 * not inside a signal handler; BlockSignals has to run first, since each of these signals ends the
 * process by default.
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
        sigaddset(&s, SIGHUP);
        return s;
    }();
    return set;
}

}  // namespace

CSignalWatch::CSignalWatch(std::function<void()> stop, std::function<void()> reload) {
    // Started in the body, when m_bSignalled, declared after m_thread, is already initialised.
    m_thread = std::thread([stop = std::move(stop), reload = std::move(reload), this] {
        for (;;) {
            int signal = 0;
            sigwait(&WatchedSignals(), &signal);
            if (signal == SIGUSR1) return;
            if (signal == SIGHUP) {
                reload();
                continue;
            }
            m_bSignalled = true;
            stop();
            return;
        }
    });
}

CSignalWatch::~CSignalWatch() {
    // The signal is blocked, so if a reload is running it stays pending until the next sigwait
    // takes it.
    pthread_kill(m_thread.native_handle(), SIGUSR1);
    m_thread.join();
}

void CSignalWatch::BlockSignals() { pthread_sigmask(SIG_BLOCK, &WatchedSignals(), nullptr); }
