/*
 * Writes a file under a temporary name beside its target and puts it in place only once it is
 * complete. Open opens the temporary file for writing, Commit renames it over the target, and
 * destruction without a successful Commit deletes it. CheckNotInUse separately refuses a path that
 * is locked or not a regular file.
 */
#include "platform/PendingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/Codepage.h"
#include "platform/Errors.h"

CPendingFile::CPendingFile(std::string target)
    : m_strTarget(std::move(target)),
      m_strTemp(m_strTarget + ".part-" + std::to_string(::getpid())) {}

CPendingFile::~CPendingFile() {
    if (!m_bCommitted) {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove(m_strTemp, ec);
    }
}

void CPendingFile::Open(CFile& file) const {
    // CFile takes code page 932 paths; these are the file system's.
    if (!file.OpenForWrite(Utf8ToCp932(m_strTemp))) {
        throw CFileException(CFileException::writeError, "cannot write " + m_strTemp);
    }
}

void CPendingFile::Commit() {
    std::error_code ec;
    std::filesystem::rename(m_strTemp, m_strTarget, ec);
    if (ec) {
        throw CFileException(CFileException::writeError,
                             "cannot rename " + m_strTemp + ": " + ec.message());
    }
    m_bCommitted = true;
}

void CheckNotInUse(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        throw CFileException(CFileException::generic, path + " is not a file");
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    // A zero l_len covers the whole file. F_GETLK places no lock: it answers F_UNLCK if a write
    // lock would be granted, else describes a conflicting one.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    if (locked) {
        throw CFileException(CFileException::generic,
                             path + " is open in another program (process " +
                                 std::to_string(lock.l_pid) + "); close it and build again");
    }
}
