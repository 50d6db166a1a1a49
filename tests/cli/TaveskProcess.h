// Starting the tavesk program as a user or a script would: arguments, standard input, environment
// and working folder in; exit status, standard output and standard error out.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct TaveskRun {
    int status = -1;  // exit status; -1 when killed by a signal
    std::string out;
    std::string err;
};

struct TaveskOptions {
    std::string input;                       // standard input
    std::map<std::string, std::string> env;  // set (an empty value unsets)
    std::string cwd;                         // "" keeps the test's own
};

TaveskOptions WithInput(std::string input);
TaveskOptions WithEnv(const std::string& name, const std::string& value);

// Runs tavesk to its end. TAVESK_DIC is unset unless options.env sets it.
TaveskRun RunTavesk(const std::vector<std::string>& args, const TaveskOptions& options = {});

// Starts tavesk in the background, its standard streams on files ("" for /dev/null): its pid.
pid_t StartTavesk(const std::vector<std::string>& args, const std::string& inPath,
                  const std::string& outPath, const std::string& errPath);
// Waits for a started tavesk: its exit status, or 128 + the signal that ended it.
int WaitForTavesk(pid_t pid);

// The lines of text (without line ends).
std::vector<std::string> Lines(const std::string& text);

// A running `tavesk host` talked to one line at a time.
class CHostProcess {
public:
    explicit CHostProcess(const std::vector<std::string>& extraArgs = {},
                          const std::string& cwd = "");
    ~CHostProcess();
    CHostProcess(const CHostProcess&) = delete;
    CHostProcess& operator=(const CHostProcess&) = delete;

    // Sends one request line and waits for one answer line ("" after 10 s without one).
    std::string Ask(const std::string& request);
    // Closes the host's standard input and waits for it: its exit status.
    int Finish();

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_pending;
};

// Sends one JSON request to the host and parses its answer.
nlohmann::json Ask(CHostProcess& host, const nlohmann::json& request);
