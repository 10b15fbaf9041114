// Helpers of the platform tests: the shared temporary folders and child
// processes (tests/support), whether an X display is there, and an app that
// draws what a test gives it in the one window of the test program.
#pragma once
#include <cstdlib>
#include <functional>
#include <vector>

#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofGraphics.h"

#include "command.h"
#include "temp_dir.h"

namespace testsupport {

inline bool hasDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// Draws what onDraw draws, each frame.
class DrawApp : public ofBaseApp {
public:
    std::function<void()> onDraw;
    void draw() override {
        if (onDraw) onDraw();
    }
};

// Starts a DrawApp in the test program's window, made at w x h the first
// time (a program has one window); ofAppStop() deletes the app.
inline DrawApp* startDrawApp(int w, int h) {
    static bool open = false;
    if (!open) {
        ofSetupOpenGL(nullptr, w, h, OF_WINDOW);
        open = true;
    }
    auto* app = new DrawApp;
    ofAppStart(app);
    return app;
}

// The frame drawn so far, RGB rows top-down.
inline std::vector<unsigned char> framePixels() {
    std::vector<unsigned char> p(size_t(ofGetWidth()) * size_t(ofGetHeight()) * 3);
    ofReadFramePixels(0, 0, ofGetWidth(), ofGetHeight(), p.data());
    return p;
}

}  // namespace testsupport
