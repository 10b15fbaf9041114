/*
 * Starts child processes with posix_spawnp and connects their stdout, stderr and stdin to pipes or
 * /dev/null. The child's environment is the test's own with the given changes applied. A Process
 * owns the child and the parent's pipe ends; running() and wait() share reaped_ and status_, so
 * whichever of them sees the exit first records the status for the other. runProcess drives a
 * Process with 100 ms reads, cuts the output into lines for the callback, and kills the child once
 * the limit has passed. runShell and shellQuote build /bin/sh command lines for it.
 */
#include "command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

// An entry is dropped when its name (the text before the first '=') is a key of changes; then each
// change with a non-empty value is appended. For example {"HOME": ""} removes HOME, and {"X": "1"}
// replaces any X with X=1.
std::vector<std::string> environmentWith(const EnvChanges& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (!changes.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& kv : changes)
        if (!kv.second.empty()) env.push_back(kv.first + "=" + kv.second);
    return env;
}

// The pointers point into the strings' own buffers, so strings must outlive them and must not
// change meanwhile; the trailing null ends the array as posix_spawn expects.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const EnvChanges& env, Output output, Input input) {
    // An empty argv leaves pid_ at -1, so started() is false.
    if (argv.empty()) return;
    std::vector<std::string> args = argv, envs = environmentWith(env);
    std::vector<char*> argp = pointers(args), envp = pointers(envs);
    int out[2] = {-1, -1}, in[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe ends out of the child; the dup2 copies on 0, 1 and 2 do not carry
    // the flag, so only those reach it.
    if (output == Output::Capture && pipe2(out, O_CLOEXEC) != 0) return;
    if (input == Input::Pipe && pipe2(in, O_CLOEXEC) != 0) {
        // The output pipe made just before is closed, so a failed input pipe leaks nothing.
        if (out[0] >= 0) ::close(out[0]), ::close(out[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output == Output::Capture) {
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    } else {
        // DiscardStdout sends only stdout to /dev/null; stderr stays the test's own.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (output == Output::Discard) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    if (input == Input::Pipe) posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the child's write end; otherwise read() would never see end of
    // file after the child exits.
    if (out[1] >= 0) ::close(out[1]);
    if (in[0] >= 0) ::close(in[0]);
    out_ = out[0];
    in_ = in[1];
    // When the spawn fails, pid_ stays -1 but out_ and in_ still hold the parent ends; closeInput
    // and the destructor close them.
    if (rc == 0) pid_ = pid;
}

Process::~Process() {
    // Closing stdin first lets a child that reads its input reach the end.
    closeInput();
    if (running()) {
        kill(SIGKILL);
        wait();
    }
    if (out_ >= 0) ::close(out_);
}

// A timeout returns true with nothing appended, so callers spot "nothing yet" by an unchanged
// string; false means end of file, a read error, or no capture pipe.
bool Process::read(std::string& into, int timeoutMs) {
    if (out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    int n = poll(&p, 1, timeoutMs);
    if (n <= 0) return true;   // nothing yet (or a signal came)
    char buf[4096];
    ssize_t got = ::read(out_, buf, sizeof buf);
    if (got <= 0) return false;
    into.append(buf, size_t(got));
    return true;
}

void Process::closeInput() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
}

bool Process::running() {
    if (pid_ <= 0 || reaped_) return false;
    // WNOHANG only polls; the status kept in status_ is what a later wait() returns.
    if (waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
}

int Process::wait() {
    if (pid_ <= 0) return -1;
    if (!reaped_ && waitpid(pid_, &status_, 0) == pid_) reaped_ = true;
    // Only a normal exit gives a code; a death by signal gives -1.
    return reaped_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

void Process::kill(int signal) {
    // No signal is sent once the child is reaped, because its pid may already belong to another
    // process.
    if (pid_ > 0 && !reaped_) ::kill(pid_, signal);
}

ProcessResult runProcess(const std::vector<std::string>& argv, const EnvChanges& env,
                         const std::function<void(const std::string&, pid_t)>& onLine, int limitSeconds) {
    ProcessResult result;
    Process child(argv, env);
    if (!child.started()) {
        result.output = "cannot start " + (argv.empty() ? std::string("(nothing)") : argv[0]);
        return result;
    }
    std::string pending;
    int waitedMs = 0;
    for (;;) {
        size_t before = result.output.size();
        if (!child.read(result.output, 100)) break;
        // waitedMs is never reset, so idle polls add up over the whole run. With limitSeconds 60,
        // the 601st empty 100 ms poll kills the child; time spent receiving output does not count.
        if (result.output.size() == before) {
            waitedMs += 100;
            if (waitedMs > limitSeconds * 1000) {
                result.timedOut = true;
                child.kill(SIGKILL);
                break;
            }
            continue;
        }
        // Only the new bytes go to pending. A last line without a newline stays in result.output
        // but never reaches onLine.
        pending.append(result.output, before, std::string::npos);
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (onLine) onLine(line, child.pid());
        }
    }
    // After a kill, wait() reaps the child and returns -1, because it ended by a signal.
    result.exitCode = child.wait();
    return result;
}

ProcessResult runShell(const std::string& command, int limitSeconds) {
    return runProcess({"/bin/sh", "-c", command}, {}, nullptr, limitSeconds);
}

// Each ' becomes '\'' (close the quote, an escaped quote, reopen), so it's becomes 'it'\''s'.
std::string shellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

}  // namespace testsupport
