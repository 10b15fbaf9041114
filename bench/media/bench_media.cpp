// Four 640 x 480 players at speed 1 and one at -1, serviced and drawn once a
// frame at 60 frames a second in a real window (run under Xvfb). Prints the
// main thread's cost per frame, the process CPU per second of playback, the
// CPU FFmpeg needs to decode the same frames alone, and how long a jump
// (setPosition) takes to show.
//   bench_media [FRAMES]     clips: $LUNARDE_DATA/_videos/02_long, else generated
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofUtils.h"
#include "ofMediaInternal.h"
#include "ofVideoPlayer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Adds user and system CPU seconds from getrusage; `who` is RUSAGE_SELF for every thread of this
// process, or RUSAGE_CHILDREN for children already waited for, such as the commands run by
// std::system.
double cpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// CPU seconds of this process's threads with the given name.
double threadCpu(const std::string& name) {
    // Counts clock ticks summed over every thread whose stat name matches, and converts them to
    // seconds at the end using the tick rate.
    double ticks = 0;
    for (auto& e : fs::directory_iterator("/proc/self/task")) {
        // A thread can exit between the listing and the open; such entries are skipped.
        FILE* f = std::fopen((e.path() / "stat").c_str(), "r");
        if (!f) continue;
        char line[1024] = {0};
        bool ok = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        if (!ok) continue;
        std::string st(line);
        // The name sits in parentheses and may itself hold spaces or ')', so the last ')' marks
        // its end.
        size_t open = st.find('('), close = st.rfind(')');
        if (open == std::string::npos || close == std::string::npos || st.substr(open + 1, close - open - 1) != name)
            continue;
        // fields after the name: state is field 3; utime and stime are 14 and 15
        std::vector<std::string> fields;
        // Fields start two characters past ')', after the space. fields[0] is stat field 3, so
        // field n is fields[n - 3], and fields 14 and 15 land at indices 11 and 12.
        size_t at = close + 2;
        while (at < st.size()) {
            size_t sp = st.find(' ', at);
            if (sp == std::string::npos) sp = st.size();
            fields.push_back(st.substr(at, sp - at));
            at = sp + 1;
        }
        // A line with too few fields adds nothing rather than indexing out of range.
        if (fields.size() > 12) ticks += std::stod(fields[11]) + std::stod(fields[12]);
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// statm gives total and resident pages. The result is resident pages times the page size in KiB:
// 25600 pages of 4096 bytes give 102400 KiB. It returns 0 if the file cannot be read.
long residentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes `v` by value so sorting leaves the caller's samples alone. It picks the nearest rank by
// rounding p * (n - 1): 100 samples at p 0.99 give index int(98.01 + 0.5) = 98, and p 1.0 gives
// the maximum. An empty vector gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
}

// update times the movie service and pushes that time, then calls onUpdate with the frame number;
// draw adds its own time to the same entry. Each serviceMs entry is therefore one frame's service
// plus draws.
struct BenchApp : ofBaseApp {
    // Not owned: each caller points this at a local vector and stops the app before that vector
    // goes away.
    std::vector<ofVideoPlayer>* players = nullptr;
    std::vector<double> serviceMs;
    bool drawPlayers = true;
    bool thumbnails = false;   // drawn as the browser's 64 x 48 grid
    int frame = 0;
    // Set only for the length of frameLoop; when empty, update skips it.
    std::function<void(int)> onUpdate;
    void update() override {
        auto t0 = Clock::now();
        ofMovieServiceTask();
        serviceMs.push_back(ms(Clock::now() - t0));
        if (onUpdate) onUpdate(frame);
    }
    void draw() override {
        if (!drawPlayers) return;
        auto t0 = Clock::now();
        // With blending off and the colour white, the pictures are drawn without mixing into the
        // background.
        glDisable(GL_BLEND);
        ofSetColor(255, 255, 255);
        for (size_t i = 0; i < players->size(); ++i) {
            // Thumbnails go five across in 70 x 54 cells; full size goes three across in 330 x 250
            // cells, so player 4 sits at (330, 250).
            if (thumbnails) (*players)[i].draw(float(i % 5) * 70, float(i / 5) * 54, 64, 48);
            else (*players)[i].draw(float(i % 3) * 330, float(i / 3) * 250, 320, 240);
        }
        // Adds to the entry that update pushed this frame, so update must have run at least once
        // before draw.
        serviceMs.back() += ms(Clock::now() - t0);
    }
};

// Lists every entry of _videos/02_long under the data path, sorted so clip order is the same
// between runs. The error_code overload makes a missing folder give an empty list instead of
// throwing.
std::vector<std::string> findClips() {
    std::vector<std::string> clips;
    fs::path folder = fs::path(ofToDataPath("_videos/02_long"));
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        for (auto& e : fs::directory_iterator(folder)) clips.push_back(e.path().string());
    std::sort(clips.begin(), clips.end());
    return clips;
}


// ---- the clip library's costs: opening a clip, thumbnails, display rate

// Frame loop at 60 frames a second in the window; `onFrame` runs inside
// update. Returns each frame's wall time in ms.
std::vector<double> frameLoop(BenchApp* app, int frames, const std::function<void(int)>& onFrame) {
    std::vector<double> gaps;
    app->onUpdate = onFrame;
    // The first gap is measured from `start`, so it covers frame 0 alone.
    auto start = Clock::now(), last = start;
    for (int f = 0; f < frames; ++f) {
        app->frame = f;
        ofAppStep(1);
        auto now = Clock::now();
        gaps.push_back(ms(now - last));
        last = now;
        // Sleeps to an absolute deadline of start + (f + 1) / 60 s, so a slow frame does not push
        // later ones back; frame 59 ends no earlier than 1 s after start.
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>((f + 1) / 60.0)));
    }
    // Cleared because the hook may capture the caller's locals, which would dangle once the caller
    // returns.
    app->onUpdate = nullptr;
    return gaps;
}

