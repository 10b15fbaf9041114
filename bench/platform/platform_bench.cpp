// Prints how fast the platform draws and reads frames on this machine.
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "ofMain.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns the time from a to b in seconds, negative if b comes first.
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The app draws whatever onDraw holds, so main can swap the per-frame load between measurements on
// one window and one app.
class BenchApp : public ofBaseApp {
public:
    std::function<void()> onDraw;
    void draw() override {
        // An empty onDraw leaves frames with nothing of their own to draw, as the readback timings
        // below need.
        if (onDraw) onDraw();
    }
};

// Prints count / secs and the mean time per item in ms; 300 frames in 2.5 s gives 120.00 frames/s
// and 8.333 ms each.
void report(const char* what, int count, double secs, const char* unit) {
    std::printf("%-52s %10.2f %s   (%.3f ms each)\n", what, count / secs, unit, 1000.0 * secs / count);
}

void frames(const char* what, BenchApp* app, int n) {
    // The warm-up frames run before t0, so their cost is not in the figure.
    ofAppStep(5);   // warm-up
    auto t0 = Clock::now();
    ofAppStep(n);
    report(what, n, seconds(t0, Clock::now()), "frames/s");
    (void)app;
}

}  // namespace

int main(int argc, char** argv) {
    // Only the exact first argument "limiter" selects the paced run loop.
    bool limiter = argc > 1 && std::string(argv[1]) == "limiter";
    ofSetupOpenGL(nullptr, 2080, 900, OF_WINDOW);
    auto* app = new BenchApp;

    if (limiter) {
        // The run loop with the limiter at 60: real frame rate over three seconds.
        static Clock::time_point start;
        // Statics let the capture-free lambda keep state; first stays -1 until frame 10, so the
        // end check cannot fire before start is set.
        static int first = -1;
        app->onDraw = [] {
            ofSetColor(255, 255, 255);
            ofRect(0, 0, 100, 100);
            // Frames 10 to 190 are timed, 180 frames, which is three seconds at 60 fps.
            if (ofGetFrameNum() == 10) {
                start = Clock::now();
                first = 10;
            }
            if (first >= 0 && ofGetFrameNum() == first + 180) {
                double s = seconds(start, Clock::now());
                std::printf("%-52s %10.2f frames/s   (ofGetFrameRate %.2f)\n", "run loop limited to 60", 180 / s,
                            ofGetFrameRate());
                ofExit(0);
            }
        };
        ofSetFrameRate(60);
        ofRunApp(app);
    }

    ofAppStart(app);
    // Clearing and presenting alone gives the baseline for the loads below.
    frames("empty frame 2080x900 (clear, present)", app, 300);

    // Roughly the mixer's load: eight 640x480 RGB frames uploaded and drawn per frame.
    std::vector<unsigned char> pixels(640 * 480 * 3);
    // i * 13 is cut to a byte, giving a varied pattern; i = 20 gives 260, stored as 4.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (unsigned char)(i * 13);
    ofTexture layers[8];
    app->onDraw = [&] {
        ofEnableAlphaBlending();
        for (int i = 0; i < 8; ++i) {
            // Each layer re-uploads 640 * 480 * 3 = 921,600 bytes every frame, 7,372,800 bytes for
            // all eight.
            layers[i].loadData(pixels.data(), 640, 480, GL_RGB);
            ofSetColor(255, 255, 255, 200);
            // All eight layers land on the same spot, blended at alpha 200.
            layers[i].draw(1440, 0, 640, 480);
        }
        ofDisableAlphaBlending();
    };
    frames("8 layers of 640x480 uploaded and drawn", app, 120);

    ofTexture capture;
    ofImage grab;
    app->onDraw = nullptr;
    // One empty frame runs before the readbacks, so they start with no layer drawing queued.
    ofAppStep(1);
    int n = 200;
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) capture.loadScreenData(1440, 0, 640, 480);
    // glFinish waits for the queued copies, so the time covers their completion, not only their
    // issue.
    glFinish();
    report("loadScreenData 640x480", n, seconds(t0, Clock::now()), "calls/s");
    t0 = Clock::now();
    for (int i = 0; i < n; ++i) grab.grabScreen(1440, 0, 640, 480);
    report("grabScreen 640x480 (read back to memory)", n, seconds(t0, Clock::now()), "calls/s");
    t0 = Clock::now();
    // Fifty calls are made here, each reading 2080 * 900 = 1,872,000 pixels, about 6.1 times the
    // 307,200 of the area above.
    for (int i = 0; i < 50; ++i) grab.grabScreen(0, 0, 2080, 900);
    report("grabScreen 2080x900", 50, seconds(t0, Clock::now()), "calls/s");

    ofTrueTypeFont font;
    t0 = Clock::now();
    // The load is timed and reported even when it fails; ok then skips the two text measurements.
    bool ok = font.loadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 64, true, true);
    report("loadFont DejaVuSans 64 pt, Latin-1", 1, seconds(t0, Clock::now()), "loads/s");
    if (ok) {
        app->onDraw = [&] {
            ofSetColor(255, 255, 255);
            for (int i = 0; i < 20; ++i) font.drawString("......................", 1450, 300);
        };
        frames("20 lines of 22 characters at 64 pt per frame", app, 120);
        t0 = Clock::now();
        float w = 0;
        // Summing into w keeps each result in use.
        for (int i = 0; i < 100000; ++i) w += font.stringWidth("Opacity layer 1");
        report("stringWidth of 15 characters", 100000, seconds(t0, Clock::now()), "calls/s");
        (void)w;
    }
    ofAppStop();
    return 0;
}
