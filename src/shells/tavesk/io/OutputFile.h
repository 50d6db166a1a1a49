// Where a run's results go, so that no earlier result is ever lost: standard output, or a file that
// is written under a temporary name beside it ("NAME.XXXXXX.partial"), synced and renamed into
// place only when the run completes. A run that fails leaves the earlier file exactly as it was.
//
// While an output is open, SIGINT, SIGTERM and SIGHUP end the process with status 128 + the
// signal: the temporary file is removed first, and a write to standard output in progress is
// finished first, so that what a reader got ends at a line's end. A second signal ends it at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// Why an output cannot be opened, written or put in place; the message names the file and the
// system's reason.
class COutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The output would overwrite the input.
class COutputIsInput : public COutputError {
public:
    using COutputError::COutputError;
};

class COutputFile {
public:
    // The file at path, or standard output for nullopt or "-". inputFd is the open input: an
    // output that is the same file (by device and inode, whatever the path) is refused before
    // anything is read. Throws COutputIsInput or COutputError.
    COutputFile(const std::optional<std::string>& path, int inputFd);
    // An output not committed is abandoned.
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Writes bytes that end at a line's end (or at the end of the output); false after a failure,
    // which Error() tells.
    bool Write(std::string_view bytes);
    // A file written by position: WriteAt may then be called from several threads at once, each
    // with bytes of its own place, Written() bytes from the start on. Standard output and devices
    // are written in order by Write only.
    bool Positioned() const { return m_bFile; }
    std::uint64_t Written() const { return m_nWritten; }
    // Writes bytes at offset of a positioned output; false after a failure, which Error() tells
    // once the writers are done.
    bool WriteAt(std::string_view bytes, std::uint64_t offset);
    // The run completed: syncs the file and puts it in place. False after a failure.
    bool Commit();
    // Removes the temporary file; the earlier file stays as it was.
    void Abandon();

    std::string Error() const;
    // A file that a failed run leaves as it was (not standard output or a device).
    bool KeepsEarlier() const { return m_bFile; }
    // The name that the results take ("standard output" for it).
    const std::string& Name() const { return m_strName; }

private:
    bool Fail(const std::string& what);

    int m_fd = -1;
    bool m_bFile = false;
    std::uint64_t m_nWritten = 0;         // by Write
    std::atomic<int> m_nWriteAtError{0};  // the errno of the first WriteAt that failed
    bool m_bDone = false;
    std::string m_strName;
    std::string m_strTarget;  // the file renamed over, symlinks followed
    std::string m_strTemp;
    unsigned m_nMode = 0666;
    std::string m_strError;
};
