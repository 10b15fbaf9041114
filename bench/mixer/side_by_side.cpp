// Side-by-side mode of the mixer benchmark: in one run, interleaved over a
// few rounds, the real mixer executable with four layers playing four
// 640 x 480 clips, the minimal compositor doing the same four uploads and
// eight quads in a window of the same size, and FFmpeg's single-threaded
// blend of the same clips. Frames are counted at the buffer swap by a
// preloaded counter, CPU read from /proc. Prints frames per CPU-second and
// their ratios with the machine's load, the frame rate with the frame
// limiter on and off, and the mixer's CPU per frame by output size.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "reference_scene.h"
#include "udp_port.h"

// Used by spawn(), which hands the benchmark's own environment on to every child.
extern char** environ;


namespace {

// Steady-clock seconds; only differences between two readings are ever used.
double monotonic() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

double loadAverage() {
    std::ifstream in("/proc/loadavg");
    // Stays -1 if /proc/loadavg cannot be read. Otherwise it holds the first field, the one-minute
    // load average.
    double one = -1;
    in >> one;
    return one;
}

// User + system CPU seconds of a process and all its threads.
double processCpu(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may itself contain spaces or ')', so fields are taken only
    // after the last ')'. substr(close + 2) skips ") " and begins at field 3.
    size_t close = text.rfind(')');
    // A process that is gone leaves the file empty and gives -1, which measure() treats as a
    // failed reading.
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    // Fields 14 and 15 are utime and stime in clock ticks. Example: 250 + 50 ticks at 100 ticks
    // per second give 3.0 s.
    for (int k = 3; k <= 15 && fields >> f; k++) {
        if (k == 14) utime = std::stoull(f);
        if (k == 15) stime = std::stoull(f);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The preloaded counter's shared page: frames presented, and the sleep switch.
struct Counter {
    std::string path;
    volatile uint64_t* page = nullptr;
    // O_TRUNC zeroes both words, so each benchmark run starts with a count of 0 and the limiter
    // on. The preload opens the same file without truncating it.
    explicit Counter(const std::string& p) : path(p) {
        int fd = open(p.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return;
        if (ftruncate(fd, 4096) == 0) {
            void* m = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (m != MAP_FAILED) page = static_cast<volatile uint64_t*>(m);
        }
        ::close(fd);
    }
    // Unmaps the page and removes the file, so no count is carried over to the next benchmark run.
    ~Counter() {
        if (page) munmap(const_cast<uint64_t*>(page), 4096);
        unlink(path.c_str());
    }
    uint64_t frames() const { return page ? __atomic_load_n(page, __ATOMIC_RELAXED) : 0; }
    // The switch is inverted: on writes 0 and off writes 1, because the preload skips sleeps while
    // word 1 is non-zero.
    void limiter(bool on) {
        if (page) __atomic_store_n(page + 1, uint64_t(on ? 0 : 1), __ATOMIC_RELAXED);
    }
};

// The child gets this process's environment followed by extraEnv, with stdin, stdout and stderr
// all on /dev/null. posix_spawn does not search PATH, so args[0] must be a path. Returns -1 on
// failure.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    for (const std::string& e : extraEnv) env.push_back(e);
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Sends SIGTERM and then polls up to 100 times, 50 ms apart, for about 5 s. After that it sends
// SIGKILL and waits, so the child is always reaped.
void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int k = 0; k < 100; k++) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        pause(0.05);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// With WNOHANG, 0 means the child is still running. An exited child is reaped here and reads as
// not alive, as does a pid that is no longer a child.
bool alive(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// Polls every 50 ms until the count reaches n. Returns false on timeout or as soon as the process
// has exited.
bool waitForFrames(const Counter& c, pid_t pid, uint64_t n, double timeout) {
    double end = monotonic() + timeout;
    while (monotonic() < end) {
        if (c.frames() >= n) return true;
        if (!alive(pid)) return false;
        pause(0.05);
    }
    return false;
}

struct Sample {
    double frames = 0, cpu = 0, wall = 0, load = 0;
    bool ok = false;
    // Each rate returns 0 when its divisor is zero rather than dividing by it.
    double perCpuSecond() const { return cpu > 0 ? frames / cpu : 0; }
    double rate() const { return wall > 0 ? frames / wall : 0; }
    // Example: 300 frames in 4.5 CPU-seconds give 15 ms per frame and 66.7 frames per CPU-second.
    double cpuMsPerFrame() const { return frames > 0 ? 1000.0 * cpu / frames : 0; }
};

// Reads the frame count and CPU time before and after a plain sleep. ok needs the process still
// alive, both CPU readings valid and at least one frame.
Sample measure(const Counter& c, pid_t pid, double seconds) {
    Sample s;
    uint64_t f0 = c.frames();
    double cpu0 = processCpu(pid), t0 = monotonic();
    pause(seconds);
    uint64_t f1 = c.frames();
    double cpu1 = processCpu(pid), t1 = monotonic();
    s.frames = double(f1 - f0);
    s.cpu = cpu1 - cpu0;
    s.wall = t1 - t0;
    s.load = loadAverage();
    s.ok = alive(pid) && cpu0 >= 0 && cpu1 >= 0 && s.frames > 0;
    return s;
}

// ---- OSC, as a control surface sends it

void oscPad(std::string& b) {
    do b.push_back('\0');
    while (b.size() % 4);
}

// Builds the address, then the type tag "," or ",i", then the int in big-endian order. Example:
// "/layer1/visibility" (18 bytes) pads to 20, plus 4 for the tag and 4 for the value, gives 28
// bytes.
std::string oscMessage(const std::string& address, const int* value) {
    std::string b = address;
    oscPad(b);
    b += value ? ",i" : ",";
    oscPad(b);
    if (value) {
        uint32_t v = htonl(uint32_t(*value));
        b.append(reinterpret_cast<const char*>(&v), 4);
    }
    return b;
}

void oscSend(int port, const std::string& address, const int* value = nullptr) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string m = oscMessage(address, value);
    sendto(fd, m.data(), m.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    close(fd);
}

// Runs the command through the shell and returns its whole stdout, or an empty string if popen
// fails.
std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// ---- the three programs

struct Paths {
    // data is the scene directory; it becomes the mixer's LUNARDE_DATA and holds the counter file.
    std::string mixer, minimal, counter, data;
    std::vector<std::string> clips;
};

// Preloads the counter library into the child and points it at this run's shared page.
std::vector<std::string> counterEnv(const Counter& c, const Paths& p) {
    return {"LD_PRELOAD=" + p.counter, "LUNARDE_BENCH_COUNTER=" + c.path};
}

// The mixer in its own process with the four clips on layers 1..4, all shown.
pid_t startMixer(const Counter& c, const Paths& p, int* port) {
    // The mixer is told the number and binds it itself, so the port is given
    // up just before it starts. The window is short and the kernel picks from
    // a wide range; a port taken in between would leave this one round's
    // mixer without its clips, which its figures would show at once.
    {
        testsupport::UdpPort free;
        *port = free.number();
    }
    std::vector<std::string> env = counterEnv(c, p);
    // The value is the scene directory with a trailing slash appended.
    env.push_back("LUNARDE_DATA=" + p.data + "/");
    env.push_back("LUNARDE_CAMERA=lavfi:testsrc2=s=320x240:r=30");
    env.push_back("LUNARDE_OSC_PORT=" + std::to_string(*port));
    env.push_back("LUNARDE_SERIAL=/nonexistent/lunarde-bench-serial");
    pid_t pid = spawn({p.mixer}, env);
    if (pid <= 0) return -1;
    // Past the splash and the panel rebuild of the first second.
    if (!waitForFrames(c, pid, 100, 120)) {
        // A mixer that has not shown 100 frames within 120 s is stopped, and the round gets failed
        // samples.
        stop(pid);
        return -1;
    }
    int one = 1;
    // For each layer in turn, three messages are sent in this order, then the loop waits 0.3 s
    // before the next layer.
    for (int L = 1; L <= 4; L++) {
        oscSend(*port, "/layer" + std::to_string(L));
        oscSend(*port, "/mov/movs/" + std::to_string(L) + "/1");
        oscSend(*port, "/layer" + std::to_string(L) + "/visibility", &one);
        pause(0.3);
    }
    oscSend(*port, "/layer1");
    // Selects layer 1 again and gives the mixer 2 s to settle before measuring starts.
    pause(2.0);
    return pid;
}

pid_t startMinimal(const Counter& c, const Paths& p) {
    // Uses the same 2080 x 900 size that mixerWindow() looks for, so both compositors draw into
    // equal windows.
    std::vector<std::string> args = {p.minimal, "2080", "900"};
    for (const std::string& clip : p.clips) args.push_back(clip);
    pid_t pid = spawn(args, counterEnv(c, p));
    if (pid <= 0) return -1;
    // Needs only 30 frames within 60 s, then waits another 1 s to settle.
    if (!waitForFrames(c, pid, 30, 60)) {
        stop(pid);
        return -1;
    }
    pause(1.0);
    return pid;
}

// FFmpeg's blend of the four clips, decoders and graph on one thread.
Sample runFfmpeg(const Paths& p, int frames) {
    std::vector<std::string> args = {"/usr/bin/ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error"};
    for (const std::string& c : p.clips) {
        // Each input is decoded on one thread and looped without end, so -frames:v alone decides
        // when the run stops.
        for (const char* a : {"-threads", "1", "-stream_loop", "-1", "-i"}) args.push_back(a);
        args.push_back(c);
    }
    // Blends inputs 0 and 1, then blends 2 and 3 over that result in turn. The output goes to the
    // null muxer, so nothing is written.
    for (const char* a : {"-filter_complex_threads", "1", "-filter_complex",
                          "[0:v][1:v]blend=all_mode=normal:all_opacity=1[a];[a][2:v]blend=all_mode=normal:all_opacity=1[b];"
                          "[b][3:v]blend=all_mode=normal:all_opacity=1[out]",
                          "-map", "[out]", "-an", "-frames:v"})
        args.push_back(a);
    args.push_back(std::to_string(frames));
    for (const char* a : {"-f", "null", "-"}) args.push_back(a);
    Sample s;
    s.load = loadAverage();
    double t0 = monotonic();
    pid_t pid = spawn(args, {});
    if (pid <= 0) return s;
    int status = 0;
    rusage ru{};
    // wait4 returns the child's own CPU use. The wall time also covers FFmpeg's startup.
    if (wait4(pid, &status, 0, &ru) != pid) return s;
    s.wall = monotonic() - t0;
    s.cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    // frames is the requested count, not a preload count, and ok needs a clean exit with status 0.
    // Example: 400 frames in 2.0 CPU-seconds give 200 frames per CPU-second.
    s.frames = frames;
    s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return s;
}

// The mixer's window: the only one of its title and size on the benchmark's display.
std::string mixerWindow() {
    // Lists windows named exactly "Lunarde 2" and returns the first whose geometry text contains
    // 2080x900. An empty result makes the size steps stop.
    std::string ids = commandOutput("xdotool search --name '^Lunarde 2$' 2>/dev/null");
    std::istringstream in(ids);
    std::string id;
    while (in >> id) {
        std::string g = commandOutput("xdotool getwindowgeometry " + id + " 2>/dev/null");
        if (g.find("2080x900") != std::string::npos) return id;
    }
    return "";
}

std::string windowSize(const std::string& id) {
    std::string g = commandOutput("xdotool getwindowgeometry " + id + " 2>/dev/null");
    size_t at = g.find("Geometry: ");
    if (at == std::string::npos) return "";
    // Example: "  Geometry: 2080x900" followed by a newline gives "2080x900"; 10 is the length of
    // "Geometry: ".
    return g.substr(at + 10, g.find('\n', at) - at - 10);
}

// The copy is sorted and the upper middle value returned, so {1, 2, 3, 4} gives 3. An empty list
// gives 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

// Runs the programs strictly one after another in each round, so they never compete for the CPU,
// and prints the medians at the end. Returns 1 only for missing inputs; failed samples still end
// with 0.
int runSideBySide(const std::string& repoData, const std::string& mixer, const std::string& minimal,
                  const std::string& counterLib, double seconds, int rounds) {
    Paths p;
    p.mixer = mixer;
    p.minimal = minimal;
    p.counter = counterLib;
    for (int k = 1; k <= 4; k++) p.clips.push_back(repoData + "/_videos/02_long/long" + std::to_string(k) + ".mov");
    for (const std::string& c : p.clips)
        if (access(c.c_str(), R_OK) != 0) {
            std::printf("bench: clip %s missing (run scripts/make-data)\n", c.c_str());
            return 1;
        }
    for (const std::string& exe : {mixer, minimal, counterLib})
        if (access(exe.c_str(), R_OK) != 0) {
            std::printf("bench: %s is not built\n", exe.c_str());
            return 1;
        }
    // Builds the scene directory for the four clips; the run stops if that fails.
    referencescene::Data scene(repoData, p.clips);
    if (!scene.ok()) return 1;
    p.data = scene.path();
    // One page is shared by all three programs in turn, and measure() works only from differences
    // in its count.
    Counter counter(p.data + "/frames");
    std::printf("side by side: %d rounds of %.0f s per program, four 640x480 clips, 2080x900 windows\n", rounds,
                seconds);
    std::printf("%-5s %-34s %8s %8s %9s %10s %6s\n", "round", "program", "frames", "fps", "CPU ms/fr",
                "fr/CPU-s", "load");
    std::fflush(stdout);

    std::vector<double> mixerVsMinimal, mixerVsFfmpeg, limiterRatio, onRates, offRates;
    std::vector<std::pair<std::string, Sample>> sizes;
    auto row = [](int round, const char* name, const Sample& s) {
        if (!s.ok) {
            std::printf("%-5d %-34s   (failed)\n", round, name);
        } else {
            std::printf("%-5d %-34s %8.0f %8.1f %9.2f %10.1f %6.2f\n", round, name, s.frames, s.rate(),
                        s.cpuMsPerFrame(), s.perCpuSecond(), s.load);
        }
        std::fflush(stdout);
    };
    for (int r = 1; r <= rounds; r++) {
        // The mixer is started with its limiter on, and the on sample is always taken before the
        // off one.
        counter.limiter(true);
        int port = 0;
        pid_t pid = startMixer(counter, p, &port);
        Sample on, off;
        if (pid > 0) {
            on = measure(counter, pid, seconds);
            counter.limiter(false);
            // The 0.5 s pause lets the mixer leave a sleep it was already in before the off sample
            // starts.
            pause(0.5);
            off = measure(counter, pid, seconds);
            // Switched back on, so the size steps are measured with the limiter on.
            counter.limiter(true);
            if (r == rounds) {
                // Output sizes by the F3 and F4 keys, limiter on.
                std::string window = mixerWindow();
                struct Step { const char* keys; const char* name; };
                // Each step's keys act on whatever size the step before left, and each name serves
                // only as the label printed for that step.
                const Step steps[] = {{"F3 F3", "320x240"}, {"F4 F4", "640x480"}, {"F4 F4 F4", "1280x720"},
                                      {"F4", "1920x1080"}};
                for (const Step& st : steps) {
                    if (window.empty()) break;
                    std::string before = windowSize(window);
                    std::system(("xdotool mousemove --window " + window + " 700 860 key " + st.keys + " >/dev/null 2>&1").c_str());
                    // Waits 2 s for the resize, then measures for half the round length.
                    pause(2.0);
                    std::string now = windowSize(window);
                    Sample s = measure(counter, pid, seconds / 2);
                    // A step whose window size did not change is marked failed, except the 640x480
                    // step, which is kept either way.
                    if (now == before && std::strcmp(st.name, "640x480") != 0) s.ok = false;
                    sizes.push_back({std::string(st.name) + " (window " + now + ")", s});
                }
            }
            stop(pid);
        }
        row(r, "mixer, 4 layers, limiter on", on);
        row(r, "mixer, 4 layers, limiter off", off);

        pid_t mpid = startMinimal(counter, p);
        Sample mini;
        if (mpid > 0) {
            mini = measure(counter, mpid, seconds);
            stop(mpid);
        }
        row(r, "minimal compositor", mini);

        // Each FFmpeg run blends 400 frames whatever the round length is.
        Sample ff = runFfmpeg(p, 400);
        row(r, "FFmpeg blend graph, 1 thread", ff);

        // Every ratio uses the limiter-on sample. Example: the mixer at 80 frames per CPU-second
        // against the minimal compositor at 85 gives 0.94.
        if (on.ok && mini.ok) mixerVsMinimal.push_back(on.perCpuSecond() / mini.perCpuSecond());
        if (on.ok && ff.ok) mixerVsFfmpeg.push_back(on.perCpuSecond() / ff.perCpuSecond());
        if (on.ok && off.ok) {
            // Example: 58 fps with the limiter on and 60 fps with it off give 0.967.
            limiterRatio.push_back(on.rate() / off.rate());
            onRates.push_back(on.rate());
            offRates.push_back(off.rate());
        }
        // Prints 0 for any ratio that has not yet been recorded in any round.
        std::printf("      ratios: mixer / minimal %.2f, mixer / FFmpeg %.3f, limiter on / off %.3f\n",
                    mixerVsMinimal.empty() ? 0.0 : mixerVsMinimal.back(),
                    mixerVsFfmpeg.empty() ? 0.0 : mixerVsFfmpeg.back(),
                    limiterRatio.empty() ? 0.0 : limiterRatio.back());
        std::fflush(stdout);
    }

    std::printf("\nmixer CPU per frame by output size (last round, limiter on)\n");
    for (auto& s : sizes) {
        if (s.second.ok)
            std::printf("  %-34s %8.2f ms  %7.1f fps  %8.1f fr/CPU-s  load %.2f\n", s.first.c_str(),
                        s.second.cpuMsPerFrame(), s.second.rate(), s.second.perCpuSecond(), s.second.load);
        else
            std::printf("  %-34s (not measured: the size did not change)\n", s.first.c_str());
    }
    // Medians are taken only over the rounds whose samples succeeded.
    double mm = median(mixerVsMinimal), lr = median(limiterRatio), onRate = median(onRates);
    std::printf("\nmedians over the rounds\n");
    std::printf("  mixer / minimal compositor, frames per CPU-second %6.2f   target >= 0.90: %s\n", mm,
                mm >= 0.9 ? "met" : "NOT met");
    std::printf("  mixer / FFmpeg blend graph, frames per CPU-second %6.3f\n", median(mixerVsFfmpeg));
    std::printf("  frame rate, limiter on %.1f fps, off %.1f fps; on / off %.3f", onRate, median(offRates), lr);
    // Below 58 fps with the limiter on, the on-to-off ratio is judged against 0.97. Example: 45 on
    // and 46 off give 0.978, which is met.
    if (onRate < 58)
        std::printf("   target >= 0.97 below 60 fps: %s\n", lr >= 0.97 ? "met" : "NOT met");
    else
        std::printf("   (at the 60 fps cap)\n");
    return 0;
}
