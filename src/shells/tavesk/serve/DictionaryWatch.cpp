/*
 * A thread calls the server's Reload once a period until the destructor sets the stop flag, wakes
 * it and joins.
 */
#include "serve/DictionaryWatch.h"

CDictionaryWatch::CDictionaryWatch(CServeServer& server) {
    m_thread = std::thread([this, &server] {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_wake.wait_for(lock, kDictionaryWatchPeriod, [this] { return m_bStop; })) {
            // Unlocked, so the destructor can set the flag during a reload.
            lock.unlock();
            server.Reload(true);
            lock.lock();
        }
    });
}

CDictionaryWatch::~CDictionaryWatch() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}
