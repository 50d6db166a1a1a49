// Win32 files. Paths arrive in code page 932 and are opened through the wide API, so a Japanese
// path works whatever the system's ANSI code page is.
#include "platform/File.h"

#include <windows.h>

#include <algorithm>

#include "platform/Errors.h"
#include "platform/win32/WideText.h"

namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::string SystemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": system error " + std::to_string(GetLastError());
}

// Each transfer moves at most this much, since ReadFile and WriteFile count in 32 bits.
constexpr std::size_t kMaxTransfer = 1u << 30;

// Reads until `count` bytes are in or the file ends: from the file pointer, or from *offset. On a
// handle opened without overlapped I/O an offset makes each read positioned, so threads sharing
// the handle do not disturb each other's reads.
std::size_t ReadFromHandle(HANDLE handle, void* buffer, std::size_t count,
                           const std::uint64_t* offset, const std::string& path) {
    std::size_t done = 0;
    while (done < count) {
        const DWORD want = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
        OVERLAPPED at{};
        if (offset) {
            const std::uint64_t from = *offset + done;
            at.Offset = static_cast<DWORD>(from & 0xFFFFFFFFu);
            at.OffsetHigh = static_cast<DWORD>(from >> 32);
        }
        DWORD got = 0;
        if (!ReadFile(handle, static_cast<char*>(buffer) + done, want, &got,
                      offset ? &at : nullptr)) {
            if (offset && GetLastError() == ERROR_HANDLE_EOF) break;
            throw CFileException(CFileException::readError, SystemError("Cannot read", path));
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

}  // namespace

CFile::~CFile() { Close(); }

bool CFile::OpenForRead(const std::string& path) {
    Close();
    // Others may read the file while it is open, but not write it.
    const HANDLE h = CreateFileW(Cp932ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    m_handle = reinterpret_cast<std::intptr_t>(h);
    m_strPath = path;
    return true;
}

bool CFile::OpenForWrite(const std::string& path) {
    Close();
    const HANDLE h = CreateFileW(Cp932ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    m_handle = reinterpret_cast<std::intptr_t>(h);
    m_strPath = path;
    return true;
}

void CFile::Close() {
    if (!IsOpen()) return;
    CloseHandle(Handle(m_handle));
    m_handle = kNoHandle;
}

std::size_t CFile::Read(void* buffer, std::size_t count) {
    return ReadFromHandle(Handle(m_handle), buffer, count, nullptr, m_strPath);
}

std::size_t CFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    return ReadFromHandle(Handle(m_handle), buffer, count, &offset, m_strPath);
}

void CFile::Write(const void* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const DWORD want = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
        DWORD put = 0;
        if (!WriteFile(Handle(m_handle), static_cast<const char*>(buffer) + done, want, &put,
                       nullptr) ||
            put == 0) {
            throw CFileException(CFileException::writeError,
                                 SystemError("Cannot write", m_strPath));
        }
        done += put;
    }
}

void CFile::Seek(std::uint64_t offset) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(Handle(m_handle), to, nullptr, FILE_BEGIN)) {
        throw CFileException(CFileException::readError, SystemError("Cannot position", m_strPath));
    }
}

std::uint64_t CFile::GetPosition() const {
    LARGE_INTEGER zero{};
    LARGE_INTEGER pos{};
    if (!SetFilePointerEx(Handle(m_handle), zero, &pos, FILE_CURRENT)) return 0;
    return static_cast<std::uint64_t>(pos.QuadPart);
}

std::uint64_t CFile::GetLength() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(Handle(m_handle), &size)) {
        throw CFileException(CFileException::readError, SystemError("Cannot examine", m_strPath));
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

CFileIdentity CFile::GetIdentity() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(Handle(m_handle), &info)) {
        throw CFileException(CFileException::readError, SystemError("Cannot examine", m_strPath));
    }
    const auto join = [](DWORD high, DWORD low) {
        return static_cast<std::uint64_t>(high) << 32 | low;
    };
    return {info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
            join(info.nFileSizeHigh, info.nFileSizeLow),
            join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime), 0};
}