// A clip opened (as the mixer does, inside update) while the loop runs: the
// longest frame, and how long until the clip shows.
int openStall(const std::string& clip) {
    auto* app = new BenchApp();
    std::vector<ofVideoPlayer> players(1);
    app->players = &players;
    ofAppStart(app);
    // Rate 0 here; the loops below pace the frames with their own sleeps.
    ofSetFrameRate(0);
    // Each of the three rounds reloads the same clip into the same player after closeMovie, and
    // prints one line.
    for (int round = 0; round < 3; ++round) {
        Clock::time_point asked{};
        double shownAfter = -1;
        // Frames 0 to 29 form the baseline; the load is issued from update on frame 30.
        auto gaps = frameLoop(app, 240, [&](int f) {
            if (f == 30) {
                asked = Clock::now();
                players[0].loadMovie(clip);
            }
            // shownAfter is -1 until the first frame with a current frame index of 0 or more, then
            // holds the delay since the load call. -2 marks a player that reported not loaded
            // before anything showed.
            if (f >= 30 && shownAfter < 0 && players[0].getCurrentFrame() >= 0) shownAfter = ms(Clock::now() - asked);
            if (f >= 30 && !players[0].isLoaded() && shownAfter < 0) shownAfter = -2;
        });
        // Compares the longest of the 30 baseline frames with the longest of the 210 frames from
        // the load on.
        double before = *std::max_element(gaps.begin(), gaps.begin() + 30);
        double during = *std::max_element(gaps.begin() + 30, gaps.end());
        std::printf("open %s: longest frame before %.1f ms, from the load on %.1f ms; shown after %.0f ms\n",
                    fs::path(clip).filename().c_str(), before, during, shownAfter);
        players[0].closeMovie();
    }
    ofAppStop();
    return 0;
}

