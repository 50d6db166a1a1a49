// A binary file opened for reading (shared with other readers, closed to writers) or for writing.
//
// Windows: the file is opened with FILE_SHARE_READ only. POSIX has no mandatory share modes; a file
// opened for reading takes an advisory read lock (fcntl F_RDLCK) over the whole file, which keeps
// out writers that honour advisory locks (such as the dictionary builder) and does not affect
// readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What tells one file's contents from another's without reading them: the same file, the same size,
// not written since. A file rebuilt or replaced has another identity.
struct CFileIdentity {
    std::uint64_t qwDevice = 0;
    std::uint64_t qwFile = 0;  // inode, or the Windows file index
    std::uint64_t qwSize = 0;
    std::uint64_t qwWriteTime = 0;   // nanoseconds (POSIX) or 100-nanosecond units (Windows)
    std::uint64_t qwChangeTime = 0;  // POSIX status change; 0 on Windows

    bool operator==(const CFileIdentity&) const = default;
};

class CFile {
public:
    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens `path` (code page 932 bytes) for reading; false when it cannot be opened.
    bool OpenForRead(const std::string& path);
    // Creates or truncates `path` for writing; false when it cannot be opened.
    bool OpenForWrite(const std::string& path);
    bool IsOpen() const { return m_handle != kNoHandle; }
    void Close();

    // Reads up to `count` bytes; fewer only at the end of the file. Raises CFileException
    // (readError) when the system reports an error.
    std::size_t Read(void* buffer, std::size_t count);
    // Reads up to `count` bytes from `offset` without moving the file's position, so that threads
    // may share one open file; fewer only at the end of the file. Raises like Read.
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const;
    // Writes all `count` bytes or raises CFileException (writeError).
    void Write(const void* buffer, std::size_t count);
    // Positions the file `offset` bytes from its beginning.
    void Seek(std::uint64_t offset);
    std::uint64_t GetPosition() const;
    std::uint64_t GetLength() const;
    // Raises CFileException (readError) when the system cannot tell.
    CFileIdentity GetIdentity() const;
    const std::string& GetFilePath() const { return m_strPath; }

private:
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t m_handle = kNoHandle;  // POSIX descriptor or Windows HANDLE
    std::string m_strPath;
};
