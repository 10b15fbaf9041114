// The real main loop with its frame limiter, for the limiter tests: a draw
// that takes a set time, frames counted over a stretch of wall time.
//   limiter_probe RATE DRAW_MS SECONDS
// Prints "frames N wall S work S" (work: the time from each update's start
// to the end of its draw, summed) and ends.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ofMain.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

class LimitedApp : public ofBaseApp {
public:
    LimitedApp(int rate, double drawMs, double seconds) : rate_(rate), drawMs_(drawMs), seconds_(seconds) {}
    void setup() override { ofSetFrameRate(rate_); }
    void update() override {
        updateStart_ = Clock::now();
        if (frames_ == 0 && ++skipped_ <= 5) return;   // the first frames settle the window
        if (frames_ == 0) start_ = updateStart_;
        if (since(start_, updateStart_) >= seconds_) {
            std::printf("frames %d wall %.6f work %.6f\n", frames_, since(start_, updateStart_), work_);
            std::fflush(stdout);
            ofExit(0);
        }
    }
    void draw() override {
        ofSetColor(255, 255, 255);
        ofRect(10, 10, 50, 50);
        std::this_thread::sleep_until(updateStart_ + std::chrono::duration<double, std::milli>(drawMs_));
        if (skipped_ <= 5) return;
        ++frames_;
        work_ += since(updateStart_, Clock::now());
    }

private:
    int rate_;
    double drawMs_, seconds_;
    int frames_ = 0, skipped_ = 0;
    double work_ = 0;
    Clock::time_point updateStart_, start_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s RATE DRAW_MS SECONDS\n", argv[0]);
        return 2;
    }
    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 160, 120, OF_WINDOW);
    ofRunApp(new LimitedApp(std::atoi(argv[1]), std::atof(argv[2]), std::atof(argv[3])));
    return 3;
}