// `count` thumbnail players of one clip, loaded, drawn at 64 x 48 and left still.
int thumbnails(const std::string& clip, int count, bool bounded) {
    auto* app = new BenchApp();
    std::vector<ofVideoPlayer> players(static_cast<size_t>(count));
    app->players = &players;
    app->thumbnails = true;
    ofAppStart(app);
    ofSetFrameRate(0);
    // Five frames run before the first memory reading, so window and GL setup fall into the
    // baseline.
    ofAppStep(5);
    long rss0 = residentKb();
    for (auto& p : players) {
        if (bounded) p.setMaxPictureSize(160, 120);   // as the mixer's thumbnails
        p.loadMovie(clip);
    }
    auto t0 = Clock::now();
    // Steps until every player has a current frame, giving up after 60 s.
    while (Clock::now() - t0 < std::chrono::seconds(60) &&
           std::any_of(players.begin(), players.end(), [](ofVideoPlayer& p) { return p.getCurrentFrame() < 0; })) {
        ofAppStep(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ofAppStep(10);
    std::this_thread::sleep_for(std::chrono::seconds(3));   // still pictures let their decoders go
    ofAppStep(2);
    // The resident growth divided by the count gives the cost of each player: 90 MB over 45
    // players is 2.0 MB each.
    long rss1 = residentKb();
    std::printf("%d thumbnail players of %s, pictures of %dx%d: %.0f MB resident, %.1f MB each\n", count,
                fs::path(clip).filename().c_str(), players[0].getWidth(), players[0].getHeight(),
                (rss1 - rss0) / 1024.0, (rss1 - rss0) / 1024.0 / count);
    players.clear();
    ofAppStop();
    return 0;
}

// Four 25 fps clips at speed 1 drawn at `rate` frames a second: CPU of the decoders.
int displayRate(const std::vector<std::string>& clips, int rate, double seconds, bool plain) {
    // Sets a global mode for this run; it is reset to false at the end, so the next run starts
    // from the default.
    ofMedia::setConvertEveryFrame(plain);
    auto* app = new BenchApp();
    std::vector<ofVideoPlayer> players(4);
    app->players = &players;
    ofAppStart(app);
    ofSetFrameRate(0);
    for (size_t i = 0; i < players.size(); ++i) {
        // Clips cycle when fewer than four are given: with two clips the players get clips 0, 1,
        // 0, 1.
        players[i].loadMovie(clips[i % clips.size()]);
        players[i].setLoopState(OF_LOOP_NORMAL);
        players[i].play();
    }
    ofAppStep(60);   // open, and the decoders learn the display rate
    // Baselines are taken after the 60 opening frames, so opening the clips is not counted.
    double decoders0 = threadCpu("lunarde-movie"), cpu0 = cpuSeconds(RUSAGE_SELF);
    auto start = Clock::now();
    // 8 s at 15 fps gives 120 frames.
    int frames = int(seconds * rate);
    for (int f = 0; f < frames; ++f) {
        ofAppStep(1);
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>((f + 1) / double(rate))));
    }
    // Both CPU figures are divided by measured wall time, giving CPU seconds per second of
    // playback.
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("4 clips of %dx%d at 25 fps shown at %2d fps, %s: decoder threads %.3f s per second, process %.3f\n",
                players[0].getWidth(), players[0].getHeight(), rate, plain ? "every frame converted" : "shown frames converted",
                (threadCpu("lunarde-movie") - decoders0) / wall, (cpuSeconds(RUSAGE_SELF) - cpu0) / wall);
    ofMedia::setConvertEveryFrame(false);
    players.clear();
    ofAppStop();
    return 0;
}

}  // namespace

