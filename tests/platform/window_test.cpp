// Drawing, reading back and input mapping in a real window (run under Xvfb).
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <functional>
#include <string>
#include <vector>

#include "ofMain.h"
#include "test_support.h"

namespace {

// Absolute path of the font the text check loads; the check stops at its ASSERT when no font is
// found there.
const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One RGB pixel read back from the frame. Its fields are ints so near() can subtract channels
// without unsigned wrap-around, and the stream operator below lets gtest print a mismatch as
// (r,g,b).
struct Px {
    int r, g, b;
    bool operator==(const Px& o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream& operator<<(std::ostream& os, const Px& p) { return os << "(" << p.r << "," << p.g << "," << p.b << ")"; }

// Reads a single pixel through ofReadFramePixels into three bytes, so it expects three bytes per
// pixel. Coordinates are top-down like the drawing calls: at(0,0) is the top-left pixel of a rect
// drawn at 0,0.
Px at(int x, int y) {
    unsigned char p[3];
    ofReadFramePixels(x, y, 1, 1, p);
    return {p[0], p[1], p[2]};
}

// Per-channel absolute difference within tol, default 2. For example, (114,114,114) against
// (116,112,114) passes, and against (117,114,114) fails. Used where rounding, filtering or
// antialiasing makes exact values unreliable.
bool near(const Px& a, const Px& b, int tol = 2) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// An app whose callbacks are set by each test, and which notes what it was called with.
class TestApp : public ofBaseApp {
public:
    // Hooks each test fills in; call() skips an empty one, so an unset hook does nothing beyond
    // the log entry.
    std::function<void()> onSetup, onUpdate, onDraw;
    // Both point at the fixture's members; while null, nothing is logged or flagged.
    std::vector<std::string>* log = nullptr;
    bool* destroyed = nullptr;

    // Raising the flag on destruction lets a test see that ofAppStop deleted the app.
    ~TestApp() override {
        if (destroyed) *destroyed = true;
    }
    void setup() override { note("setup"), call(onSetup); }
    void update() override { note("update"), call(onUpdate); }
    // The frame number is in the entry so the loop-order check can tell "draw 0" from "draw 1".
    void draw() override { note("draw " + std::to_string(ofGetFrameNum())), call(onDraw); }
    void exit() override { note("exit"); }
    void keyPressed(int k) override { note("key " + std::to_string(k)); }
    void keyReleased(int k) override { note("up " + std::to_string(k)); }
    // Mouse entries append mouseX/mouseY after the event's own coordinates, which shows the app's
    // fields were updated before the callback ran.
    void mouseMoved(int x, int y) override { note("moved " + xy(x, y) + mouse()); }
    void mouseDragged(int x, int y, int b) override { note("dragged " + xy(x, y) + " " + std::to_string(b) + mouse()); }
    void mousePressed(int x, int y, int b) override { note("pressed " + xy(x, y) + " " + std::to_string(b) + mouse()); }
    // Both release overloads log. One injected release is expected to yield "released x,y b" and
    // then "released", in that order.
    void mouseReleased(int x, int y, int b) override { note("released " + xy(x, y) + " " + std::to_string(b)); }
    void mouseReleased() override { note("released"); }
    void windowResized(int w, int h) override { note("resized " + xy(w, h)); }

private:
    static std::string xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    std::string mouse() const { return " at " + xy(mouseX, mouseY); }
    void note(const std::string& s) {
        if (log) log->push_back(s);
    }
    static void call(const std::function<void()>& f) {
        if (f) f();
    }
};

// Each test gets a 640 x 480 window and a fresh TestApp whose log and flag point at this fixture.
// Once started, the app is owned by the loop: ofAppStop deletes it, so tests replace it with new
// TestApp instead of deleting it themselves.
class Window : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips before any window is made. TearDown repeats the display check, so ofAppStop is
        // never called without a window.
        if (!testsupport::hasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        ofSetupOpenGL(nullptr, 640, 480, OF_WINDOW);
        // Passing nullptr is how the tests drop an injected source, so each test starts on the
        // loop's own frame timing.
        ofSetFrameTimeSource(nullptr);
        app = new TestApp;
        app->log = &log;
        app->destroyed = &destroyed;
    }
    void TearDown() override {
        if (testsupport::hasDisplay()) ofAppStop();
    }
    // Starts the app with a black background cleared every frame.
    void start() {
        // The user's setup is copied out before app->onSetup is replaced. A lambda that read
        // app->onSetup at call time would call itself.
        auto userSetup = app->onSetup;
        app->onSetup = [userSetup] {
            // A black background cleared every frame, with blending off, means any pixel not drawn
            // in the current frame reads (0,0,0).
            ofBackground(0, 0, 0);
            ofSetBackgroundAuto(true);
            ofDisableAlphaBlending();
            if (userSetup) userSetup();
        };
        ofAppStart(app);
    }

    TestApp* app = nullptr;
    std::vector<std::string> log;
    bool destroyed = false;
};

}  // namespace

// Setup enlarges the window to 2080 x 900, so the rects reach pixels far beyond the starting 640 x
// 480. Each rect is checked at its first and last pixel and just outside.
TEST_F(Window, ShapesLandOnExactPixelsAcrossAWideWindow) {
    struct Rect {
        int x, y, w, h;
        Px colour;
    } rects[] = {
        {10, 10, 20, 20, {255, 0, 0}},
        {0, 0, 1, 1, {0, 0, 255}},
        {2000, 800, 10, 10, {0, 255, 0}},
        {2075, 895, 5, 5, {255, 255, 0}},   // the last pixels of a 2080 x 900 frame
        {1440, 0, 640, 480, {40, 80, 120}}, // an output area
    };
    // Setup runs inside ofAppStart, so the new shape is in force before the first frame is drawn.
    app->onSetup = [] { ofSetWindowShape(2080, 900); };
    app->onDraw = [&] {
        ofFill();
        for (const Rect& r : rects) {
            ofSetColor(r.colour.r, r.colour.g, r.colour.b);
            ofRect(float(r.x), float(r.y), float(r.w), float(r.h));
        }
        ofSetColor(255, 255, 255);
        ofNoFill();
        ofRect(100, 100, 40, 40);
        ofFill();
        ofCircle(300, 300, 20);
        // A line at y 50.5 lies on the centre of pixel row 50, which is checked at (450,50).
        ofLine(400, 50.5f, 500, 50.5f);
    };
    start();
    // One step draws one frame; all reads below see that frame.
    ofAppStep(1);
    ASSERT_EQ(ofGetWidth(), 2080);
    ASSERT_EQ(ofGetHeight(), 900);
    const Px black{0, 0, 0};
    for (const Rect& r : rects) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
        EXPECT_EQ(at(r.x, r.y), r.colour);
        EXPECT_EQ(at(r.x + r.w - 1, r.y + r.h - 1), r.colour);
        // The left-neighbour check is skipped for the rect at x 0, which has none, and for the
        // output area at 1440.
        if (r.x > 0 && r.x != 1440) {
            EXPECT_EQ(at(r.x - 1, r.y), black);
        }
        // Skips rects that touch the right or bottom edge, whose diagonal neighbour falls outside
        // the frame. For {2075,895,5,5}, 2075+5 = 2080 is not below 2080.
        if (r.x + r.w < 2080 && r.y + r.h < 900 && r.x != 1440) {
            EXPECT_EQ(at(r.x + r.w, r.y + r.h), black);
        }
    }
    // The outline spans 100..139, so (120,120) is inside it.
    EXPECT_EQ(at(120, 120), black);   // an outline leaves its inside alone
    EXPECT_EQ(at(300, 300), (Px{255, 255, 255}));
    // (300,325) is 25 pixels from the circle's centre, beyond its radius of 20.
    EXPECT_EQ(at(300, 325), black);
    EXPECT_EQ(at(450, 50), (Px{255, 255, 255}));
}

