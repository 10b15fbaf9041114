// Whole-mixer figures on a generated data folder: the reference scene (four
// 640 x 480 video layers, one reversed and one inverted, camera on a lavfi
// source, 3D object, still image, text, panels), then with recording on, then
// by video-layer count and output size; beside them FFmpeg compositing and
// decoding the same four clips. Prints a table with the targets; it never
// fails on a missed target.
//   bench_mixer [--frames N] [--warmup N] [--clips FOLDER] [--trace-allocations N]
//   bench_mixer --side-by-side [--seconds S] [--rounds N]   (side_by_side.cpp)
// Needs a display (bench/mixer/run starts one).
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "reference_scene.h"
#include "testApp.h"

// Passed to posix_spawnp, so ffmpeg inherits the environment.
extern char** environ;

// ---------------------------------------------------------------- malloc hook
// Every heap call of the process goes through these; only the main thread's
// are counted, and only while a measurement runs.
extern "C" {
// glibc's own allocator entry points; the replacements below forward to them, so they never call
// back into the hooked names.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
// Thread-local and set only by main on its own thread, so other threads' allocations never pass
// countOne.
__thread bool onMainThread = false;
// Set while a backtrace is taken, because backtrace and dladdr can allocate; countOne ignores
// those allocations.
__thread bool inTrace = false;
bool counting = false;
long allocations = 0;
// Stacks are written to fd 2 with write and backtrace_symbols_fd, which does not call malloc;
// frame 0, traceOne itself, is skipped.
int traceEvery = 0;   // --trace-allocations: a call stack of every n-th counted allocation
void traceOne() {
    inTrace = true;
    void* frames[14];
    int n = backtrace(frames, 14);
    static const char line[] = "---- allocation\n";
    write(2, line, sizeof line - 1);
    backtrace_symbols_fd(frames + 1, n - 1, 2);
    inTrace = false;
}
// Attribution pass: whose code asked for each allocation. The software GL
// driver and the X libraries allocate inside GL calls; the rest is ours (or
// the C++ library on our behalf), located by the first frame in this program.
bool attributing = false;
long driverAllocations = 0, ownAllocations = 0;
// The load base of the main executable, set in main through dladdr on a function of this file.
const void* programBase = nullptr;
enum { kSites = 64 };
// A table of up to 64 distinct call sites. A slot is in use when its count is above 0, and slots
// fill in order.
uintptr_t siteOffset[kSites];
long siteCount[kSites];
// Matches any substring of the shared object path, so versioned file names still match.
bool isDriver(const char* name) {
    static const char* const kDriver[] = {"dri.so", "libGL", "libglapi", "libX11", "libxcb", "libLLVM", "libgallium",
                                          "libdrm", "libexpat", "libz"};
    for (const char* d : kDriver)
        if (std::strstr(name, d)) return true;
    return false;
}
void attributeOne() {
    inTrace = true;
    void* frames[40];
    int n = backtrace(frames, 40);
    uintptr_t site = 0;
    bool driver = false;
    // Starts at index 2, past this function and its caller. A driver library anywhere up the stack
    // makes the allocation a driver one, even if a program frame was seen first.
    for (int i = 2; i < n; i++) {
        Dl_info info;
        if (!dladdr(frames[i], &info) || !info.dli_fname) continue;
        if (isDriver(info.dli_fname)) {
            driver = true;
            break;
        }
        // Return addresses point after the call, so subtracting 1 places the site inside the
        // calling instruction for addr2line.
        if (!site && info.dli_fbase == programBase)
            site = reinterpret_cast<uintptr_t>(frames[i]) - reinterpret_cast<uintptr_t>(programBase) - 1;
    }
    if (driver) {
        ++driverAllocations;
    } else {
        ++ownAllocations;
        // Finds the matching slot or the first empty one; site 0 means no program frame. Once all
        // 64 slots hold other sites, a new site still counts in ownAllocations but not in the
        // table.
        for (int k = 0; k < kSites; k++) {
            if (siteCount[k] == 0) siteOffset[k] = site;
            if (siteOffset[k] == site) {
                ++siteCount[k];
                break;
            }
        }
    }
    inTrace = false;
}
inline void countOne() {
    if (counting && onMainThread && !inTrace) {
        ++allocations;
        if (attributing) attributeOne();
        // With traceEvery 10, the 10th, 20th and 30th counted allocations each print a stack.
        if (traceEvery > 0 && allocations % traceEvery == 0) traceOne();
    }
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
    countOne();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t m) {
    countOne();
    return __libc_calloc(n, m);
}
void* realloc(void* p, size_t n) {
    countOne();
    return __libc_realloc(p, n);
}
// Freeing is not counted; the figures are allocations only.
void free(void* p) { __libc_free(p); }
void* memalign(size_t a, size_t n) {
    countOne();
    return __libc_memalign(a, n);
}
void* aligned_alloc(size_t a, size_t n) {
    countOne();
    return __libc_memalign(a, n);
}
int posix_memalign(void** out, size_t a, size_t n) {
    countOne();
    void* p = __libc_memalign(a, n);
    // On failure it returns ENOMEM and leaves *out unchanged.
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t n) {
    countOne();
    // valloc aligns to the page size through memalign; aligned_alloc above goes the same way.
    return __libc_memalign(size_t(sysconf(_SC_PAGESIZE)), n);
}
}

