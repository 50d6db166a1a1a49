// The process's resident set size, for the benchmarks' memory-growth figures.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

// VmRSS in kB, or -1 where /proc is not there.
inline long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}
