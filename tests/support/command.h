// Other programs run by the tests: to the end with their exit status and
// output (runProcess, runShell), or in the background while the test talks
// to them (Process). The environment is the test's own with some names set
// or removed, given to the child alone.
#pragma once
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// Names to set for the child; an empty value removes the name.
using EnvChanges = std::map<std::string, std::string>;

struct ProcessResult {
    std::string output;   // standard output and error together
    int exitCode = -1;    // -1 when it ended by a signal, was killed or never started
    bool timedOut = false;
    bool ok() const { return exitCode == 0 && !timedOut; }
};

// A child started from argv[0] (a path, or a name looked up on PATH).
class Process {
public:
    // Capture: stdout and stderr into one pipe for read(); Discard: both to
    // /dev/null; DiscardStdout: stdout to /dev/null, stderr the test's own.
    enum class Output { Capture, Discard, DiscardStdout };
    enum class Input { Inherit, Pipe };
    Process(const std::vector<std::string>& argv, const EnvChanges& env = {}, Output output = Output::Capture,
            Input input = Input::Inherit);
    // A child still running is killed and reaped.
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Appends what the child writes within timeoutMs; false once its output
    // has ended (or there is none to read).
    bool read(std::string& into, int timeoutMs);
    // Ends the child's standard input (Input::Pipe).
    void closeInput();
    // Still running: not exited and not reaped yet.
    bool running();
    // Waits for the end; the exit code, or -1 when it ended by a signal.
    int wait();
    void kill(int signal);

private:
    pid_t pid_ = -1;
    int out_ = -1, in_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

// Runs argv to the end. onLine sees each output line as it comes and may act
// on the child (pid); a child that hangs is killed after limitSeconds, so the
// test fails instead of hanging.
ProcessResult runProcess(const std::vector<std::string>& argv, const EnvChanges& env = {},
                         const std::function<void(const std::string&, pid_t)>& onLine = nullptr,
                         int limitSeconds = 60);

// The same for a command line given to /bin/sh.
ProcessResult runShell(const std::string& command, int limitSeconds = 300);

// Text in single quotes for a shell command line.
std::string shellQuote(const std::string& text);

}  // namespace testsupport