namespace {

// CLOCK_MONOTONIC gives wall time, CLOCK_THREAD_CPUTIME_ID the calling (main) thread's CPU, and
// CLOCK_PROCESS_CPUTIME_ID the CPU of all threads.
double seconds(clockid_t clock) {
    timespec ts;
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct Figures {
    std::string name;
    int frames = 0;
    double fps = 0, medianMs = 0, p99Ms = 0, mainCpuMs = 0, procCpuMs = 0, allocsPerFrame = 0;
};

std::vector<double> frameTimes;

// Warm-up frames run untimed and uncounted, then each measured frame is timed alone. CPU and
// allocations are spread over the frames as per-frame averages.
Figures measure(const std::string& name, int warmup, int frames) {
    ofAppStep(warmup);
    frameTimes.clear();
    frameTimes.reserve(size_t(frames));
    double wall0 = seconds(CLOCK_MONOTONIC);
    double main0 = seconds(CLOCK_THREAD_CPUTIME_ID);
    double proc0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    allocations = 0;
    counting = true;
    for (int i = 0; i < frames; i++) {
        double t0 = seconds(CLOCK_MONOTONIC);
        ofAppStep(1);
        frameTimes.push_back(seconds(CLOCK_MONOTONIC) - t0);
    }
    counting = false;
    double wall = seconds(CLOCK_MONOTONIC) - wall0;
    Figures f;
    f.name = name;
    f.frames = frames;
    f.fps = frames / wall;
    f.mainCpuMs = (seconds(CLOCK_THREAD_CPUTIME_ID) - main0) * 1000.0 / frames;
    f.procCpuMs = (seconds(CLOCK_PROCESS_CPUTIME_ID) - proc0) * 1000.0 / frames;
    f.allocsPerFrame = double(allocations) / frames;
    std::sort(frameTimes.begin(), frameTimes.end());
    // Index size / 2: 300 frames give index 150, the upper of the two middle values.
    f.medianMs = frameTimes[frameTimes.size() / 2] * 1000.0;
    // Index floor(0.99 * n), capped at n - 1: 300 frames give 297, and 10 frames give 9, the
    // maximum.
    size_t k = std::min(frameTimes.size() - 1, size_t(double(frameTimes.size()) * 0.99));
    f.p99Ms = frameTimes[k] * 1000.0;
    return f;
}

// Runs a command with its output discarded; wall seconds and the child's CPU seconds.
bool runTimed(const std::vector<std::string>& args, double* wall, double* cpu) {
    std::vector<char*> argv;
    // spawn takes char*; the strings in `args` outlive the call.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin, stdout and stderr all go to /dev/null, so ffmpeg output never mixes into the table.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    double t0 = seconds(CLOCK_MONOTONIC);
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    rusage ru{};
    // wait4 reaps this one child and returns its rusage, so the CPU belongs to that command alone.
    if (wait4(pid, &status, 0, &ru) != pid) return false;
    *wall = seconds(CLOCK_MONOTONIC) - t0;
    *cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
    // wall and cpu are filled even on a nonzero exit, but left untouched when spawning or waiting
    // fails.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void setOutputSize(testApp* app, int index) {
    app->outputSizeIndex = index;
    app->LNchangeResolution();
}

void printRow(const Figures& f) {
    std::printf("%-34s %8.1f %9.2f %9.2f %9.2f %9.2f %9.2f\n", f.name.c_str(), f.fps, f.medianMs, f.p99Ms,
                f.mainCpuMs, f.procCpuMs, f.allocsPerFrame);
}

void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Lines longer than 1023 characters are cut by vsnprintf.
void appendf(std::string& out, const char* format, ...) {
    char line[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    out += line;
}

const char* verdict(bool met) { return met ? "met" : "NOT met"; }

}  // namespace

int runSideBySide(const std::string& repoData, const std::string& mixer, const std::string& minimal,
                  const std::string& counterLib, double seconds, int rounds);

int main(int argc, char** argv) {
    // Handled before onMainThread is set, so nothing is counted in this mode; seconds are at least
    // 2 and rounds at least 1.
    if (argc >= 2 && std::string(argv[1]) == "--side-by-side") {
        double secs = 8;
        int rounds = 3;
        for (int i = 2; i < argc; i++) {
            std::string a = argv[i];
            if (a == "--seconds" && i + 1 < argc) secs = std::max(2.0, std::atof(argv[++i]));
            else if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
            else {
                std::printf("usage: %s --side-by-side [--seconds S] [--rounds N]\n", argv[0]);
                return 2;
            }
        }
        return runSideBySide(LUNARDE_REPO_DATA, LUNARDE_MIXER_EXE, LUNARDE_MINIMAL_EXE, LUNARDE_COUNTER_LIB, secs,
                             rounds);
    }
    onMainThread = true;
    int frames = 300, warmup = 60;
    std::string clipFolder = std::string(LUNARDE_REPO_DATA) + "/_videos/02_long";
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) frames = std::max(10, std::atoi(argv[++i]));
        else if (a == "--warmup" && i + 1 < argc) warmup = std::max(0, std::atoi(argv[++i]));
        else if (a == "--clips" && i + 1 < argc) clipFolder = argv[++i];
        else if (a == "--trace-allocations" && i + 1 < argc) traceEvery = std::max(1, std::atoi(argv[++i]));
        else {
            std::printf("usage: %s [--frames N] [--warmup N] [--clips FOLDER_OF_FOUR_640x480_CLIPS]\n", argv[0]);
            return 2;
        }
    }
    std::vector<std::string> clips;
    // Expects long1.mov to long4.mov in the folder.
    for (int k = 1; k <= 4; k++) clips.push_back(clipFolder + "/long" + std::to_string(k) + ".mov");
    for (const std::string& c : clips)
        if (access(c.c_str(), R_OK) != 0) {
            std::printf("bench: clip %s missing (run scripts/make-data)\n", c.c_str());
            return 1;
        }
    referencescene::Data scene(LUNARDE_REPO_DATA, clips);
    if (!scene.ok()) return 1;
    const std::string& data = scene.path();
    // Set before the app starts; the serial path points at a file that does not exist.
    setenv("LUNARDE_DATA", (data + "/").c_str(), 1);
    setenv("LUNARDE_CAMERA", referencescene::kCamera, 1);
    setenv("LUNARDE_SERIAL", "/nonexistent/lunarde-bench-serial", 1);

    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 2048, 768, OF_WINDOW);
    testApp* app = new testApp();
    app->oscPort = 0;   // a port the kernel picks, so that runs side by side do not collide
    ofAppStart(app);
    ofAppStep(90);   // past the splash and the panel rebuild of frame 60
    if (!referencescene::setUp(*app)) return 1;

    std::vector<Figures> rows;
    // Trace mode counts one frame, prints its total and exits without measuring anything.
    if (traceEvery > 0) {
        traceOne();   // backtrace loads its helpers now, not while counting
        counting = true;
        allocations = 0;
        ofAppStep(1);
        counting = false;
        std::printf("bench: %ld allocations in one frame\n", allocations);
        ofAppStop();
        return 0;
    }
    std::printf("bench: %d frames after %d warm-up frames each; data folder %s\n", frames, warmup, data.c_str());
    std::fflush(stdout);
    Figures reference = measure("reference scene 640x480", warmup, frames);
    rows.push_back(reference);

    // The 'n' and 'm' keys bracket the recording measurement.
    app->keyPressed('n');
    Figures recorded = measure("reference scene, recording", warmup, frames);
    app->keyPressed('m');
    rows.push_back(recorded);

    // The fixed cost: interface area, browser and panels with no layer drawn.
    referencescene::showLayers(*app, 0, false);
    rows.push_back(measure("no layer shown (interface, panels)", warmup, frames));
    for (int n : {1, 2, 4}) {
        referencescene::showLayers(*app, n, false);
        rows.push_back(measure(std::to_string(n) + " video layer(s) only, 640x480", warmup, frames));
    }
    referencescene::showLayers(*app, 4, true);
    struct Size { int index; const char* name; };
    // Each output size index is paired with the resolution it prints.
    for (Size s : {Size{3, "320x240"}, Size{5, "640x480"}, Size{8, "1280x720"}, Size{9, "1920x1080"}}) {
        setOutputSize(app, s.index);
        rows.push_back(measure(std::string("reference scene ") + s.name, warmup, frames));
    }
    // Back to index 5, 640x480, for the attribution pass.
    setOutputSize(app, 5);

    std::string attribution;
    double ownPerFrame = -1;
    // Where the reference scene's allocations come from.
    {
        Dl_info info;
        if (dladdr(reinterpret_cast<void*>(&setOutputSize), &info)) programBase = info.dli_fbase;
        traceOne();   // backtrace loads its helpers now, not while counting
        ofAppStep(warmup);
        // At most 60 frames; the driver and own counters start at zero, and only this pass raises
        // them.
        int n = std::min(frames, 60);
        attributing = true;
        allocations = 0;
        counting = true;
        ofAppStep(n);
        counting = false;
        attributing = false;
        ownPerFrame = double(ownAllocations) / n;
        appendf(attribution, "\nmain-thread allocations per reference frame, by caller (%d frames)\n", n);
        appendf(attribution, "  in the GL driver and X libraries (inside GL and window calls) %8.2f\n",
                    double(driverAllocations) / n);
        appendf(attribution, "  in our code and the C++/C libraries                           %8.2f\n",
                    double(ownAllocations) / n);
        char exe[4096];
        // readlink does not terminate the path; on failure the path is left empty.
        ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
        exe[len > 0 ? len : 0] = '\0';
        // Slots fill in order, so the first zero count ends the list. Sites under 0.05 per frame
        // are skipped, which in 60 frames means fewer than 3 allocations.
        for (int k = 0; k < kSites && siteCount[k]; k++) {
            if (double(siteCount[k]) / n < 0.05) continue;
            // The outermost of the inlined frames names our function and line.
            char command[4400];
            // With -i, addr2line prints one function and location pair per inline level, innermost
            // first, so the last pair is the outermost.
            std::snprintf(command, sizeof command, "addr2line -f -C -s -i -e '%s' 0x%lx", exe,
                          (unsigned long)siteOffset[k]);
            std::vector<std::string> lines;
            if (FILE* p = popen(command, "r")) {
                char line[512];
                while (fgets(line, sizeof line, p)) {
                    line[strcspn(line, "\n")] = '\0';
                    lines.push_back(line);
                }
                pclose(p);
            }
            std::string where;
            if (lines.size() >= 2) {
                // The second-to-last line is the function, cut at '(' to drop its parameters;
                // `where` becomes "file:line function".
                std::string fn = lines[lines.size() - 2];
                where = lines.back() + " " + fn.substr(0, fn.find('('));
            }
            appendf(attribution, "    %8.2f from %s\n", double(siteCount[k]) / n,
                        siteOffset[k] ? where.substr(0, 110).c_str() : "(no frame in the program)");
        }
    }
    ofAppStop();

    // FFmpeg on the same clips, at 640 x 480, one thread per input.
    int ffFrames = std::max(frames, 250);
    std::string count = std::to_string(ffFrames);
    std::vector<std::string> graph = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error"};
    for (const std::string& c : clips) {
        for (const char* a : {"-threads", "1", "-stream_loop", "-1", "-i"}) graph.push_back(a);
        graph.push_back(c);
    }
    // Clip 1 is negated, then clips 0, 1, 2 and 3 are blended over one another at opacity 0.6 and
    // scaled to 640x480.
    for (const char* a :
         {"-filter_complex_threads", "1", "-filter_complex",
          "[1:v]negate[n];[0:v][n]blend=all_mode=normal:all_opacity=0.6[a];"
          "[a][2:v]blend=all_mode=normal:all_opacity=0.6[b];[b][3:v]blend=all_mode=normal:all_opacity=0.6,"
          "scale=640:480[out]",
          "-map", "[out]", "-frames:v"})
        graph.push_back(a);
    graph.push_back(count);
    for (const char* a : {"-f", "null", "-"}) graph.push_back(a);
    double graphWall = 0, graphCpu = 0;
    bool graphOk = runTimed(graph, &graphWall, &graphCpu);
    double decodeCpu = 0, decodeWall = 0;
    bool decodeOk = true;
    std::vector<double> clipFps;
    for (const std::string& c : clips) {
        double w = 0, cpu = 0;
        // decodeOk comes after the call, so every clip still runs once one has failed.
        decodeOk = runTimed({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-threads", "1",
                             "-stream_loop", "-1", "-i", c, "-frames:v", count, "-f", "null", "-"},
                            &w, &cpu) && decodeOk;
        decodeWall += w;
        decodeCpu += cpu;
        clipFps.push_back(w > 0 ? ffFrames / w : 0);
    }

    std::printf("\n%-34s %8s %9s %9s %9s %9s %9s\n", "mixer (frame limiter off)", "fps", "median ms", "p99 ms",
                "main CPU", "proc CPU", "allocs");
    std::printf("%-34s %8s %9s %9s %9s %9s %9s\n", "", "", "", "", "ms/frame", "ms/frame", "/frame");
    for (const Figures& f : rows) printRow(f);

    // A figure of 0 marks a failed ffmpeg run.
    double graphFps = graphOk ? ffFrames / graphWall : 0;
    double decodeFps = decodeOk ? ffFrames / decodeWall : 0;           // four-clip frames per second
    // Summed CPU of the four decodes per frame count, so it is the CPU for one frame of each clip.
    double decodeCpuMs = decodeOk ? decodeCpu * 1000.0 / ffFrames : 0;  // CPU to decode one frame of each clip
    std::printf("\n%-46s %8s %10s %14s\n", "FFmpeg, same four clips, 640x480, 1 thread", "fps", "CPU ms/fr",
                "ratio to mixer");
    if (graphOk)
        std::printf("%-46s %8.1f %10.2f %13.2fx\n", "composited by filter graph (blend), -f null", graphFps,
                    graphCpu * 1000.0 / ffFrames, graphFps / reference.fps);
    else
        std::printf("%-46s   (ffmpeg failed)\n", "composited by filter graph (blend), -f null");
    if (decodeOk)
        std::printf("%-46s %8.1f %10.2f %13.2fx\n", "decode only, the four clips one after another", decodeFps,
                    decodeCpuMs, decodeFps / reference.fps);
    else
        std::printf("%-46s   (ffmpeg failed)\n", "decode only");
    for (size_t k = 0; decodeOk && k < clipFps.size(); k++) {
        std::string name = "  decode only, " + clips[k].substr(clips[k].rfind('/') + 1);
        std::printf("%-46s %8.1f %10s %13.2fx\n", name.c_str(), clipFps[k], "", clipFps[k] / reference.fps);
    }

    std::printf("\ntargets (reference scene 640x480)\n");
    if (graphOk)
        std::printf("  frame rate >= FFmpeg filter graph      %8.1f vs %8.1f fps   %s\n", reference.fps, graphFps,
                    verdict(reference.fps >= graphFps));
    if (decodeOk)
        std::printf("  process CPU <= 3 x decode-only CPU     %8.2f vs %8.2f ms    %s\n", reference.procCpuMs,
                    3 * decodeCpuMs, verdict(reference.procCpuMs <= 3 * decodeCpuMs));
    // The target needs zero allocations both with and without recording.
    std::printf("  no allocation in a steady frame        %8.2f /frame (recording %.2f)   %s\n",
                reference.allocsPerFrame, recorded.allocsPerFrame,
                verdict(reference.allocsPerFrame == 0 && recorded.allocsPerFrame == 0));
    std::printf("    the same outside the GL driver       %8.2f /frame                  %s\n", ownPerFrame,
                verdict(ownPerFrame == 0));
    std::printf("  p99 frame time <= 2 x median           %8.2f vs %8.2f ms    %s\n", reference.p99Ms,
                2 * reference.medianMs, verdict(reference.p99Ms <= 2 * reference.medianMs));
    std::fputs(attribution.c_str(), stdout);
    std::fflush(stdout);
    return 0;
}