// Expected greys, traced: case 1 is 128*128/255 + 100*127/255, about 64 + 50 = 114. Case 4 is
// about 64 + 100*(1 - 100/255) = 64 + 61. Case 2 reads 164 only because destination alpha counts
// as 1.
TEST_F(Window, BlendModesSeeAnOpaqueDestination) {
    // Each case paints grey 100 below (with alpha 50, which an RGB frame does not keep),
    // then grey 128 (alpha 128) over it with one function.
    struct Case {
        GLenum src, dst;
        int expected;
    } cases[] = {
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 114},   // 128*0.5 + 100*0.5
        {GL_SRC_COLOR, GL_DST_ALPHA, 164},             // 128*128/255 + 100*1: destination alpha is 1, not 50/255
        {GL_SRC_ALPHA, GL_ONE, 164},
        {GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, 64 + 61},
    };
    app->onDraw = [&] {
        int i = 0;
        for (const Case& c : cases) {
            // The lower square is drawn unblended, so its alpha 50 could only survive in a stored
            // frame alpha.
            glDisable(GL_BLEND);
            ofSetColor(100, 100, 100, 50);
            ofRect(float(i * 20), 0, 20, 20);
            glEnable(GL_BLEND);
            glBlendFunc(c.src, c.dst);
            ofSetColor(128, 128, 128, 128);
            ofRect(float(i * 20), 0, 20, 20);
            ++i;
        }
        // Leaves blending off, as start() set it, for anything drawn after.
        glDisable(GL_BLEND);
    };
    start();
    ofAppStep(1);
    // Samples each 20-pixel square at its centre, (i*20+10, 10), within near's default tolerance
    // of 2.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_TRUE(near(at(int(i) * 20 + 10, 10), Px{cases[i].expected, cases[i].expected, cases[i].expected}))
            << i << " " << at(int(i) * 20 + 10, 10);
}

