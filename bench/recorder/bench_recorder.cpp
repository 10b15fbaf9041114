// What recording costs the mixer's main thread per frame, at 640 x 480 and
// 1280 x 720 with frames paced at 60 per second: the plain path (read the
// output area back, hand it to the recorder) against the asynchronous one
// (start the read into a pixel buffer, collect the previous frame's), run in
// turns so that both meet the same load. Then the length of a movie recorded
// on the real clock with frame times that jitter, against the wall clock and
// against what a length taken from a mean of 1 / frame time would give.
// Needs a display (run under xvfb-run).
//   bench_recorder [frames]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "VideoSaver.h"
#include "ofMain.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using Clock = std::chrono::steady_clock;
const int kFace = 64;   // a strip of interface left of the output

// Moving bars, so that every frame compresses differently; optionally a draw
// that takes a random 0 to `jitterMs` more.
class Bars : public ofBaseApp {
public:
    int w = 0, h = 0, frame = 0, jitterMs = 0;
    std::mt19937 rng{1};
    void draw() override {
        ofSetColor(40, 40, 40);
        ofRect(0, 0, float(kFace), float(h));
        const int bars = 24;
        for (int i = 0; i < bars; ++i) {
            int shift = (frame * 7 + i * 37) % 256;
            ofSetColor(shift, (i * 53) % 256, 255 - shift);
            float bw = float(w) / bars;
            ofRect(kFace + i * bw, float((frame * 3 + i * 11) % (h / 2)), bw, float(h / 2));
        }
        ++frame;
        if (jitterMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(int(rng() % unsigned(jitterMs + 1))));
    }
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t i = size_t(p * double(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

double threadCpuMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double movieSeconds(const std::string& file) {
    AVFormatContext* f = nullptr;
    if (avformat_open_input(&f, file.c_str(), nullptr, nullptr) < 0) return -1;
    double s = -1;
    if (avformat_find_stream_info(f, nullptr) >= 0 && f->nb_streams > 0) {
        AVStream* v = f->streams[0];
        s = double(v->duration) * av_q2d(v->time_base);
    }
    avformat_close_input(&f);
    return s;
}

struct PathFigures {
    std::vector<double> wall, cpu;
    int written = 0, dropped = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    std::string dir = (std::filesystem::temp_directory_path() / "lunarde-bench-recorder").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/_videos/_Recordings");
    ofSetDataPathRoot(dir);
    ofSetupOpenGL(nullptr, kFace + 1280, 720, OF_WINDOW);
    ofSetFrameRate(0);

    // Figures from a loaded machine say little; show the load with them.
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        char load[64] = {};
        if (std::fgets(load, sizeof load, f)) std::printf("load average: %s", load);
        std::fclose(f);
    }
    std::printf("main-thread cost of one recorded frame, %d frames a path in two turns each\n", frames);
    std::printf("%-10s %-6s %10s %10s %10s %12s %12s %8s %8s\n", "size", "path", "median ms", "p99 ms",
                "max ms", "cpu med ms", "cpu p99 ms", "written", "dropped");
    struct Size { int w, h; } sizes[] = {{640, 480}, {1280, 720}};
    for (const Size& size : sizes) {
        Bars* bars = new Bars;
        bars->w = size.w;
        bars->h = size.h;
        ofSetWindowShape(kFace + size.w, size.h);
        ofAppStart(bars);
        ofAppStep(3);
        PathFigures paths[2];   // plain, asynchronous
        for (int turn = 0; turn < 4; ++turn) {
            int path = turn % 2;
            PathFigures& p = paths[path];
            VideoSaver saver;
            saver.setup(size.w, size.h, "bench " + std::to_string(size.w) + "-" + std::to_string(turn) + ".mov");
            if (!saver.ready) return 1;
            const auto period = std::chrono::microseconds(16667);
            auto next = Clock::now();
            for (int i = 0; i < frames / 2; ++i) {
                auto t0 = Clock::now();
                double c0 = threadCpuMs();
                if (path == 0) {
                    // As the recording step did it: read straight into the queue.
                    if (unsigned char* pixels = saver.beginFrame(1.0f / 60.0f)) {
                        ofReadFramePixels(kFace, 0, size.w, size.h, pixels);
                        saver.endFrame();
                    }
                } else {
                    saver.captureFrame(kFace, 0, ofGetClockSeconds());
                }
                p.cpu.push_back(threadCpuMs() - c0);
                p.wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                ofAppStep(1);
                next += period;
                if (Clock::now() < next) std::this_thread::sleep_until(next);
                else next = Clock::now();   // drawing alone is slower than 60 fps here
            }
            saver.finishMovie();
            p.written += saver.framesWritten();
            p.dropped += saver.framesDropped();
        }
        const char* names[2] = {"plain", "async"};
        for (int path = 0; path < 2; ++path) {
            PathFigures& p = paths[path];
            std::printf("%4dx%-5d %-6s %10.3f %10.3f %10.3f %12.3f %12.3f %8d %8d\n", size.w, size.h, names[path],
                        percentile(p.wall, 0.5), percentile(p.wall, 0.99),
                        *std::max_element(p.wall.begin(), p.wall.end()), percentile(p.cpu, 0.5),
                        percentile(p.cpu, 0.99), p.written, p.dropped);
        }
        std::fflush(stdout);
        ofAppStop();
    }

    // A movie recorded on the real clock while frame times jitter.
    {
        const double seconds = 10.0;
        Bars* bars = new Bars;
        bars->w = 640;
        bars->h = 480;
        bars->jitterMs = 30;
        ofSetWindowShape(kFace + 640, 480);
        ofAppStart(bars);
        ofAppStep(3);
        VideoSaver saver;
        saver.setup(640, 480, "bench wall clock.mov");
        if (!saver.ready) return 1;
        // The length frames used to get: int(600 / rate) with the rate a
        // smoothed mean of 1 / frame time.
        double oldRate = 60.0, last = -1, oldUnits = 0;
        int n = 0;
        double start = ofGetClockSeconds();
        while (ofGetClockSeconds() - start < seconds) {
            saver.captureFrame(kFace, 0, ofGetClockSeconds());
            ofAppStep(1);
            double t = ofGetClockSeconds();
            if (last >= 0 && t > last) oldRate = 0.9 * oldRate + 0.1 / (t - last);
            last = t;
            oldUnits += int(600.0 / oldRate);
            ++n;
        }
        double wall = ofGetClockSeconds() - start;
        saver.finishMovie();
        double movie = movieSeconds(saver.fileName);
        double rate = ofGetFrameRate();
        std::printf("\nmovie length on the real clock, draws 0 to 30 ms longer at random, %d frames (%d dropped):\n", n,
                    saver.framesDropped());
        std::printf("  wall clock %.3f s, movie %.3f s (%+.2f %%); from a mean of 1 / frame time: %.3f s (%+.2f %%)\n",
                    wall, movie, 100.0 * (movie - wall) / wall, oldUnits / 600.0,
                    100.0 * (oldUnits / 600.0 - wall) / wall);
        std::printf("  frame rate shown %.1f, frames over their time %.1f, mean of 1 / frame time %.1f\n", rate,
                    n / wall, oldRate);
        ofAppStop();
    }
    std::filesystem::remove_all(dir);
    return 0;
}
