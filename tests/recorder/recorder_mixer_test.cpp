// The built mixer, recording on an X server of its own, meets the signals of a
// real show: the terminal closed (SIGHUP), a file size limit (SIGXFSZ), and
// SIGTERM while the panels are being built anew from a long definition file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "recorder_probe.h"

using namespace recprobe;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

int freeUdpPort() {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool waitFor(const std::function<bool()>& condition, double seconds) {
    auto limit = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < limit) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

// The repo's data seen through links, with a recordings folder of its own;
// `replace` names files of interface/ to be written anew instead of linked.
std::string mixerData(const std::map<std::string, std::string>& replace = {}) {
    const char* repo = std::getenv("LUNARDE_DATA");
    if (!repo || !fs::exists(fs::path(repo) / "gui.xml")) return "";
    std::string data = makeDataFolder(false);
    for (auto& e : fs::directory_iterator(repo)) {
        std::string name = e.path().filename().string();
        if (name == "_videos" || name == "interface") continue;
        fs::create_symlink(fs::absolute(e.path()), data + name);
    }
    fs::create_directories(data + "_videos/_Recordings");
    for (auto& e : fs::directory_iterator(fs::path(repo) / "_videos"))
        if (e.path().filename() != "_Recordings")
            fs::create_symlink(fs::absolute(e.path()), data + "_videos/" + e.path().filename().string());
    fs::create_directories(data + "interface");
    for (auto& e : fs::directory_iterator(fs::path(repo) / "interface")) {
        std::string name = e.path().filename().string();
        if (replace.count(name)) continue;
        fs::create_symlink(fs::absolute(e.path()), data + "interface/" + name);
    }
    for (auto& r : replace) std::ofstream(data + "interface/" + r.first) << r.second;
    return data;
}

// The mixer on an X server started for it alone, so that keys reach its
// window only. The console goes to a file of the data folder.
class MixerRun {
public:
    explicit MixerRun(const std::string& data, long fileLimit = 0) : data_(data), log_(data + "console.log") {
        int fds[2];
        if (pipe(fds) != 0) return;
        xvfb_ = fork();
        if (xvfb_ == 0) {
            dup2(fds[1], 3);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "2200x1000x24", "-nolisten", "tcp",
                   (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        ssize_t n = 0;
        for (ssize_t got; n < ssize_t(sizeof buf - 1) && (got = read(fds[0], buf + n, sizeof buf - 1 - n)) > 0;) {
            n += got;
            if (std::memchr(buf, '\n', size_t(n))) break;
        }
        close(fds[0]);
        if (n <= 0) return;
        display_ = ":" + std::to_string(std::atoi(buf));
        int port = freeUdpPort();
        pid_ = fork();
        if (pid_ == 0) {
            int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            setenv("DISPLAY", display_.c_str(), 1);
            setenv("LUNARDE_DATA", data_.c_str(), 1);
            setenv("LUNARDE_OSC_PORT", std::to_string(port).c_str(), 1);
            setenv("LUNARDE_SERIAL", "/nonexistent/lunarde-serial", 1);
            setenv("LUNARDE_CAMERA", "lavfi:color=c=0x3070b0:s=320x240:r=25", 1);
            if (fileLimit > 0) {
                rlimit lim{rlim_t(fileLimit), rlim_t(fileLimit)};
                setrlimit(RLIMIT_FSIZE, &lim);
            }
            execl(LUNARDE_EXECUTABLE, LUNARDE_EXECUTABLE, (char*)nullptr);
            _exit(127);
        }
    }
    ~MixerRun() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    std::string console() const {
        std::ifstream in(log_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool waitForLine(const std::string& part, double seconds = 120) {
        return waitFor([&] { return console().find(part) != std::string::npos || hasEnded(); }, seconds) &&
               console().find(part) != std::string::npos;
    }
    // Once its window is there and the start-up panels are built, the mixer takes keys.
    bool ready() {
        if (!waitForLine("listening for osc messages")) return false;
        std::string id = run("DISPLAY=" + display_ + " xdotool search --sync --name '^Lunarde 2$' 2>/dev/null");
        window_ = id.substr(0, id.find('\n'));
        if (window_.empty()) return false;
        // The panels are built again at frame 60 of the start-up.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return !hasEnded();
    }
    void key(const std::string& name) {
        run("DISPLAY=" + display_ + " xdotool key --window " + window_ + " " + name + " 2>/dev/null");
    }
    void signal(int sig) { kill(pid_, sig); }
    // The exit status, or -1 when it ended by a signal or did not end within `seconds`.
    int waitForEnd(double seconds) {
        waitFor([&] { return hasEnded(); }, seconds);
        if (!ended_) return -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    bool hasEnded() {
        if (!ended_ && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
        return ended_;
    }
    std::string status() const {
        if (!ended_) return "still running";
        if (WIFSIGNALED(status_)) return "killed by signal " + std::to_string(WTERMSIG(status_));
        return "exit " + std::to_string(WEXITSTATUS(status_));
    }
    // The one recording of the run, once it holds `bytes`.
    std::string recordingOf(long bytes) {
        std::string file;
        waitFor([&] {
            for (auto& name : listFiles(data_ + "_videos/_Recordings/")) {
                std::error_code ec;
                auto size = fs::file_size(data_ + "_videos/_Recordings/" + name, ec);
                if (!ec && long(size) >= bytes) file = data_ + "_videos/_Recordings/" + name;
            }
            return !file.empty() || hasEnded();
        }, 60);
        return file;
    }

private:
    std::string data_, log_, display_, window_;
    pid_t xvfb_ = -1, pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// Frames the recorder reported for `file` on the console; -1 when none.
int framesReported(const std::string& console, const std::string& file) {
    std::string head = "recording " + file + ": ";
    for (size_t at = console.find(head); at != std::string::npos; at = console.find(head, at + 1)) {
        int frames = 0;
        if (std::sscanf(console.c_str() + at + head.size(), "%d frames", &frames) == 1) return frames;
    }
    return -1;
}

}  // namespace

TEST(MixerSignals, HangUpWhileRecordingFinishesTheMovie) {
    std::string data = mixerData();
    ASSERT_FALSE(data.empty()) << "LUNARDE_DATA must name the repo's data folder";
    {
        MixerRun mixer(data);
        ASSERT_TRUE(mixer.started());
        ASSERT_TRUE(mixer.ready()) << mixer.console();
        mixer.key("n");
        std::string file = mixer.recordingOf(200000);
        ASSERT_FALSE(file.empty()) << mixer.console();
        mixer.signal(SIGHUP);   // the terminal was closed
        EXPECT_EQ(mixer.waitForEnd(60), 0) << mixer.status() << "\n" << mixer.console();
        std::string console = mixer.console();
        int frames = framesReported(console, file);
        EXPECT_GT(frames, 0) << console;
        EXPECT_TRUE(isIndexedMovie(file, frames)) << console;
        EXPECT_EQ(decodeErrors(file), "");
        EXPECT_GT(probeSeconds(file), 0.0);
    }
    removeFolder(data);
}

TEST(MixerSignals, FileSizeLimitStopsTheRecordingNotTheMixer) {
    std::string data = mixerData();
    ASSERT_FALSE(data.empty()) << "LUNARDE_DATA must name the repo's data folder";
    {
        // Room for a second or two of recording and for a snapshot after it.
        MixerRun mixer(data, 2000000);
        ASSERT_TRUE(mixer.started());
        ASSERT_TRUE(mixer.ready()) << mixer.console();
        mixer.key("n");
        ASSERT_TRUE(mixer.waitForLine("AddMediaSample failed -27")) << mixer.status() << "\n" << mixer.console();
        ASSERT_TRUE(mixer.waitForLine("recording stopped: the movie keeps the frames written so far"))
            << mixer.console();
        // The mixer goes on: a snapshot asked for now is written.
        mixer.key("s");
        EXPECT_TRUE(waitFor([&] { return fs::exists(data + "snapshot_000.bmp") || mixer.hasEnded(); }, 60))
            << mixer.console();
        EXPECT_FALSE(mixer.hasEnded()) << mixer.status() << "\n" << mixer.console();
        mixer.signal(SIGTERM);
        EXPECT_EQ(mixer.waitForEnd(60), 0) << mixer.status() << "\n" << mixer.console();

        auto files = listFiles(data + "_videos/_Recordings/");
        ASSERT_EQ(files.size(), 1u) << mixer.console();
        std::string file = data + "_videos/_Recordings/" + files[0];
        int frames = framesReported(mixer.console(), file);
        EXPECT_GT(frames, 0) << mixer.console();
        // The frames written before the limit play, and nothing half-written follows them.
        Layout layout = readLayout(file);
        EXPECT_TRUE(layout.whole);
        EXPECT_EQ(decodeErrors(file), "");
        EXPECT_EQ(decodeFrames(file, 640, 480).size(), size_t(frames));
    }
    removeFolder(data);
}

TEST(MixerSignals, TermWhileBuildingManyPanelsFinishesTheMovie) {
    // The English panels, followed by thirty thousand more: F11 builds them
    // anew while the recording runs, and the main loop stays in that build.
    const char* repo = std::getenv("LUNARDE_DATA");
    ASSERT_TRUE(repo) << "LUNARDE_DATA must name the repo's data folder";
    std::ifstream in(std::string(repo) + "/interface/gui_LN_Eng.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string panels = text.str();
    size_t end = panels.rfind("</UI>");
    ASSERT_NE(end, std::string::npos);
    std::string extra;
    for (int i = 0; i < 30000; ++i)
        extra += "<OBJECT><ID>" + std::to_string(1000 + i) +
                 "</ID><TYPE>PANEL</TYPE><LEFT>0</LEFT><TOP>0</TOP><OBJECT><ID>9</ID><TYPE>SLIDER</TYPE>"
                 "<WIDTH>10</WIDTH><HEIGHT>7</HEIGHT></OBJECT></OBJECT>\n";
    panels.insert(end, extra);
    std::string data = mixerData({{"gui_LN_Eng.xml", panels}});
    ASSERT_FALSE(data.empty());
    {
        MixerRun mixer(data);
        ASSERT_TRUE(mixer.started());
        ASSERT_TRUE(mixer.ready()) << mixer.console();
        mixer.key("n");
        std::string file = mixer.recordingOf(100000);
        ASSERT_FALSE(file.empty()) << mixer.console();
        mixer.key("F11");
        // The recording stops growing once the loop is in the build.
        long last = -1;
        int still = 0;
        waitFor([&] {
            long size = long(fs::file_size(file));
            still = size == last ? still + 1 : 0;
            last = size;
            return still >= 10;   // a second without a frame
        }, 60);
        ASSERT_GE(still, 10) << "the loop never stopped for the build";
        auto signalled = Clock::now();
        mixer.signal(SIGTERM);
        int status = mixer.waitForEnd(120);
        double seconds = std::chrono::duration<double>(Clock::now() - signalled).count();
        std::printf("ended %.1f s after SIGTERM\n", seconds);
        EXPECT_EQ(status, 0) << mixer.status() << "\n" << mixer.console();
        int frames = framesReported(mixer.console(), file);
        EXPECT_GT(frames, 0) << mixer.console();
        EXPECT_TRUE(isIndexedMovie(file, frames)) << mixer.console();
        EXPECT_EQ(decodeErrors(file), "");
    }
    removeFolder(data);
}
