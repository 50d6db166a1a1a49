/*
 * Implements CFile over a POSIX descriptor. Opening converts the path to UTF-8 for the system but
 * stores it as given, for later error messages to quote. Read and ReadAt share one loop that hides
 * short and interrupted reads; Read moves the descriptor's position, while ReadAt leaves it alone.
 * A failed open answers false, whereas failures in reading, writing, seeking or examining raise
 * CFileException.
 */
#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Codepage.h"
#include "platform/Errors.h"

namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

// Call it straight after the failing system call, while errno still holds the cause.
std::string SystemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Reads until `count` bytes are in or the file ends, through readOnce(to, want, done), which
// answers as read(2) does; an interrupted read is tried again.
template <class ReadOnce>
std::size_t ReadFullyWith(void* buffer, std::size_t count, const std::string& path,
                          ReadOnce&& readOnce) {
    std::size_t done = 0;
    while (done < count) {
        // A request for 100 bytes that yields 60 asks next for 40 at buffer + 60. `done` is passed
        // as well, for readers that work out their own file offset.
        const ssize_t n = readOnce(static_cast<char*>(buffer) + done, count - done, done);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            throw CFileException(CFileException::readError, SystemError("Cannot read", path));
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// Keeps cooperating writers out while the file is open for reading.
void TakeSharedReadLock(int fd) {
    // Zeroed l_start and l_len, with SEEK_SET, cover the file from its first byte to its end,
    // however far it grows. F_SETLK returns at once instead of waiting for a conflicting lock.
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    fcntl(fd, F_SETLK, &lock);  // best effort: a file system without locks still reads
}

// Paths inside the system are code page 932; the file system names files in UTF-8.
std::string NativePath(const std::string& path) { return Cp932ToUtf8(path); }

}  // namespace

CFile::~CFile() { Close(); }

bool CFile::OpenForRead(const std::string& path) {
    // An object holds one descriptor, so the earlier file is given up even when this open then
    // fails.
    Close();
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // open(2) accepts a directory for O_RDONLY, so it is turned away here rather than at the first
    // read.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    TakeSharedReadLock(fd);
    m_handle = fd;
    m_strPath = path;
    return true;
}

bool CFile::OpenForWrite(const std::string& path) {
    Close();
    const int fd = ::open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    m_handle = fd;
    m_strPath = path;
    return true;
}

void CFile::Close() {
    // Makes a repeated Close harmless, which the destructor and both opens rely on.
    if (!IsOpen()) return;
    ::close(Fd(m_handle));
    m_handle = kNoHandle;
}

std::size_t CFile::Read(void* buffer, std::size_t count) {
    return ReadFullyWith(buffer, count, m_strPath, [&](char* to, std::size_t want, std::size_t) {
        return ::read(Fd(m_handle), to, want);
    });
}

std::size_t CFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    return ReadFullyWith(
        buffer, count, m_strPath, [&](char* to, std::size_t want, std::size_t done) {
            // pread does not move the position, so each round adds `done`: offset 1000 with 60
            // bytes in goes on at 1060.
            return ::pread(Fd(m_handle), to, want, static_cast<off_t>(offset + done));
        });
}

void CFile::Write(const void* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        // write(2) may take fewer bytes than asked; the loop goes on from the first one not taken.
        // When an error is raised, bytes already taken stay written.
        const ssize_t n =
            ::write(Fd(m_handle), static_cast<const char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw CFileException(CFileException::writeError,
                                 SystemError("Cannot write", m_strPath));
        }
        done += static_cast<std::size_t>(n);
    }
}

void CFile::Seek(std::uint64_t offset) {
    if (::lseek(Fd(m_handle), static_cast<off_t>(offset), SEEK_SET) < 0) {
        throw CFileException(CFileException::readError, SystemError("Cannot position", m_strPath));
    }
}

std::uint64_t CFile::GetPosition() const {
    // Moving by 0 from the current place only reports it; a failure, as on a closed file, answers
    // 0.
    const off_t pos = ::lseek(Fd(m_handle), 0, SEEK_CUR);
    return pos < 0 ? 0 : static_cast<std::uint64_t>(pos);
}

std::uint64_t CFile::GetLength() const {
    struct stat st {};
    if (fstat(Fd(m_handle), &st) != 0) {
        throw CFileException(CFileException::readError, SystemError("Cannot examine", m_strPath));
    }
    return static_cast<std::uint64_t>(st.st_size);
}

CFileIdentity CFile::GetIdentity() const {
    struct stat st {};
    if (fstat(Fd(m_handle), &st) != 0) {
        throw CFileException(CFileException::readError, SystemError("Cannot examine", m_strPath));
    }
    // Joins both parts into one count, so times within the same second stay distinct: 2 s and 5 ns
    // give 2000000005.
    const auto nanoseconds = [](const timespec& t) {
        return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u +
               static_cast<std::uint64_t>(t.tv_nsec);
    };
    // Filled by position, so the order must follow the fields of CFileIdentity.
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size), nanoseconds(st.st_mtim),
            nanoseconds(st.st_ctim)};
}
