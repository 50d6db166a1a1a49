/*
 * Sends output to a descriptor or to a temporary file that Commit renames over the target, while
 * signal handlers stay installed from the constructor until Commit or Abandon. Handler and writer
 * share g_state: Write moves it from kIdle to kWriting and back, and a signal that finds kWriting
 * leaves kStopAsked for Write to act on. WriteAt stays outside that exchange and keeps its first
 * error in an atomic, which Commit turns into the final failure.
 */
#include "io/OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// What the signal handler may touch: one output is open at a time. The writer holds kWriting
// while it writes; a signal then only asks it to stop, and it ends the process when the write is
// done.
enum WriteState : int { kIdle, kWriting, kStopAsked };
std::atomic<int> g_state{kIdle};
std::atomic<int> g_signal{0};
std::atomic<bool> g_hasTemp{false};
// A fixed array, because a signal handler must not allocate or touch a std::string that may be
// changing.
char g_tempPath[PATH_MAX];

// A lock inside the atomic could deadlock when the handler interrupts the thread that holds it.
static_assert(std::atomic<int>::is_always_lock_free);

[[noreturn]] void EndBySignal(int signal) {
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        for (;;) pause();  // another thread is ending the process
    }
    // Only calls allowed in a signal handler are used from here on. The flag stays set after the
    // unlink because it also chooses the message.
    if (g_hasTemp.load()) unlink(g_tempPath);
    static const char kMessage[] = "tavesk: interrupted; the output was not written\n";
    static const char kMessageStdout[] = "tavesk: interrupted\n";
    if (g_hasTemp.load()) {
        (void)!write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    } else {
        (void)!write(STDERR_FILENO, kMessageStdout, sizeof kMessageStdout - 1);
    }
    // _exit skips destructors and stdio flushing, which are not allowed in a handler. SIGINT,
    // number 2, gives status 130.
    _exit(128 + signal);
}