TEST_F(Window, TexturesDrawUprightTintedInEveryFormat) {
    // 3 x 2, rows top-down: red green blue / white black grey
    const unsigned char rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
    // A luminance texel l draws as grey (l,l,l).
    const unsigned char lum[] = {0, 100, 200, 50, 150, 250};
    // Two texels: the first opaque white, the second with alpha 0.
    const unsigned char rgba[] = {255, 255, 255, 255, 255, 255, 255, 0};   // 2 x 1: opaque, transparent
    ofTexture tRgb, tLum, tRgba;
    unsigned firstId = 0;
    // tLum and tRgba are loaded without allocate(), so loadData must allocate on its own. firstId
    // is kept to check reuse later.
    app->onSetup = [&] {
        tRgb.allocate(3, 2, GL_RGB);
        tRgb.loadData(rgb, 3, 2, GL_RGB);
        firstId = tRgb.getTextureId();
        tLum.loadData(lum, 3, 2, GL_LUMINANCE);
        tRgba.loadData(rgba, 2, 1, GL_RGBA);
    };
    app->onDraw = [&] {
        ofSetColor(255, 255, 255);
        tRgb.draw(0, 0);   // at its own size: every texel exact
        tLum.draw(100, 0);
        // 30 x 20 makes each texel 10 x 10 pixels, so texel centres lie at tx*10+5, 50+ty*10+5.
        tRgb.draw(0, 50, 30, 20);   // scaled: texels blend at their borders
        // The colour multiplies each texel, so (r,g,b) draws as (r,0,0).
        ofSetColor(255, 0, 0);      // tint: red only
        tRgb.draw(200, 0);
        ofSetColor(0, 0, 255);
        // Blue under the RGBA texture: its left half is covered by the opaque texel, and the right
        // half shows blue through the transparent one.
        ofRect(300, 0, 20, 10);
        ofSetColor(255, 255, 255);
        ofEnableAlphaBlending();
        tRgba.draw(300, 0, 20, 10);
        ofDisableAlphaBlending();
    };
    start();
    ofAppStep(1);
    ASSERT_TRUE(tRgb.bAllocated());
    EXPECT_EQ(tRgb.getWidth(), 3.0f);
    EXPECT_EQ(tRgb.getHeight(), 2.0f);
    const Px texels[2][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}}};
    for (int ty = 0; ty < 2; ++ty) {
        for (int tx = 0; tx < 3; ++tx) {
            Px e = texels[ty][tx];
            EXPECT_EQ(at(tx, ty), e) << tx << "," << ty;
            // Tolerance 30, because filtering blends neighbouring texels even 5 pixels inside a
            // square.
            EXPECT_TRUE(near(at(tx * 10 + 5, 50 + ty * 10 + 5), e, 30)) << tx << "," << ty;
            EXPECT_EQ(at(200 + tx, ty), (Px{e.r, 0, 0})) << tx << "," << ty;
            int l = lum[ty * 3 + tx];
            EXPECT_EQ(at(100 + tx, ty), (Px{l, l, l})) << tx << "," << ty;
        }
    }
    EXPECT_EQ(at(302, 5), (Px{255, 255, 255}));   // opaque texel covers
    EXPECT_EQ(at(317, 5), (Px{0, 0, 255}));       // transparent texel shows what lies below

    // Same size and format: the texture is reused; new contents show.
    const unsigned char rgb2[18] = {9, 9, 9};
    tRgb.loadData(rgb2, 3, 2, GL_RGB);
    EXPECT_EQ(tRgb.getTextureId(), firstId);
    ofAppStep(1);
    EXPECT_EQ(at(0, 0), (Px{9, 9, 9}));
    // Another size reallocates and draws at the new size.
    const unsigned char one[3] = {1, 2, 3};
    // The 1 x 1 load changes the size, so draw(0,0) now covers one pixel and (1,0) stays black.
    tRgb.loadData(one, 1, 1, GL_RGB);
    EXPECT_EQ(tRgb.getWidth(), 1.0f);
    ofAppStep(1);
    EXPECT_EQ(at(0, 0), (Px{1, 2, 3}));
    EXPECT_EQ(at(25, 65), (Px{1, 2, 3}));   // the scaled draw fills its rectangle
    EXPECT_EQ(at(1, 0), (Px{0, 0, 0}));
}

