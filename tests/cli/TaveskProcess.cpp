/*
 * Runs the tavesk executable as a child process for tests and hands back what it printed and how
 * it ended. Every start goes through Spawn, which puts the given descriptors on the child's
 * standard streams. RunTavesk makes a complete run over three pipes, while StartTavesk leaves the
 * child running on files until WaitForTavesk collects it. CHostProcess keeps one `host` child open
 * and trades a line for a line with it, until Finish closes its input and waits for it.
 */
#include "TaveskProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace {

// Both ends are close-on-exec, so a child keeps only the copies that Spawn makes with dup2. If it
// inherited the write end of its own input, it would never see end of file there. There is no
// destructor: whoever takes an end must close it.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        read = fds[0];
        write = fds[1];
    }
};

// TAVESK_DIC is dropped even when `changes` does not name it, so the caller's own setting cannot
// reach a test. An empty value in `changes` removes that variable.
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "TAVESK_DIC" && !changes.count(name)) env.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) env.push_back(name + "=" + value);
    }
    return env;
}

// The pointers lead into `strings`, which must outlive them and stay unmodified until the spawn.
// The null at the end is the terminator that posix_spawn expects.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts tavesk with its three standard streams on the given pipe ends.
pid_t Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
            const std::string& cwd, int in, int out, int err) {
    std::vector<std::string> argv = {TAVESK_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = Environment(env);
    std::vector<char*> argvp = Pointers(argv);
    std::vector<char*> envpp = Pointers(envp);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    // The file actions run before the program is executed, so a relative TAVESK_EXE would be
    // looked up from `cwd`.
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, TAVESK_EXE, &actions, nullptr, argvp.data(), envpp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno.
    if (rc != 0) throw std::runtime_error(std::string("cannot start tavesk: ") + std::strerror(rc));
    return pid;
}

// The exit code, or -1 when a signal ended the child.
int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TaveskOptions WithInput(std::string input) {
    TaveskOptions options;
    options.input = std::move(input);
    return options;
}

TaveskOptions WithEnv(const std::string& name, const std::string& value) {
    TaveskOptions options;
    options.env[name] = value;
    return options;
}

TaveskRun RunTavesk(const std::vector<std::string>& args, const TaveskOptions& options) {
    // Writing to a child that has already gone then fails with EPIPE instead of killing the test
    // program.
    signal(SIGPIPE, SIG_IGN);
    Pipe in, out, err;
    const pid_t pid = Spawn(args, options.env, options.cwd, in.read, out.write, err.write);
    // The parent must give up the child's ends: while it held a write end of `out` or `err`,
    // reading them would never reach end of file.
    close(in.read);
    close(out.write);
    close(err.write);
    TaveskRun run;
    std::size_t written = 0;
    if (options.input.empty()) {
        close(in.write);
        in.write = -1;
    } else {
        fcntl(in.write, F_SETFL, O_NONBLOCK);  // poll's POLLOUT promises room for a little only
    }
    // Feeds standard input while draining both outputs, so that no pipe fills up.
    pollfd fds[3] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}, {in.write, POLLOUT, 0}};
    // A finished stream gets descriptor -1, which poll skips. The run ends when both outputs are
    // at end of file, whether or not all the input was taken.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (poll(fds, 3, -1) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe with nothing left may report POLLHUP without POLLIN; the read that
            // returns 0 is what retires it.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
            } else {
                (i == 0 ? run.out : run.err).append(buffer, n);
            }
        }
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n =
                write(fds[2].fd, options.input.data() + written, options.input.size() - written);
            if (n > 0) written += n;
            // A full pipe only means trying again later. If 65536 of 100000 bytes were taken, the
            // next write starts at 65536 with 34464 left. Once all is written, closing the pipe
            // gives the child its end of input.
            const bool full = n < 0 && errno == EAGAIN;
            if (!full && (n <= 0 || written == options.input.size())) {
                close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
    }
    if (fds[2].fd >= 0) close(fds[2].fd);
    run.status = WaitFor(pid);
    return run;
}

// Returns without waiting. An empty path stands for /dev/null, and existing output files are
// truncated.
pid_t StartTavesk(const std::vector<std::string>& args, const std::string& inPath,
                  const std::string& outPath, const std::string& errPath) {
    const auto openOr = [](const std::string& path, int flags) {
        const int fd = open(path.empty() ? "/dev/null" : path.c_str(), flags | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("cannot open " + path);
        return fd;
    };
    const int in = openOr(inPath, O_RDONLY);
    const int out = openOr(outPath, O_WRONLY | O_CREAT | O_TRUNC);
    const int err = openOr(errPath, O_WRONLY | O_CREAT | O_TRUNC);
    const pid_t pid = Spawn(args, {}, "", in, out, err);
    close(in);
    close(out);
    close(err);
    return pid;
}

// Unlike WaitFor, tells which signal ended the child, in the shell's manner: SIGKILL (9) gives
// 137.
int WaitForTavesk(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A final newline adds no empty line, but empty lines inside count: "a\n\nb\n" gives "a", "" and
// "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

CHostProcess::CHostProcess(const std::vector<std::string>& extraArgs, const std::string& cwd) {
    signal(SIGPIPE, SIG_IGN);
    Pipe in, out;
    std::vector<std::string> args = {"host"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // The host shares the test program's standard error, so its messages show up in the test
    // output.
    m_pid = Spawn(args, {}, cwd, in.read, out.write, 2);
    close(in.read);
    close(out.write);
    m_in = in.write;
    m_out = out.read;
}

CHostProcess::~CHostProcess() {
    // Finish sets m_pid to -1, so a host already finished is not waited for again.
    if (m_pid > 0) Finish();
}

// `request` must hold no newline, since one line is one request. A failed write, a timeout or the
// end of the host's output gives "". Bytes read past the answer's newline stay in m_pending for
// the next call.
std::string CHostProcess::Ask(const std::string& request) {
    const std::string line = request + "\n";
    if (write(m_in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "";
    // One deadline covers the whole answer; pieces that trickle in do not extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        const std::size_t nl = m_pending.find('\n');
        if (nl != std::string::npos) {
            std::string answer = m_pending.substr(0, nl);
            m_pending.erase(0, nl + 1);
            return answer;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd = {m_out, POLLIN, 0};
        // The test for time left comes first because a negative timeout would make poll wait
        // forever.
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) return "";
        char buffer[4096];
        const ssize_t n = read(m_out, buffer, sizeof buffer);
        if (n <= 0) return "";
        m_pending.append(buffer, n);
    }
}

int CHostProcess::Finish() {
    // End of input is the only notice to stop that the host gets, so this must precede the wait.
    if (m_in >= 0) close(m_in);
    m_in = -1;
    const int status = WaitFor(m_pid);
    if (m_out >= 0) close(m_out);
    m_out = -1;
    m_pid = -1;
    return status;
}

nlohmann::json Ask(CHostProcess& host, const nlohmann::json& request) {
    // dump() without an indent escapes newlines inside strings, so the request stays on one line.
    // The empty answer of a failed exchange makes parse throw.
    return nlohmann::json::parse(host.Ask(request.dump()));
}
