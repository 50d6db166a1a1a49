/*
 * Draws a progress line over itself on standard error. Update limits how often Draw runs, and
 * m_bShown records whether a line is on the screen, so that Clear writes nothing when there is
 * none.
 */
#include "batch/Progress.h"

#include <cstdio>
#include <string>

CProgressBar::CProgressBar(bool enabled, std::uint64_t totalBytes)
    : m_bEnabled(enabled), m_nTotalBytes(totalBytes) {}

void CProgressBar::Update(std::uint64_t rows, std::uint64_t bytes) {
    if (!m_bEnabled) return;
    const Clock::time_point now = Clock::now();
    // The first update, and the first after Clear, draws at once.
    if (m_bShown && now - m_lastDraw < std::chrono::milliseconds(100)) return;
    m_lastDraw = now;
    Draw(rows, bytes, std::chrono::duration<double>(now - m_start).count());
}

void CProgressBar::Draw(std::uint64_t rows, std::uint64_t bytes, double seconds) {
    const double rate = seconds > 0 ? rows / seconds : 0;
    std::string line = "\r";
    if (m_nTotalBytes > 0) {
        // Held at 1.0 if more bytes are read than expected; a larger share would make kWidth -
        // filled negative.
        const double share = bytes >= m_nTotalBytes ? 1.0 : double(bytes) / double(m_nTotalBytes);
        constexpr int kWidth = 30;
        const int filled = static_cast<int>(share * kWidth);
        line += "[" + std::string(filled, '#') + std::string(kWidth - filled, '-') + "] ";
        line += std::to_string(static_cast<int>(share * 100)) + "%  ";
        if (share > 0 && seconds > 0.5) {
            // A quarter done after 10 seconds gives 10 * 0.75 / 0.25 = 30, shown as "ETA 0:30".
            const long left = static_cast<long>(seconds * (1 - share) / share + 0.5);
            char eta[32];
            std::snprintf(eta, sizeof eta, "ETA %ld:%02ld  ", left / 60, left % 60);
            line += eta;
        }
    }
    line += std::to_string(rows) + " rows  " + std::to_string(static_cast<long>(rate)) + " rows/s";
    // Erases what a longer earlier line left to the right.
    line += "\x1b[K";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    m_bShown = true;
}

void CProgressBar::Clear() {
    if (!m_bShown) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    m_bShown = false;
}