// Textures cleared after use may hand their store to the next 4 x 3 RGB load. The check is that a
// reused store shows only the new pixels, upright, whatever it held before.
TEST_F(Window, TexturesGivenUpServeTheNextOfTheirSizeWithOnlyItsPixels) {
    // 4 x 3 patterns, rows top-down, every texel its own colour.
    auto pattern = [](int seed, int channels) {
        // Byte i is seed*37 + i*11, wrapped to 8 bits. For example, seed 2, byte 0 gives 74, and
        // byte 1 gives 85.
        std::vector<unsigned char> p(4 * 3 * size_t(channels));
        // For 4 channels, alpha is set per texel: texel index i/4 even gives 0 and odd gives 255,
        // so texel 0 is transparent and texel 1 opaque.
        for (size_t i = 0; i < p.size(); ++i) p[i] = (unsigned char)(seed * 37 + i * 11);
        if (channels == 4)
            for (size_t i = 3; i < p.size(); i += 4) p[i] = (i / 4) % 2 ? 255 : 0;   // every other texel transparent
        return p;
    };
    const auto oldRgb = pattern(1, 3), nextRgb = pattern(2, 3), afterCopy = pattern(3, 3), rgba = pattern(4, 4);
    ofTexture plain, copied, a, b, c;
    app->onDraw = [&] {
        ofSetColor(0, 0, 255);
        // A blue block is drawn every frame at 100,100, as the screen area copied.loadScreenData
        // reads.
        ofRect(100, 100, 4, 3);
        ofSetColor(255, 255, 255);
        // Nothing is drawn from the textures until a is loaded, which happens after the first
        // step.
        if (a.bAllocated()) {
            a.draw(0, 0);
            b.draw(10, 0);
            ofSetColor(255, 0, 0);
            // Red under c, so its transparent texels read red.
            ofRect(20, 0, 4, 3);
            ofSetColor(255, 255, 255);
            ofEnableAlphaBlending();
            c.draw(20, 0);
            ofDisableAlphaBlending();
        }
    };
    start();
    ofAppStep(1);
    plain.loadData(oldRgb.data(), 4, 3, GL_RGB);
    copied.loadScreenData(100, 100, 4, 3);   // rows bottom-up, drawn flipped
    // Both ids are noted before clear() gives the textures up.
    unsigned kept[2] = {plain.getTextureId(), copied.getTextureId()};
    plain.clear();
    copied.clear();
    // c is loaded first and must not take a given-up RGB store, as the next EXPECT_FALSE checks.
    c.loadData(rgba.data(), 4, 3, GL_RGBA);   // same size, another format: a store of its own
    a.loadData(nextRgb.data(), 4, 3, GL_RGB);
    b.loadData(afterCopy.data(), 4, 3, GL_RGB);
    auto isKept = [&](unsigned id) { return id == kept[0] || id == kept[1]; };
    EXPECT_TRUE(isKept(a.getTextureId()) && isKept(b.getTextureId())) << "the given-up textures were not taken";
    EXPECT_FALSE(isKept(c.getTextureId()));
    ofAppStep(1);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const unsigned char* n = &nextRgb[size_t(y * 4 + x) * 3];
            const unsigned char* f = &afterCopy[size_t(y * 4 + x) * 3];
            const unsigned char* q = &rgba[size_t(y * 4 + x) * 4];
            EXPECT_EQ(at(x, y), (Px{n[0], n[1], n[2]})) << x << "," << y;
            EXPECT_EQ(at(10 + x, y), (Px{f[0], f[1], f[2]})) << x << "," << y;   // upright, as loaded
            // Opaque texels show the pattern colour; transparent ones show the red rect below.
            EXPECT_EQ(at(20 + x, y), q[3] ? (Px{q[0], q[1], q[2]}) : (Px{255, 0, 0})) << x << "," << y;
        }
    }
}

