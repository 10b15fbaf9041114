// Partial frames: only the rectangles a frame names are cleared and copied to
// the window; the rest of the frame and of the window keep the last frame's
// pixels, and the window always shows the frame (read back from the X server).
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include <unistd.h>

#include "ofMain.h"
#include "test_support.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using testsupport::DrawApp;

using Pixels = std::vector<unsigned char>;

using testsupport::framePixels;

Pixels windowPixels() {
    glFinish();
    XSync(glXGetCurrentDisplay(), False);
    static Display* d = XOpenDisplay(nullptr);
    int w = ofGetWidth(), h = ofGetHeight();
    Pixels out(size_t(w) * h * 3, 0);
    XImage* x = XGetImage(d, glXGetCurrentDrawable(), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!x) return out;
    for (int y = 0; y < h; y++)
        for (int i = 0; i < w; i++) {
            unsigned long p = XGetPixel(x, i, y);
            unsigned char* o = &out[(size_t(y) * w + i) * 3];
            o[0] = (p >> 16) & 0xFF, o[1] = (p >> 8) & 0xFF, o[2] = p & 0xFF;
        }
    XDestroyImage(x);
    return out;
}

std::array<int, 3> at(const Pixels& p, int x, int y) {
    const unsigned char* c = &p[(size_t(y) * ofGetWidth() + x) * 3];
    return {c[0], c[1], c[2]};
}

class PartialFrames : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::hasDisplay()) GTEST_SKIP() << "needs an X display";
        app_ = testsupport::startDrawApp(300, 200);
        ofBackground(10, 20, 30);
    }
    void TearDown() override {
        if (!app_) return;
        ofSetPartialFrames(false);
        ofAppStop();
    }
    void frame(const std::function<void()>& draw) {
        app_->onDraw = draw;
        ofAppStep(1);
    }
    DrawApp* app_ = nullptr;
};

TEST_F(PartialFrames, OnlyTheNamedRectanglesChangeAndTheWindowShowsTheFrame) {
    ofSetPartialFrames(true);
    // A whole frame of stripes, long enough for the window to settle.
    auto stripes = [] {
        for (int x = 0; x < ofGetWidth(); x += 20) {
            ofSetColor(x % 40 ? 200 : 90, 120, 40);
            ofRect(float(x), 0, 20, float(ofGetHeight()));
        }
    };
    // Until the window is mapped, the server has no pixels of it to give.
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    XWindowAttributes wa{};
    for (int k = 0; k < 300; k++) {
        frame(stripes);
        XGetWindowAttributes(d, glXGetCurrentDrawable(), &wa);
        if (wa.map_state == IsViewable && k >= 3) break;
        usleep(10000);
    }
    XCloseDisplay(d);
    ASSERT_EQ(wa.map_state, IsViewable);
    frame(stripes);
    Pixels before = framePixels();
    EXPECT_EQ(windowPixels(), before);

    // Two rectangles named: one painted blue, one left to the background.
    frame([] {
        ofFrameRect rects[2] = {{50, 40, 60, 30}, {200, 120, 30, 50}};
        ofRepaintRects(rects, 2);
        ofSetColor(0, 0, 255);
        ofRect(50, 40, 60, 30);
    });
    Pixels after = framePixels();
    EXPECT_EQ(windowPixels(), after);
    struct Probe { int x, y; std::array<int, 3> want; };
    const Probe probes[] = {
        {50, 40, {0, 0, 255}},   {109, 69, {0, 0, 255}},  {200, 120, {10, 20, 30}}, {229, 169, {10, 20, 30}},
        {49, 40, at(before, 49, 40)}, {110, 69, at(before, 110, 69)}, {80, 70, at(before, 80, 70)},
        {230, 150, at(before, 230, 150)}, {5, 5, at(before, 5, 5)}, {299, 199, at(before, 299, 199)},
    };
    for (const Probe& p : probes) EXPECT_EQ(at(after, p.x, p.y), p.want) << p.x << "," << p.y;
    int changed = 0;
    for (size_t i = 0; i < after.size(); i++) changed += after[i] != before[i];
    EXPECT_LE(changed, (60 * 30 + 30 * 50) * 3);

    // A frame that names nothing is copied whole.
    frame([] {
        ofSetColor(255, 255, 0);
        ofRect(0, 0, 300, 10);
    });
    Pixels whole = framePixels();
    EXPECT_EQ(windowPixels(), whole);
    EXPECT_EQ(at(whole, 150, 5), (std::array<int, 3>{255, 255, 0}));
    EXPECT_EQ(at(whole, 60, 50), (std::array<int, 3>{0, 0, 255}));   // nothing cleared

    // Off again, the whole frame is cleared before each draw.
    ofSetPartialFrames(false);
    frame([] {});
    EXPECT_EQ(at(framePixels(), 60, 50), (std::array<int, 3>{10, 20, 30}));
    EXPECT_EQ(windowPixels(), framePixels());
}

}  // namespace