void OnSignal(int signal) {
    g_signal.store(signal);
    int expected = kIdle;
    if (g_state.compare_exchange_strong(expected, kStopAsked)) EndBySignal(signal);
    // Returning lets the interrupted write go on, and Write ends the process afterwards. If Write
    // went back to kIdle between the two exchanges, this one fails and the process ends below.
    if (expected == kWriting && g_state.compare_exchange_strong(expected, kStopAsked)) return;
    EndBySignal(signal);  // asked before: a second signal does not wait
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void CatchSignals() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

void RestoreSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

std::string Reason(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

unsigned CreationMode() {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives mode
    // 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

}  // namespace

COutputFile::COutputFile(const std::optional<std::string>& path, int inputFd) {
    struct stat input {};
    const bool haveInput = inputFd >= 0 && fstat(inputFd, &input) == 0;
    if (!path || *path == "-") {
        m_fd = STDOUT_FILENO;
        m_strName = "standard output";
        struct stat out {};
        // Only regular files are compared, since a terminal is often both input and output.
        if (haveInput && S_ISREG(input.st_mode) && fstat(m_fd, &out) == 0 && SameFile(input, out)) {
            throw COutputIsInput("the standard output is the input file");
        }
    } else {
        m_bFile = true;
        m_strName = *path;
        m_strTarget = *path;
        m_nMode = CreationMode();
        struct stat existing {};
        if (stat(path->c_str(), &existing) == 0) {
            if (haveInput && SameFile(input, existing)) {
                throw COutputIsInput("the output " + *path + " is the input file");
            }
            if (S_ISDIR(existing.st_mode))
                throw COutputError(Reason("cannot write " + *path, EISDIR));
            if (!S_ISREG(existing.st_mode)) {
                // A device or a pipe (/dev/null) is written as it is: it keeps no earlier result.
                m_bFile = false;
                m_fd = open(path->c_str(), O_WRONLY | O_CLOEXEC);
                if (m_fd < 0) throw COutputError(Reason("cannot open " + *path, errno));
                CatchSignals();
                return;
            }
            // An existing file's permissions carry over to the one that replaces it.
            m_nMode = existing.st_mode & 07777;
            // Through a symlink the file it names is replaced, not the link.
            if (char* real = realpath(path->c_str(), nullptr)) {
                m_strTarget = real;
                std::free(real);
            }
        }
        // Staying in the target's folder keeps the later rename within one file system, where it
        // replaces the target in one step.
        std::string temp = m_strTarget + ".XXXXXX.partial";
        if (temp.size() >= sizeof g_tempPath) {
            throw COutputError(Reason("cannot write " + *path, ENAMETOOLONG));
        }
        CatchSignals();
        // The 8 is the length of ".partial", which mkstemps leaves alone while it fills in the six
        // X before it.
        m_fd = mkstemps(temp.data(), 8);
        if (m_fd < 0) {
            // The destructor does not run when a constructor throws, so the handlers are taken
            // down here.
            RestoreSignals();
            throw COutputError(Reason("cannot create a file in " + FolderOf(m_strTarget), errno));
        }
        m_strTemp = temp;
        // The path must be complete before the flag tells the handler to use it.
        std::memcpy(g_tempPath, temp.c_str(), temp.size() + 1);
        g_hasTemp.store(true);
        return;
    }
    CatchSignals();
}

COutputFile::~COutputFile() {
    if (!m_bDone) Abandon();
    // The standard descriptors stay open; only a device or pipe opened by the constructor is
    // closed here.
    if (!m_bFile && m_fd > STDERR_FILENO) close(m_fd);
}

// Reads errno, so it must directly follow the failed call. The first error is kept, and the
// constant false lets Commit chain it with ||.
bool COutputFile::Fail(const std::string& what) {
    if (m_strError.empty()) m_strError = Reason(what, errno);
    return false;
}

bool COutputFile::Write(std::string_view bytes) {
    if (!m_strError.empty() || m_bDone) return false;
    int expected = kIdle;
    // Only one thread may be in Write at a time: any state but kIdle is taken as a request to stop
    // and ends the process.
    if (!g_state.compare_exchange_strong(expected, kWriting)) EndBySignal(g_signal.load());
    bool ok = true;
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = Fail("cannot write " + m_strName);
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        m_nWritten += static_cast<std::uint64_t>(n);
    }
    expected = kWriting;
    // This fails when a signal came during the loop; by now the bytes are out, so the process can
    // end.
    if (!g_state.compare_exchange_strong(expected, kIdle)) EndBySignal(g_signal.load());
    return ok;
}

std::string COutputFile::Error() const {
    const int error = m_nWriteAtError.load();
    return m_strError.empty() && error != 0 ? Reason("cannot write " + m_strName, error)
                                            : m_strError;
}

// A signal needs no write finished here: it removes the temporary file.
bool COutputFile::WriteAt(std::string_view bytes, std::uint64_t offset) {
    if (m_bDone || !m_bFile) return false;
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(m_fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int none = 0;
            // Several threads may fail at once, so the exchange from 0 keeps the first error and
            // m_strError is left alone. A write of zero bytes sets no errno and counts as a full
            // disk.
            m_nWriteAtError.compare_exchange_strong(none, n < 0 ? errno : ENOSPC);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool COutputFile::Commit() {
    if (const int error = m_nWriteAtError.load(); error != 0 && m_strError.empty()) {
        m_strError = Reason("cannot write " + m_strName, error);
    }
    if (m_bDone) return m_strError.empty();
    if (!m_strError.empty()) {
        Abandon();
        return false;
    }
    if (!m_bFile) {
        m_bDone = true;
        RestoreSignals();
        return true;
    }
    // The order matters: mkstemps made the file private to its owner, so the mode is set first,
    // and the data is synced before the rename so that a crash cannot leave the target's name on
    // unwritten content. Each step runs only if those before it succeeded.
    bool ok = fchmod(m_fd, m_nMode) == 0 || Fail("cannot write " + m_strName);
    ok = ok && (fsync(m_fd) == 0 || Fail("cannot write " + m_strName));
    ok = ok && (close(m_fd) == 0 || Fail("cannot write " + m_strName));
    if (ok) m_fd = -1;
    ok = ok && (rename(m_strTemp.c_str(), m_strTarget.c_str()) == 0 ||
                Fail("cannot put the output in place as " + m_strName));
    if (!ok) {
        Abandon();
        return false;
    }
    g_hasTemp.store(false);
    m_bDone = true;
    // The rename itself lasts once the folder is synced too.
    const int folder = open(FolderOf(m_strTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The output is already in place, so a folder that cannot be opened or synced does not fail
    // the commit.
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    RestoreSignals();
    return true;
}

void COutputFile::Abandon() {
    if (m_bDone) return;
    m_bDone = true;
    if (m_bFile) {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
        // Unlinking before clearing the flag means a signal in between merely tries to remove a
        // name that is gone.
        unlink(m_strTemp.c_str());
        g_hasTemp.store(false);
    }
    RestoreSignals();
}