TEST_F(Window, FramesKeepTheirContentsWhenNotCleared) {
    // Each round builds its own app without log or flag pointers, so note() records nothing there.
    delete app;   // each round makes its own
    for (bool automatic : {true, false}) {
        SCOPED_TRACE(automatic);
        log.clear();
        app = new TestApp;
        app->onSetup = [&] { ofSetBackgroundAuto(automatic); };
        app->onDraw = [&] {
            ofSetColor(255, 255, 255);
            // Frame n draws a square at x = n*10. After three steps, frames 0, 1 and 2 leave
            // squares at 0, 10 and 20, and (25,5) is frame 2's.
            ofRect(float(ofGetFrameNum() * 10), 0, 10, 10);   // a new square each frame
        };
        auto setup = app->onSetup;
        // Like start(), but without forcing automatic clearing, so this round's setting stands.
        app->onSetup = [setup] {
            ofBackground(0, 0, 0);
            setup();
        };
        ofAppStart(app);
        ofAppStep(3);
        EXPECT_EQ(at(25, 5), (Px{255, 255, 255}));   // the last frame's square
        EXPECT_EQ(at(5, 5), automatic ? (Px{0, 0, 0}) : (Px{255, 255, 255}));
        EXPECT_EQ(at(15, 5), automatic ? (Px{0, 0, 0}) : (Px{255, 255, 255}));
        // Stopping deletes this round's app; the fixture pointer is nulled after the loop for that
        // reason.
        ofAppStop();
    }
    app = nullptr;
}

TEST_F(Window, ScreenCopiesReadTheFrameInProgressInsideDraw) {
    ofTexture copy, previous;
    ofImage grabbed;
    // Update for frame 1 runs before draw 1, so it reads frame 0, complete with its green square.
    app->onUpdate = [&] {
        // Outside draw: the last complete frame.
        if (ofGetFrameNum() == 1) {
            previous.loadScreenData(200, 200, 10, 10);
            grabbed.grabScreen(200, 200, 10, 10);
        }
    };
    app->onDraw = [&] {
        if (ofGetFrameNum() == 0) {
            ofSetColor(0, 255, 0);
            ofRect(200, 200, 10, 10);
            return;
        }
        // Top red, bottom blue, copied while this frame is drawn and shown elsewhere.
        ofSetColor(255, 0, 0);
        ofRect(0, 0, 20, 10);
        ofSetColor(0, 0, 255);
        ofRect(0, 10, 20, 10);
        // Taken mid-frame, after the red and blue rects, so the copy holds them before the frame
        // is shown.
        copy.loadScreenData(0, 0, 20, 20);
        ofSetColor(255, 255, 255);
        copy.draw(100, 100);
        copy.draw(150, 100, 40, 40);
        previous.draw(300, 300);
    };
    start();
    ofAppStep(2);
    EXPECT_EQ(at(105, 102), (Px{255, 0, 0}));
    EXPECT_EQ(at(105, 117), (Px{0, 0, 255}));
    EXPECT_EQ(at(160, 105), (Px{255, 0, 0}));   // scaled, still upright
    EXPECT_EQ(at(160, 135), (Px{0, 0, 255}));
    EXPECT_EQ(at(305, 305), (Px{0, 255, 0}));   // from the frame before
    // Automatic clearing removed frame 0's green square in frame 1.
    EXPECT_EQ(at(205, 205), (Px{0, 0, 0}));     // which this frame cleared
    ASSERT_EQ(grabbed.getWidth(), 10);
    // The first grabbed pixel is frame 0's green: red 0, green 255.
    EXPECT_EQ(grabbed.getPixels()[0], 0);
    EXPECT_EQ(grabbed.getPixels()[1], 255);
}

TEST_F(Window, GrabsAreRowsTopDownAndBlackOutsideTheFrame) {
    app->onDraw = [] {
        ofSetColor(255, 0, 0);
        ofRect(630, 0, 10, 1);   // top row at the right edge
        ofSetColor(0, 255, 0);
        ofRect(630, 1, 10, 1);
    };
    start();
    ofAppStep(1);
    ofImage img;
    // Rows -2 and -1 lie above the frame and columns 640..649 to its right; all of these read
    // black. Image row 2 is frame row 0 (red) and row 3 is frame row 1 (green).
    img.grabScreen(630, -2, 20, 4);   // two rows above and ten columns right of the frame
    ASSERT_EQ(img.getWidth(), 20);
    ASSERT_EQ(img.type, OF_IMAGE_COLOR);
    auto px = [&](int x, int y) {
        const unsigned char* p = img.getPixels() + (y * 20 + x) * 3;
        return Px{p[0], p[1], p[2]};
    };
    EXPECT_EQ(px(0, 0), (Px{0, 0, 0}));
    EXPECT_EQ(px(0, 2), (Px{255, 0, 0}));
    EXPECT_EQ(px(9, 2), (Px{255, 0, 0}));
    EXPECT_EQ(px(0, 3), (Px{0, 255, 0}));
    EXPECT_EQ(px(10, 2), (Px{0, 0, 0}));
    // Reading the same region directly must give byte-identical data, so grabScreen uses the same
    // top-down layout.
    std::vector<unsigned char> direct(20 * 4 * 3);
    ofReadFramePixels(630, -2, 20, 4, direct.data());
    EXPECT_EQ(0, std::memcmp(direct.data(), img.getPixels(), direct.size()));
    // A grab drawn back shows the same picture.
    ofImage copy;
    // Grabs the red and green rows so they can be drawn back at 0,0.
    copy.grabScreen(630, 0, 10, 2);
    app->onDraw = [&] {
        ofSetColor(255, 255, 255);
        copy.draw(0, 0);
    };
    ofAppStep(1);
    EXPECT_EQ(at(0, 0), (Px{255, 0, 0}));
    EXPECT_EQ(at(9, 1), (Px{0, 255, 0}));
}

