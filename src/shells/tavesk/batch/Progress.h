// A one-line progress display on standard error: rows, rate and, when the input's size is known,
// a bar with the share done and the time left. Redrawn at most ten times a second.
#pragma once

#include <chrono>
#include <cstdint>

class CProgressBar {
public:
    // totalBytes: the input's size, or 0 when it is not known (a pipe).
    CProgressBar(bool enabled, std::uint64_t totalBytes);

    void Update(std::uint64_t rows, std::uint64_t bytes);
    // Erases the line, so that other output on standard error starts clean.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    void Draw(std::uint64_t rows, std::uint64_t bytes, double seconds);

    bool m_bEnabled;
    std::uint64_t m_nTotalBytes;
    Clock::time_point m_start = Clock::now();
    Clock::time_point m_lastDraw{};
    bool m_bShown = false;
};
