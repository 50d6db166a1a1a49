/*
 * Gives a fuzzing process one scratch folder and replaces whole files there, so raw input can
 * reach code that opens paths.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

const std::string& FuzzScratchDir() {
    static const std::string dir = [] {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        // The process id keeps parallel runs from overwriting each other's files.
        const std::filesystem::path path = base / ("tavesk-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return dir;
}

void WriteFile(const std::string& path, const unsigned char* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    // With size 0 the file still ends up empty, since "wb" already truncated it.
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}
