// Helpers of the platform tests: unique temp folders and child processes.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// A folder of its own per test, removed at the end.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "lunarde-platform-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        path_ = mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct ProcessResult {
    std::string output;   // standard output and error together
    int exitCode = -1;    // -1 when it ended by a signal or was killed
    bool timedOut = false;
};

// Runs argv with the environment changed by `set` (empty value: unset).
// `onLine` sees each output line as it comes and may act on the child (pid);
// a child that hangs is killed after `limitSeconds` so the test fails instead of hanging.
inline ProcessResult runProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& set,
                                const std::function<void(const std::string&, pid_t)>& onLine = nullptr,
                                int limitSeconds = 60) {
    ProcessResult result;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (!set.count(name)) env.push_back(entry);
    }
    for (const auto& kv : set)
        if (!kv.second.empty()) env.push_back(kv.first + "=" + kv.second);
    std::vector<char*> envp, args;
    for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        result.output = "spawn failed";
        return result;
    }
    std::string pending;
    int waitedMs = 0;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        int n = poll(&p, 1, 100);
        if (n == 0) {
            waitedMs += 100;
            if (waitedMs > limitSeconds * 1000) {
                result.timedOut = true;
                kill(pid, SIGKILL);
                break;
            }
            continue;
        }
        char buf[4096];
        ssize_t got = read(fds[0], buf, sizeof buf);
        if (got <= 0) break;
        result.output.append(buf, size_t(got));
        pending.append(buf, size_t(got));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (onLine) onLine(line, pid);
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

inline bool hasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

}  // namespace testsupport