TEST_F(Window, TextSitsOnItsBaselineAndLeavesBlendingAsFound) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.loadFont(kSans, 40, true, true));
    float w = font.stringWidth("HH"), lineHeight = font.getLineHeight();
    bool blendAfter = true;
    app->onDraw = [&] {
        // Blending is off before the text; blendAfter records whether drawString turned it on and
        // left it on.
        glDisable(GL_BLEND);
        ofSetColor(255, 255, 255);
        font.drawString("HH\nH", 50, 100);
        blendAfter = glIsEnabled(GL_BLEND);
        ofSetColor(255, 0, 0);
        font.drawString("H", 400, 100);
    };
    start();
    ofAppStep(1);
    EXPECT_FALSE(blendAfter);
    // Ink of the first line between the cap height and the baseline, inside the measured width.
    int lit = 0, minX = 10000, maxX = -1, minY = 10000, maxY = -1;
    std::vector<unsigned char> area(300 * 200 * 3);
    ofReadFramePixels(0, 0, 300, 200, area.data());
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            if (area[size_t(y * 300 + x) * 3] > 128) {
                ++lit;
                // Rows above 105 belong to the first line, whose baseline is y 100; the second
                // line lies a line height lower.
                if (y < 100 + 5) {   // first line only
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
            }
        }
    }
    EXPECT_GT(lit, 300);
    EXPECT_EQ(maxY, 99);              // the baseline row is the last inked one
    // Ink runs from about 29 rows above the baseline down to row 99.
    EXPECT_NEAR(100 - minY, 29, 2);   // cap height of a 40-pixel DejaVu H
    EXPECT_GE(minX, 50);
    EXPECT_LE(maxX, 50 + int(w));
    // The second line sits one line height lower.
    int secondLine = 0;
    for (int x = 50; x < 100; ++x)
        if (area[size_t((100 + int(lineHeight) - 10) * 300 + x) * 3] > 128) ++secondLine;
    EXPECT_GT(secondLine, 2);
    // (405,90) falls inside the red H drawn at 400,100; tolerance 40 allows for antialiased edges.
    EXPECT_TRUE(near(at(405, 90), Px{255, 0, 0}, 40));   // drawn in the current colour
}

// Special keys arrive as 256 plus their GLUT code, and Backspace 8 arrives as 127. Wheel buttons 3
// and 4 produce no callbacks and leave the pointer where the last event put it.
TEST_F(Window, KeysAndButtonsArriveMapped) {
    start();
    ofAppStep(1);
    log.clear();
    struct Case {
        std::function<void()> event;
        std::vector<std::string> expected;
    } cases[] = {
        {[] { ofInjectKey('a'); }, {"key 97"}},
        {[] { ofInjectKey('A', false); }, {"up 65"}},
        {[] { ofInjectKey(8); }, {"key 127"}},   // Backspace
        {[] { ofInjectKey(13); }, {"key 13"}},
        {[] { ofInjectKey(0xE9); }, {"key 233"}},
        {[] { ofInjectSpecialKey(GLUT_KEY_F1); }, {"key 257"}},
        {[] { ofInjectSpecialKey(GLUT_KEY_F12); }, {"key 268"}},
        {[] { ofInjectSpecialKey(GLUT_KEY_LEFT); }, {"key 356"}},
        {[] { ofInjectSpecialKey(GLUT_KEY_DOWN, false); }, {"up 359"}},
        {[] { ofInjectSpecialKey(GLUT_KEY_HOME); }, {"key 362"}},
        {[] { ofInjectSpecialKey(GLUT_KEY_END); }, {"key 363"}},
        {[] { ofInjectMouseMotion(70, 80, false); }, {"moved 70,80 at 70,80"}},
        {[] { ofInjectMouseButton(0, true, 30, 40); }, {"pressed 30,40 0 at 30,40"}},
        {[] { ofInjectMouseMotion(50, 60, true); }, {"dragged 50,60 0 at 50,60"}},
        {[] { ofInjectMouseButton(0, false, 55, 65); }, {"released 55,65 0", "released"}},
        {[] { ofInjectMouseButton(2, true, 5, 6); }, {"pressed 5,6 2 at 5,6"}},
        {[] { ofInjectMouseMotion(7, 8, true); }, {"dragged 7,8 2 at 7,8"}},
        {[] { ofInjectMouseButton(2, false, 7, 8); }, {"released 7,8 2", "released"}},
        {[] { ofInjectMouseButton(3, true, 1, 1); }, {}},   // wheel steps are no presses
        {[] { ofInjectMouseButton(4, false, 1, 1); }, {}},
    };
    // The log is cleared per case, so each case is compared only with the calls it caused.
    for (const Case& c : cases) {
        log.clear();
        c.event();
        EXPECT_EQ(log, c.expected) << (c.expected.empty() ? "wheel" : c.expected[0]);
    }
    // 7 comes from the last release at 7,8; the wheel events at 1,1 did not change it.
    EXPECT_EQ(app->mouseX, 7);   // the wheel did not move the pointer
    EXPECT_EQ(OF_KEY_F1, 257);
    EXPECT_EQ(OF_KEY_LEFT, 356);
    EXPECT_EQ(OF_KEY_PAGE_UP, 360);
    EXPECT_EQ(OF_KEY_HOME, 362);
}

