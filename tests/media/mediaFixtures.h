// Clips made on the fly with the ffmpeg command, carrying the demo media's
// codes: clip number in white/black blocks along the top band, frame number
// along the bottom band (see tools/make-media).
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "command.h"
#include "ofVideoPlayer.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

// A folder of its own per test, removed at the end.
struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("lunarde-media-test") {}
};

struct ClipSpec {
    int clip = 0;
    int frames = 50;
    int fps = 25;
    int width = 320, height = 240;
    int toneHz = 0;          // 0: no sound
    bool faststart = false;  // index at the front (survives truncation)
};

// Runs a shell command line; its exit status (its output goes to the test's
// output when it fails).
inline int runCommand(const std::string& command) {
    testsupport::ProcessResult r = testsupport::runShell(command);
    if (!r.ok()) std::fprintf(stderr, "%s", r.output.c_str());
    return r.exitCode;
}

inline std::string makeClip(const std::string& out, const ClipSpec& s) {
    int w = s.width, h = s.height, band = h / 12;
    // Both sources end on their own: a frame limit would cut the sound short.
    std::string f = "color=c=0x406080:size=" + std::to_string(w) + "x" + std::to_string(h) + ":rate=" +
                    std::to_string(s.fps) + ":duration=" + std::to_string((s.frames - 0.5) / s.fps);
    f += ",drawbox=x=0:y=0:w=" + std::to_string(w) + ":h=" + std::to_string(band) + ":color=black:t=fill";
    for (int b = 0; b < 8; ++b)
        if ((s.clip >> b) & 1)
            f += ",drawbox=x=" + std::to_string(b * (w / 8)) + ":y=0:w=" + std::to_string(w / 8) +
                 ":h=" + std::to_string(band) + ":color=white:t=fill";
    f += ",drawbox=x=0:y=" + std::to_string(h - band) + ":w=" + std::to_string(w) + ":h=" + std::to_string(band) +
         ":color=black:t=fill";
    for (int b = 0; b < 10; ++b)
        f += ",drawbox=x=" + std::to_string(b * (w / 10)) + ":y=" + std::to_string(h - band) +
             ":w=" + std::to_string(w / 10) + ":h=" + std::to_string(band) + ":color=white:t=fill:enable='mod(floor(n/" +
             std::to_string(1 << b) + "),2)'";
    std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i \"" + f + "\"";
    if (s.toneHz > 0)
        cmd += " -f lavfi -i sine=frequency=" + std::to_string(s.toneHz) + ":sample_rate=44100:duration=" +
               std::to_string(double(s.frames) / s.fps) + " -c:a pcm_s16le";
    cmd += " -c:v mjpeg -vtag jpeg -q:v 3 -pix_fmt yuvj420p";
    if (s.faststart) cmd += " -movflags +faststart";
    cmd += " '" + out + "'";
    EXPECT_EQ(runCommand(cmd), 0) << cmd;
    return out;
}

struct Code {
    int clip = -1, frame = -1;
};

inline bool bitAt(const unsigned char* rgb, int w, int x, int y) {
    const unsigned char* p = rgb + (size_t(y) * w + x) * 3;
    return (p[0] + p[1] + p[2]) > 3 * 128;
}

inline Code readCode(const unsigned char* rgb, int w, int h) {
    Code c;
    if (!rgb || w <= 0 || h <= 0) return c;
    int band = h / 12;
    c.clip = c.frame = 0;
    for (int b = 0; b < 8; ++b)
        if (bitAt(rgb, w, b * (w / 8) + w / 16, band / 2)) c.clip |= 1 << b;
    for (int b = 0; b < 10; ++b)
        if (bitAt(rgb, w, b * (w / 10) + w / 20, h - band / 2)) c.frame |= 1 << b;
    return c;
}

inline Code shownCode(ofVideoPlayer& p) { return readCode(p.getPixels(), p.getWidth(), p.getHeight()); }

// Runs the movie service until the player's open has its outcome: true once
// it is ready, false when it failed; the deadline only guards against a hang.
inline bool waitUntilReady(ofVideoPlayer& p) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        ofMovieServiceTask();
        if (p.isReady()) return true;
        if (!p.isLoaded()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Loads and waits until the movie is ready.
inline bool loadReady(ofVideoPlayer& p, const std::string& path) { return p.loadMovie(path) && waitUntilReady(p); }

// Runs the movie service until the player shows `frame` (read from its
// pixels); the deadline only guards against a hang.
inline bool waitForFrame(ofVideoPlayer& p, int frame, int clip = -1) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        ofMovieServiceTask();
        Code c = shownCode(p);
        if (c.frame == frame && (clip < 0 || c.clip == clip) && p.getCurrentFrame() == frame) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Playback time the tests set by hand.
struct FakeClock {
    static std::atomic<double>& now() {
        static std::atomic<double> t{100.0};
        return t;
    }
    FakeClock() {
        now() = 100.0;
        ofVideoSetClock([] { return now().load(); });
    }
    ~FakeClock() { ofVideoSetClock(nullptr); }
    void advance(double seconds) { now() = now() + seconds; }
};

inline int countLines(const std::string& text, const std::string& part) {
    int n = 0;
    size_t at = 0;
    while ((at = text.find(part, at)) != std::string::npos) {
        ++n;
        at += part.size();
    }
    return n;
}

inline int threadCount() {
    int n = 0;
    for (auto& e : fs::directory_iterator("/proc/self/task")) {
        (void)e;
        ++n;
    }
    return n;
}
