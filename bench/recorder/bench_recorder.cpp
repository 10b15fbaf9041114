// What recording costs the mixer's main thread per frame: reading the output
// area back and handing it to the recorder, at 640 x 480 and 1280 x 720, with
// frames paced at 60 per second. Needs a display (run under xvfb-run).
//   bench_recorder [frames]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "VideoSaver.h"
#include "ofMain.h"

namespace {

using Clock = std::chrono::steady_clock;
const int kFace = 64;   // a strip of interface left of the output

// Moving bars, so that every frame compresses differently.
class Bars : public ofBaseApp {
public:
    int w = 0, h = 0, frame = 0;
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
    }
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t i = size_t(p * double(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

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
    struct Size { int w, h; } sizes[] = {{640, 480}, {1280, 720}};
    std::printf("%-10s %8s %10s %10s %10s %8s %8s\n", "size", "frames", "median ms", "p99 ms",
                "max ms", "written", "dropped");
    for (const Size& size : sizes) {
        Bars* bars = new Bars;
        bars->w = size.w;
        bars->h = size.h;
        ofSetWindowShape(kFace + size.w, size.h);
        ofAppStart(bars);
        ofAppStep(3);

        ofImage recordFrame;
        recordFrame.allocate(size.w, size.h, OF_IMAGE_COLOR);
        VideoSaver saver;
        saver.setup(size.w, size.h, "bench " + std::to_string(size.w) + ".mov");
        if (!saver.ready) return 1;

        std::vector<double> cost, readCost;
        cost.reserve(size_t(frames));
        const auto period = std::chrono::microseconds(16667);
        auto next = Clock::now();
        for (int i = 0; i < frames; ++i) {
            // As the mixer's recording step does it: read straight into the queue.
            auto t0 = Clock::now();
            if (unsigned char* pixels = saver.beginFrame(1.0f / 60.0f)) {
                ofReadFramePixels(kFace, 0, size.w, size.h, pixels);
                saver.endFrame();
            }
            auto t1 = Clock::now();
            cost.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            // For comparison, the read back into an image alone.
            auto t2 = Clock::now();
            recordFrame.grabScreen(kFace, 0, size.w, size.h);
            readCost.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t2).count());
            ofAppStep(1);
            next += period;
            if (Clock::now() < next) std::this_thread::sleep_until(next);
            else next = Clock::now();   // drawing alone is slower than 60 fps here
        }
        saver.waitForQueue();
        int written = saver.framesWritten(), dropped = saver.framesDropped();
        saver.finishMovie();
        std::printf("%4dx%-5d %8d %10.3f %10.3f %10.3f %8d %8d\n", size.w, size.h, frames,
                    percentile(cost, 0.5), percentile(cost, 0.99),
                    *std::max_element(cost.begin(), cost.end()), written, dropped);
        std::printf("%10s grabScreen alone: median %.3f ms, p99 %.3f ms\n", "", percentile(readCost, 0.5),
                    percentile(readCost, 0.99));
        std::fflush(stdout);
        ofAppStop();
    }
    std::filesystem::remove_all(dir);
    return 0;
}