TEST_F(Window, LoopOrderFrameCountAndMeasuredRate) {
    double t = 1000.0;
    // Time comes from t, which each draw advances by 1/30 s, so the measured rate is exact.
    ofSetFrameTimeSource([&] { return t; });
    std::vector<int> drawNums;
    app->onDraw = [&] {
        drawNums.push_back(ofGetFrameNum());
        t += 1.0 / 30.0;   // each frame takes a 30th of a second
    };
    start();
    // start() runs setup and one update without drawing, and the rate still reads 60 before any
    // frame is timed.
    EXPECT_EQ(log, (std::vector<std::string>{"setup", "update"}));
    EXPECT_EQ(ofGetFrameRate(), 60.0f);
    EXPECT_EQ(ofGetFrameNum(), 0);
    ofAppStep(2);
    // Each step adds an update and a draw; the frame number counts finished draws.
    EXPECT_EQ(log, (std::vector<std::string>{"setup", "update", "update", "draw 0", "update", "draw 1"}));
    EXPECT_EQ(ofGetFrameNum(), 2);
    EXPECT_NEAR(ofGetFrameRate(), 30.0f, 0.01f);   // one frame timed: a 30th of a second
    ofAppStep(150);
    EXPECT_EQ(ofGetFrameNum(), 152);
    EXPECT_NEAR(ofGetFrameRate(), 30.0f, 0.01f);
    EXPECT_EQ(drawNums.back(), 151);
    ofSetFrameTimeSource(nullptr);
}

