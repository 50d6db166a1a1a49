// `tavesk serve --watch`: a thread that looks every kDictionaryWatchPeriod whether the dictionary
// path leads to other files (DIR/current switched by `tavesk update`, a rebuilt dictionary) and
// then has the server reload. A poll of two stat calls rather than inotify, so that a symlink
// switched anywhere on the path is seen too.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "serve/ServeServer.h"

constexpr std::chrono::milliseconds kDictionaryWatchPeriod{250};

class CDictionaryWatch {
public:
    explicit CDictionaryWatch(CServeServer& server);
    ~CDictionaryWatch();  // ends the thread
    CDictionaryWatch(const CDictionaryWatch&) = delete;
    CDictionaryWatch& operator=(const CDictionaryWatch&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bStop = false;
    std::thread m_thread;
};
