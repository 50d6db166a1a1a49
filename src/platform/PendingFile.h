// Replacing a file that readers may hold: the new one is written under a temporary name beside the
// target and renamed onto it only when complete, so that a reader sees the old file or the new one,
// never a part. POSIX only, where the dictionary builder runs.
#pragma once

#include <string>

#include "platform/File.h"

// A temporary file beside `target` (a path in the file system's own encoding), removed unless
// renamed into place.
class CPendingFile {
public:
    explicit CPendingFile(std::string target);
    ~CPendingFile();
    CPendingFile(const CPendingFile&) = delete;
    CPendingFile& operator=(const CPendingFile&) = delete;

    // Opens the temporary file for writing; raises CFileException when it cannot be.
    void Open(CFile& file) const;
    // Renames it onto the target; raises CFileException when that fails.
    void Commit();
    const std::string& Target() const { return m_strTarget; }

private:
    std::string m_strTarget;
    std::string m_strTemp;
    bool m_bCommitted = false;
};

// Raises CFileException when `path` is there but is no file (its rename would fail after another
// target was already replaced), or when a reader holds the advisory read lock that CFile takes on
// it (platform/File.h): a file in use is not replaced.
void CheckNotInUse(const std::string& path);