int playback(int argc, char** argv) {
    // main passes its own argv, so when no mode matches, argv[1] is the frame count. It has a
    // minimum of 30 and a default of 300.
    int frames = argc > 1 ? std::max(30, std::atoi(argv[1])) : 300;
    std::vector<std::string> clips = findClips();
    std::string generated;
    // With fewer than four library clips, clips are generated into a fresh temporary folder, and
    // the data root is moved there so findClips looks in it.
    if (clips.size() < 4) {
        char pattern[] = "/tmp/lunarde-bench-media-XXXXXX";
        generated = mkdtemp(pattern);
        // The folder is wrapped in single quotes for the shell, and the generator's output is
        // discarded.
        std::string cmd = std::string(LUNARDE_MAKE_MEDIA) + " '" + generated + "' > /dev/null";
        if (std::system(cmd.c_str()) != 0) {
            std::printf("bench_media: could not make clips\n");
            return 1;
        }
        ofSetDataPathRoot(generated + "/");
        clips = findClips();
    }
    if (clips.size() < 4) {
        std::printf("bench_media: needs four clips in _videos/02_long\n");
        return 1;
    }

    auto* app = new BenchApp();
    std::vector<ofVideoPlayer> players(5);
    app->players = &players;
    ofAppStart(app);
    ofSetFrameRate(0);
    for (size_t i = 0; i < players.size(); ++i) {
        // Player i gets clip i % 4, so players 0 and 4 share a clip, and player 4 runs backward.
        if (!players[i].loadMovie(clips[i % 4])) return 1;
        players[i].setLoopState(OF_LOOP_NORMAL);
        players[i].setSpeed(i == 4 ? -1.0f : 1.0f);
        // Every player starts at the middle, so the reversed one has half the clip to play before
        // it reaches the start.
        players[i].setPosition(0.5f);
        players[i].play();
    }
    const double interval = 1.0 / 60;

    double decoderCpu = 0, serviceCpu = 0;
    // One measured pass of `frames` frames at 60 fps. It sets decoderCpu and serviceCpu, and
    // returns process CPU per wall second together with the wall time. The pass without drawing
    // shows the service cost alone.
    auto runFrames = [&](bool draw) {
        app->drawPlayers = draw;
        app->serviceMs.clear();
        double decoders0 = threadCpu("lunarde-movie");
        double cpu0 = cpuSeconds(RUSAGE_SELF);
        auto start = Clock::now();
        for (int f = 0; f < frames; ++f) {
            ofAppStep(1);
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>((f + 1) * interval)));
        }
        double wall = std::chrono::duration<double>(Clock::now() - start).count();
        decoderCpu = (threadCpu("lunarde-movie") - decoders0) / wall;
        serviceCpu = 0;
        // serviceMs holds milliseconds; they are summed as seconds, then divided by the wall time.
        for (double v : app->serviceMs) serviceCpu += v / 1000;
        serviceCpu /= wall;
        return std::make_pair((cpuSeconds(RUSAGE_SELF) - cpu0) / wall, wall);
    };

    auto [cpuDrawn, wall] = runFrames(true);
    // Read now, because the second pass clears serviceMs.
    double p50 = percentile(app->serviceMs, 0.5), p99 = percentile(app->serviceMs, 0.99);
    auto [cpuServiced, wall2] = runFrames(false);
    double p50b = percentile(app->serviceMs, 0.5), p99b = percentile(app->serviceMs, 0.99);

    // FFmpeg alone, one thread, the same number of frames per clip.
    double playedSeconds = wall2;
    double cpuChildren0 = cpuSeconds(RUSAGE_CHILDREN);
    for (size_t i = 0; i < players.size(); ++i) {
        // Frames per clip are the wall seconds of the undrawn pass times 25, rounded: 5.0 s gives
        // 125. -stream_loop -1 lets a short clip loop until it reaches n.
        int n = int(playedSeconds * 25 + 0.5);
        std::string cmd = "ffmpeg -nostdin -loglevel error -threads 1 -stream_loop -1 -i '" + clips[i % 4] +
                          "' -an -frames:v " + std::to_string(n) + " -f null -";
        if (std::system(cmd.c_str()) != 0) std::printf("bench_media: ffmpeg failed on %s\n", clips[i % 4].c_str());
    }
    // The baseline is taken after any clip generation, and std::system waits for each ffmpeg, so
    // the difference counts only these decodes.
    double ffmpegCpu = (cpuSeconds(RUSAGE_CHILDREN) - cpuChildren0) / playedSeconds;

    // Jumps on a paused intra clip: time until the new frame is shown.
    std::vector<double> jumpMs;
    // A fixed seed, so every run jumps to the same frames.
    std::mt19937 random(3);
    ofVideoPlayer& p = players[0];
    p.setPaused(true);
    int total = p.getTotalNumFrames();
    for (int i = 0; i < 60; ++i) {
        // The target lies in [0, total), and the fraction aims at the middle of that frame: with
        // 250 frames, target 100 gives 100.5 / 250 = 0.402.
        int target = int(random() % unsigned(total));
        float fraction = (target + 0.5f) / total;
        auto t0 = Clock::now();
        p.setPosition(fraction);
        // Services every 200 µs until the target frame is current; a jump that never arrives is
        // recorded at about 2000 ms.
        while (p.getCurrentFrame() != target && Clock::now() - t0 < std::chrono::seconds(2)) {
            ofMovieServiceTask();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        jumpMs.push_back(ms(Clock::now() - t0));
    }

    std::printf("media playback: 5 players of %dx%d (4 at speed 1, 1 at -1), %d frames at 60 fps, %.1f s\n",
                players[0].getWidth(), players[0].getHeight(), frames, wall);
    std::printf("  main thread per frame, service + draws : median %.3f ms, p99 %.3f ms   (target p99 <= 2 ms)\n",
                p50, p99);
    std::printf("  main thread per frame, service only    : median %.3f ms, p99 %.3f ms\n", p50b, p99b);
    std::printf("  process CPU while drawn (incl. GL)     : %.3f s per second\n", cpuDrawn);
    std::printf("  process CPU, frames not drawn          : %.3f s per second\n", cpuServiced);
    std::printf("  of which decoder threads               : %.3f s per second\n", decoderCpu);
    std::printf("  of which movie service (uploads)       : %.3f s per second\n", serviceCpu);
    std::printf("  ffmpeg -threads 1 decode-only          : %.3f s per second\n", ffmpegCpu);
    std::printf("  ratio (decoders + service) / ffmpeg    : %.2f   (target <= 1.5)\n",
                ffmpegCpu > 0 ? (decoderCpu + serviceCpu) / ffmpegCpu : 0.0);
    std::printf("  setPosition to shown frame             : median %.2f ms, max %.2f ms   (target <= %.1f ms)\n",
                percentile(jumpMs, 0.5), percentile(jumpMs, 1.0), interval * 1000);
    players.clear();

    // 61 open players (45 thumbnails, 16 page slots), loaded and left still.
    std::vector<std::string> shortClips;
    {
        std::error_code ec;
        fs::path folder = fs::path(ofToDataPath("_videos/01_short"));
        if (fs::is_directory(folder, ec))
            for (auto& e : fs::directory_iterator(folder)) shortClips.push_back(e.path().string());
        std::sort(shortClips.begin(), shortClips.end());
    }
    // Runs only with at least 45 short clips; players 45 to 60 take the long clips by i % 4.
    if (shortClips.size() >= 45) {
        long rss0 = residentKb();
        std::vector<ofVideoPlayer> open(61);
        std::vector<double> loadMs;
        for (size_t i = 0; i < open.size(); ++i) {
            auto t0 = Clock::now();
            open[i].loadMovie(i < 45 ? shortClips[i] : clips[i % 4]);
            loadMs.push_back(ms(Clock::now() - t0));
        }
        // one that played to its end without looping
        open[60].setLoopState(OF_LOOP_NONE);
        open[60].setSpeed(8);
        open[60].play();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ofMovieServiceTask();   // first uploads of the thumbnails' textures
        long rss1 = residentKb();
        // CPU per wall second over 60 service calls spaced one 60 fps frame apart, with all
        // players still.
        double cpu0 = cpuSeconds(RUSAGE_SELF);
        auto t0 = Clock::now();
        for (int f = 0; f < 60; ++f) {
            ofMovieServiceTask();
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
        }
        double idle = (cpuSeconds(RUSAGE_SELF) - cpu0) / std::chrono::duration<double>(Clock::now() - t0).count();
        std::printf("  loadMovie, 45 clips of 320x240 + 16 of 640x480 : median %.2f ms, max %.2f ms\n",
                    percentile(loadMs, 0.5), percentile(loadMs, 1.0));
        std::printf("  61 open players: %.1f MB resident, still CPU %.4f s per second (target ~0)\n",
                    (rss1 - rss0) / 1024.0, idle);
    }
    ofAppStop();
    // Removed only when this run generated the folder.
    if (!generated.empty()) fs::remove_all(generated);
    return 0;
}

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "open-stall" && argc > 2) return openStall(argv[2]);
    if (mode == "thumbnails" && argc > 2) {   // [COUNT [full|bounded]]: each alone for a clean figure
        int count = argc > 3 ? std::atoi(argv[3]) : 45;
        std::string which = argc > 4 ? argv[4] : "";
        // An empty `which` runs both cases; "full" runs only the unbounded case and "bounded" only
        // the bounded one.
        if (which != "bounded") thumbnails(argv[2], count, false);
        if (which != "full") thumbnails(argv[2], count, true);
        return 0;
    }
    if (mode == "display-rate" && argc > 2) {
        std::vector<std::string> clips(argv + 2, argv + argc);
        // Four rates times two conversion modes make eight runs of 8 s each.
        for (int rate : {15, 20, 25, 60})
            for (bool plain : {true, false}) displayRate(clips, rate, 8, plain);
        return 0;
    }
    return playback(argc, argv);
}