// The rate shown is the frames drawn over the time they took, whatever the
// frame times' jitter: a mean of 1 / frame time would read far too high here.
TEST_F(Window, FrameRateIsFramesOverTheirTimeUnderJitter) {
    // Rates traced: 2 and 30 ms gives a 16 ms mean, so 62.5 fps, where averaging 1/frame time
    // would give about 267. Nine 10 ms frames and one 110 ms frame give a 20 ms mean and 50 fps,
    // where averaging gives about 91.
    struct Case {
        const char* what;
        std::vector<double> cycle;   // frame times in s, repeated
    } cases[] = {
        {"2 and 30 ms in turn", {0.002, 0.030}},
        {"steady 40 ms", {0.040}},
        {"mostly 10 ms, one 110 ms", {0.010, 0.010, 0.010, 0.010, 0.010, 0.010, 0.010, 0.010, 0.010, 0.110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double t = 500.0;
        size_t k = 0;
        ofSetFrameTimeSource([&] { return t; });
        app->onDraw = [&] { t += c.cycle[k++ % c.cycle.size()]; };
        start();
        // Sixty whole cycles, so the frame times average to the cycle mean.
        ofAppStep(int(c.cycle.size()) * 60);
        double mean = 0;
        for (double d : c.cycle) mean += d / double(c.cycle.size());
        // Tolerance 0.02/mean is 2 percent of the expected rate, for example 1 fps at 50 fps.
        EXPECT_NEAR(ofGetFrameRate(), 1.0 / mean, 0.02 / mean) << "frames per second";
        // Stopping deletes the app whose draw refers to this round's t and k, before they go out
        // of scope.
        ofAppStop();
        app = new TestApp;
        ofSetFrameTimeSource(nullptr);
    }
    // The same on the real clock, with draws that sleep 0 to 30 ms at random:
    // the rate is the frames that ended within the last second, counted here
    // from our own clock. The mean of 1 / frame time reads some two thirds high.
    std::mt19937 rng(9);
    // A fixed seed gives the same sleep sequence on every run.
    std::uniform_int_distribution<int> pause(0, 30);
    app->onDraw = [&] { usleep(useconds_t(pause(rng) * 1000)); };
    start();
    std::vector<std::chrono::steady_clock::time_point> ends;
    auto begin = std::chrono::steady_clock::now();
    // Runs frames for 2.5 s and stamps each one's end with the test's own clock.
    while (std::chrono::steady_clock::now() - begin < std::chrono::milliseconds(2500)) {
        ofAppStep(1);
        ends.push_back(std::chrono::steady_clock::now());
    }
    int lastSecond = 0;
    for (auto e : ends)
        if (ends.back() - e < std::chrono::seconds(1)) ++lastSecond;
    EXPECT_NEAR(ofGetFrameRate(), lastSecond, 2.0) << ends.size() << " frames";
}

TEST_F(Window, ReshapeTakesEffectAtOnceAndKeepsThePicture) {
    // No clearing, so what frame 0 drew must survive the reshape and the later frames.
    app->onSetup = [] { ofSetBackgroundAuto(false); };
    app->onDraw = [] {
        if (ofGetFrameNum() == 0) {
            ofSetColor(255, 0, 255);
            ofRect(10, 10, 10, 10);
        }
    };
    start();
    ofAppStep(1);
    // The new size must show at once, without a step in between.
    ofSetWindowShape(1200, 700);
    EXPECT_EQ(ofGetWidth(), 1200);
    EXPECT_EQ(ofGetHeight(), 700);
    EXPECT_EQ(at(15, 15), (Px{255, 0, 255}));
    app->onDraw = [] {
        ofSetColor(0, 255, 255);
        // The bottom-right corner of the new 1200 x 700 frame.
        ofRect(1190, 690, 10, 10);
    };
    ofAppStep(3);
    EXPECT_EQ(at(1195, 695), (Px{0, 255, 255}));
    EXPECT_EQ(at(15, 15), (Px{255, 0, 255}));
    EXPECT_EQ(ofGetWidth(), 1200);   // the window system's reshape agrees
}

TEST_F(Window, FullScreenFillsTheScreenAndComesBack) {
    app->onDraw = [] {
        ofSetColor(255, 0, 0);
        ofRect(float(ofGetWidth() - 10), float(ofGetHeight() - 10), 10, 10);   // bottom right corner
    };
    start();
    ofAppStep(2);
    log.clear();
    ofSetFullscreen(true);
    // Steps up to 20 frames until the width reaches the screen's, then one more so the corner is
    // drawn at the full size.
    for (int i = 0; i < 20 && ofGetWidth() != glutGet(GLUT_SCREEN_WIDTH); ++i) ofAppStep(1);
    ofAppStep(1);
    int sw = glutGet(GLUT_SCREEN_WIDTH), sh = glutGet(GLUT_SCREEN_HEIGHT);
    EXPECT_EQ(ofGetWidth(), sw);
    EXPECT_EQ(ofGetHeight(), sh);
    EXPECT_EQ(at(sw - 5, sh - 5), (Px{255, 0, 0}));
    // The app must have been told of the screen size through windowResized.
    EXPECT_NE(std::find(log.begin(), log.end(), "resized " + std::to_string(sw) + "," + std::to_string(sh)),
              log.end());
    ofToggleFullscreen();
    // Steps until the width is back at 640, for at most 20 frames.
    for (int i = 0; i < 20 && ofGetWidth() != 640; ++i) ofAppStep(1);
    EXPECT_EQ(ofGetWidth(), 640);
    EXPECT_EQ(ofGetHeight(), 480);
}

TEST_F(Window, StopReleasesTheAppAndTheWindowServesTheNext) {
    start();
    ofAppStep(2);
    ofAppStop();
    // ofAppStop deleted the app and called exit as its last callback.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(log.back(), "exit");
    log.clear();
    destroyed = false;
    // The second app gets the log but no flag pointer.
    app = new TestApp;
    app->log = &log;
    app->onDraw = [] {
        ofSetColor(1, 2, 3);
        ofRect(0, 0, 5, 5);
    };
    ofAppStart(app);
    // Starting a new app resets the frame count to 0 while keeping the same window.
    EXPECT_EQ(ofGetFrameNum(), 0);
    ofAppStep(1);
    EXPECT_EQ(at(2, 2), (Px{1, 2, 3}));
}
