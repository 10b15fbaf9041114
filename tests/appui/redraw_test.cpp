// Frames repainted in part must be the frames a whole repaint draws. A long
// script of clicks, pointer moves, keys, OSC messages and timer firings runs
// on the mixer; after every step the window, read back from the X server, is
// compared with the frame buffer and with a whole repaint of the same state.
// Runs alone: another window over this one would show in the read-back.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glx.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GuiGlobals.h"
#include "GuiPanel.h"
#include "GuiSlider.h"
#include "appui_support.h"
#include "command.h"

// After gtest and our headers: Xlib's macros clash with them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace apptest;
using namespace appui;

namespace {

// The mixer, noting at each draw's start what a repeat of the draw must start from.
class ProbeApp : public testApp {
public:
    void draw() override {
        atDrawScreen = screenState;
        atDrawOffsetX = feedbackOffsetX;
        atDrawOffsetY = feedbackOffsetY;
        testApp::draw();
    }
    // Back to the state the last draw started from, as far as the draw changes it.
    void rewind() {
        screenState = atDrawScreen == SCREEN_REBUILD_GUI ? SCREEN_NORMAL : atDrawScreen;
        feedbackOffsetX = atDrawOffsetX;
        feedbackOffsetY = atDrawOffsetY;
    }
    int atDrawScreen = 0;
    float atDrawOffsetX = 0, atDrawOffsetY = 0;
};

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
};

// The window as the X server shows it.
Image windowImage() {
    glFinish();
    XSync(glXGetCurrentDisplay(), False);
    static Display* d = XOpenDisplay(nullptr);
    Image out;
    out.w = ofGetWidth();
    out.h = ofGetHeight();
    out.rgb.assign(size_t(out.w) * out.h * 3, 0);
    XImage* x = d ? XGetImage(d, glXGetCurrentDrawable(), 0, 0, unsigned(out.w), unsigned(out.h), AllPlanes, ZPixmap)
                  : nullptr;
    if (!x) {
        ADD_FAILURE() << "cannot read the window";
        return out;
    }
    for (int y = 0; y < out.h; y++)
        for (int xx = 0; xx < out.w; xx++) {
            unsigned long p = XGetPixel(x, xx, y);
            unsigned char* o = &out.rgb[(size_t(y) * out.w + xx) * 3];
            o[0] = (p >> 16) & 0xFF;
            o[1] = (p >> 8) & 0xFF;
            o[2] = p & 0xFF;
        }
    XDestroyImage(x);
    return out;
}

Image frameImage() {
    Image out;
    out.w = ofGetWidth();
    out.h = ofGetHeight();
    out.rgb.resize(size_t(out.w) * out.h * 3);
    ofReadFramePixels(0, 0, out.w, out.h, out.rgb.data());
    return out;
}

// Pixels that differ, outside an optional rectangle, with their bounding box.
std::string difference(const Image& a, const Image& b, int mx0 = 0, int my0 = 0, int mx1 = 0, int my1 = 0) {
    if (a.w != b.w || a.h != b.h) return "sizes differ";
    long n = 0;
    int x0 = a.w, y0 = a.h, x1 = -1, y1 = -1;
    for (int y = 0; y < a.h; y++)
        for (int x = 0; x < a.w; x++) {
            if (x >= mx0 && x < mx1 && y >= my0 && y < my1) continue;
            size_t i = (size_t(y) * a.w + x) * 3;
            if (a.rgb[i] == b.rgb[i] && a.rgb[i + 1] == b.rgb[i + 1] && a.rgb[i + 2] == b.rgb[i + 2]) continue;
            ++n;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (n == 0) return "";
    return std::to_string(n) + " pixels differ within (" + std::to_string(x0) + "," + std::to_string(y0) + ")-(" +
           std::to_string(x1) + "," + std::to_string(y1) + ")";
}

void oscPad(std::string& b) {
    do b.push_back('\0');
    while (b.size() % 4);
}

// One OSC message with an optional float or int argument, sent as a control surface would.
void osc(int port, const std::string& address, char kind = 0, float value = 0) {
    std::string b = address;
    oscPad(b);
    b += kind ? std::string(",") + kind : std::string(",");
    oscPad(b);
    if (kind == 'i') {
        uint32_t v = htonl(uint32_t(int32_t(value)));
        b.append(reinterpret_cast<const char*>(&v), 4);
    } else if (kind == 'f') {
        uint32_t v;
        std::memcpy(&v, &value, 4);
        v = htonl(v);
        b.append(reinterpret_cast<const char*>(&v), 4);
    }
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    close(fd);
}

class Redraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under Xvfb";
        data.folder("flat", {"red", "blue", "grey", "white", "c0", "c1"});
        // Clips whose every frame differs, so that playing pictures show.
        std::filesystem::create_directories(data.path("_videos/moving"));
        for (int k = 0; k < 3; k++) {
            std::string out = data.path("_videos/moving/m" + std::to_string(k) + ".mov");
            testsupport::ProcessResult made =
                testsupport::runProcess({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=3",
                                         "-vf", "hue=h=" + std::to_string(60 * k), "-c:v", "mjpeg", "-q:v", "3", out});
            ASSERT_TRUE(made.ok()) << out << ": " << made.output;
        }
        data.image("still.png", "testsrc=s=64x48");
        data.image("other.png", "rgbtestsrc=s=80x60");
        addLanguageFiles(data);

        serialSetting.emplace("LUNARDE_SERIAL", "/nonexistent/lunarde-serial");
        dataSetting.emplace("LUNARDE_DATA", data.root());
        ofSetDataPathRoot(data.root());
        ofVideoSetClock([this] { return movieTime; });
        // A steady frame rate: the rate is measured after each frame, so a
        // repeat of the frame would otherwise show the next frame's figure.
        ofSetFrameTimeSource([this] { return movieTime; });
        ofSetRandomSource([this](float lo, float hi) { return lo + randomFraction * (hi - lo); });
        static ofAppGlutWindow window;
        ofSetupOpenGL(&window, 2048, 768, OF_WINDOW);
        app = new ProbeApp();
        // Port 0: the receiver binds one the kernel picks and keeps it.
        app->oscPort = 0;
        GuiGlobals::Instance()->listener = app;
        ofAppStart(app);
        port = app->oscReceiver.getPort();
        for (int k = 0; k < 90; k++) advance();
    }
    void TearDown() override {
        ofAppStop();
        ofSetRandomSource(nullptr);
        ofVideoSetClock(nullptr);
        ofSetFrameTimeSource(nullptr);
    }

    // Time moves on by one frame, and the decoders are given time to deliver
    // what falls due, so that a frame and its repeat see the same pictures.
    void advance() {
        movieTime += 0.04;
        clock.now += 40;
        settle();
        frameTime = std::time(nullptr);
        ofAppStep(1);
        picturesAtDraw = pictures();
    }
    std::vector<ofVideoPlayer*> allPlayers() {
        std::vector<ofVideoPlayer*> players;
        for (int s = 0; s < PAGE_SLOT_COUNT; s++)
            for (int i = 0; i < app->pagePlayerCount[s]; i++) players.push_back(&app->pagePlayers[s][i]);
        for (int i = 0; i < app->thumbPlayerCount; i++) players.push_back(&app->thumbPlayers[i]);
        players.push_back(&app->thumbFiller);
        return players;
    }
    // The pictures the players hold: a whole repaint that finds others than
    // the frame drew (a movie the frame began to open has brought its first
    // picture meanwhile) shows a later state, not the same one.
    std::vector<unsigned long> pictures() {
        std::vector<unsigned long> stamps;
        for (ofVideoPlayer* p : allPlayers()) stamps.push_back(p->getTextureStamp());
        return stamps;
    }
    std::vector<unsigned long> picturesAtDraw;
    void settle() {
        std::vector<ofVideoPlayer*> players = allPlayers();
        int quiet = 0;
        for (int round = 0; round < 400 && quiet < 10; round++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(6));
            ofMovieServiceTask();
            bool fresh = false;
            for (ofVideoPlayer* p : players) fresh = fresh || p->isFrameNew();
            quiet = fresh ? 0 : quiet + 1;
        }
    }

    // The step's frame against the frame buffer and against a whole repaint.
    void check(const std::string& step) {
        // While the window system has not yet taken a new size, the window
        // shows the frame cut or padded: nothing to compare.
        Window root;
        int gx, gy;
        unsigned gw = 0, gh = 0, border, depth;
        XGetGeometry(glXGetCurrentDisplay(), glXGetCurrentDrawable(), &root, &gx, &gy, &gw, &gh, &border, &depth);
        // The first two frames at a new size are shown cut to the old one,
        // as the software GL's back buffer follows the window two swaps late.
        if (ofGetWidth() != lastW || ofGetHeight() != lastH) sinceResize = 0;
        lastW = ofGetWidth();
        lastH = ofGetHeight();
        if (++sinceResize <= 2 || int(gw) != ofGetWidth() || int(gh) != ofGetHeight()) return;
        Image shown = windowImage();
        Image frame = frameImage();
        EXPECT_EQ(difference(shown, frame), "") << step << ": the window is not the frame";
        // A draw that built the panels again is a whole repaint by rule, and
        // the panels' start values seek the clips during it, so that a
        // repeat would meet other pictures: nothing partial to compare.
        if (app->atDrawScreen == SCREEN_REBUILD_GUI) return;
        app->rewind();
        app->LNredrawAll();
        ofAppRedraw();
        Image whole = windowImage();
        // The next frame shows the new picture and is compared again.
        if (pictures() != picturesAtDraw) return;
        // The wall clock's seconds may have turned between the two draws.
        bool clockTurned = std::time(nullptr) != frameTime;
        std::string d = clockTurned ? difference(shown, whole, 300, 740, 400, 775) : difference(shown, whole);
        EXPECT_EQ(d, "") << step << ": the partial repaint differs from a whole one";
        if (!d.empty() && std::getenv("REDRAW_DUMP")) {
            dump(shown, std::string(std::getenv("REDRAW_DUMP")) + "/" + std::to_string(checked) + "-partial.ppm");
            dump(whole, std::string(std::getenv("REDRAW_DUMP")) + "/" + std::to_string(checked) + "-whole.ppm");
        }
        ++checked;
    }
    static void dump(const Image& im, const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        std::fprintf(f, "P6 %d %d 255\n", im.w, im.h);
        std::fwrite(im.rgb.data(), 1, im.rgb.size(), f);
        std::fclose(f);
    }

    void step(const std::string& name, const std::function<void()>& action, int frames = 1) {
        action();
        for (int k = 0; k < frames; k++) {
            advance();
            check(name + (frames > 1 ? " (frame " + std::to_string(k + 1) + ")" : ""));
        }
    }

    void click(int x, int y) {
        ofInjectMouseMotion(x, y, false);
        ofInjectMouseButton(0, true, x, y);
        ofInjectMouseButton(0, false, x, y);
    }
    void key(int k) {
        if (k >= OF_KEY_MODIFIER) {
            ofInjectSpecialKey(k - OF_KEY_MODIFIER, true);
            ofInjectSpecialKey(k - OF_KEY_MODIFIER, false);
        } else {
            ofInjectKey((unsigned char)k, true);
            ofInjectKey((unsigned char)k, false);
        }
    }
    void message(const std::string& address, char kind = 0, float value = 0) {
        osc(port, address, kind, value);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // The control region's centre of the first slider of a panel that has one.
    bool firstSlider(int& x, int& y, int& w) {
        if (!app->gui) return false;
        for (GuiObject* o : app->gui->panels) {
            auto* p = static_cast<GuiPanel*>(o);
            for (GuiObject* wdg : p->widgets)
                if (dynamic_cast<GuiSlider*>(wdg)) {
                    x = int(p->left + wdg->left + wdg->controlX);
                    y = int(p->top + wdg->top + wdg->controlY + wdg->controlHeight / 2);
                    w = int(wdg->controlWidth);
                    return true;
                }
        }
        return false;
    }
    int folderIndex(const std::string& name) {
        for (int n = 0; n < app->folderCount; n++)
            if (app->LNfolderName(n) == name) return n;
        return -1;
    }

    DataDir data;
    std::optional<testsupport::ScopedEnv> serialSetting, dataSetting;
    ManualClock clock;
    ProbeApp* app = nullptr;
    int port = 0;
    double movieTime = 0;
    float randomFraction = 0.5f;
    int checked = 0;
    std::time_t frameTime = 0;
    int lastW = 0, lastH = 0, sinceResize = 3;
};

TEST_F(Redraw, EveryFrameOfAScriptedShowEqualsAWholeRepaint) {
    ASSERT_TRUE(app->partialRedraw);
    int cellX = 10 + 30, cellY = 200 + 25;   // centre of the first grid cell
    // The moving clips into the browser and onto the four layers.
    // The loader opens a thumbnail on frames whose random draw is high.
    step("open the moving folder", [&] {
        randomFraction = 0.9f;
        app->openFolder = folderIndex("moving");
        app->LNchangeFolderStepPrepare();
    }, 4);
    randomFraction = 0.5f;
    ASSERT_EQ(app->thumbLoading, 0) << "the folder's thumbnails are not all loaded";
    for (int L = 1; L <= 4; L++) {
        step("layer " + std::to_string(L) + " selected", [&] { click(500, 192 * (L - 1) + 150); });
        step("a clip onto layer " + std::to_string(L), [&] { click(cellX + 70 * (L % 3), cellY); }, 2);
    }
    step("layers 2 to 4 shown by OSC", [&] {
        message("/layer2/visibility", 'i', 1);
        message("/layer3/visibility", 'i', 1);
        message("/layer4/visibility", 'i', 1);
    }, 3);
    step("pointer over a thumbnail: it plays in the hover monitor", [&] { ofInjectMouseMotion(cellX + 70, cellY, false); }, 4);
    step("pointer to the next cell", [&] { ofInjectMouseMotion(cellX + 140, cellY + 54, false); }, 2);
    step("pointer off the grid", [&] { ofInjectMouseMotion(700, 860, false); }, 2);
    step("a lamp clicked: layer 1 hidden", [&] { click(380, 16); });
    step("the same lamp: shown again", [&] { click(380, 16); });
    step("the camera's icons", [&] {
        click(906, 18);
        click(930, 18);
    });
    step("mirror icon", [&] { click(954, 18); });
    step("layer 6 lamp (3D object) on", [&] { click(825, 16 + 192); }, 2);
    step("layer 6 lamp off", [&] { click(825, 16 + 192); }, 2);
    step("layer 7 lamp (still image) on", [&] { click(825, 16 + 384); }, 2);
    step("next still image", [&] { click(866, 478); });
    step("layer 8 lamp (text) on", [&] { click(825, 16 + 576); }, 2);
    step("page 2 of layer 1", [&] {
        click(500, 150);
        click(495, 30);
    }, 2);
    step("a clip onto page 2 of layer 1", [&] { click(cellX + 70, cellY + 54); }, 2);
    step("back to page 1", [&] { click(425, 30); });
    step("typing starts", [&] { key('t'); });
    step("typing flickers green", [&] {
        randomFraction = 0.9f;
        key('a');
    });
    step("typing, no flicker", [&] {
        randomFraction = 0.5f;
        key('b');
    });
    step("typing ends", [&] { key(OF_KEY_RETURN); });
    step("text font button", [&] { click(860, 615); });
    step("opacity of layer 2 by OSC", [&] { message("/layer2/opacity", 'f', 0.5f); }, 2);
    step("master fade by OSC", [&] { message("/xtra/fade", 'f', 0.4f); }, 2);
    step("fade off", [&] { message("/xtra/fade", 'f', 0.0f); });
    step("a slider dragged", [&] {
        int x, y, w;
        if (!firstSlider(x, y, w)) return;
        ofInjectMouseMotion(x + 2, y, false);
        ofInjectMouseButton(0, true, x + 2, y);
        ofInjectMouseMotion(x + w / 3, y, true);
    });
    step("the drag goes on", [&] {
        int x, y, w;
        if (firstSlider(x, y, w)) ofInjectMouseMotion(x + w / 2, y, true);
    });
    step("the slider let go", [&] {
        int x, y, w;
        if (firstSlider(x, y, w)) ofInjectMouseButton(0, false, x + w / 2, y);
    });
    step("blink timer on layer 3 fires", [&] {
        app->blinkPeriod[2] = 100;
        app->blinkLast[2] = clock.now;
        clock.now += 150;
    }, 3);
    step("blink timer off", [&] { app->blinkPeriod[2] = 0; }, 2);
    step("colour timer on layer 2 fires", [&] {
        app->colorPeriod[1] = 50;
        app->colorLast[1] = clock.now;
        randomFraction = 0.3f;
        clock.now += 100;
    }, 2);
    step("colour timer off", [&] {
        app->colorPeriod[1] = 0;
        randomFraction = 0.5f;
    });
    step("inversion timer on layer 4 fires", [&] {
        app->invertPeriod[3] = 50;
        app->invertLast[3] = clock.now;
        clock.now += 100;
    }, 2);
    step("inversion timer off", [&] { app->invertPeriod[3] = 0; });
    step("layer selected with the arrow key", [&] { key(OF_KEY_DOWN); });
    step("invert key", [&] { key('i'); }, 2);
    step("layer 5 selected by OSC", [&] { message("/layer5"); });
    step("camera shown by OSC", [&] { message("/layer5/visibility", 'i', 1); }, 3);
    step("light painting", [&] { message("/layer5/lightPaint", 'i', 1); }, 3);
    step("light painting with feedback stretch", [&] {
        message("/layer5/feedback", 'i', 1);
        app->stretchX = 2;
        app->stretchY = 3;
        app->stretchSpeed = 1;
    }, 4);
    step("light painting off", [&] {
        message("/layer5/lightPaint", 'i', 0);
        message("/layer5/feedback", 'i', 0);
    }, 2);
    step("camera hidden", [&] { message("/layer5/visibility", 'i', 0); }, 2);
    step("folder list shown", [&] { click(44, 700); }, 2);
    step("pointer over the folder list", [&] { ofInjectMouseMotion(60, 240, false); });
    step("a folder picked from the list", [&] { click(40, 210 + 22 * folderIndex("flat") - 6); }, 4);
    step("a flat clip onto layer 2", [&] {
        click(500, 192 + 150);
        click(cellX, cellY);
    }, 2);
    step("preview key off and on", [&] { key('P'); }, 2);
    step("full preview back off", [&] { key('P'); }, 2);
    step("help screen", [&] { key(OF_KEY_F12); }, 3);
    step("pointer moves under the help screen", [&] { ofInjectMouseMotion(cellX, cellY, false); }, 2);
    step("help ended by a press", [&] { click(700, 860); }, 2);
    step("language switched: panels built again", [&] { key(OF_KEY_F11); }, 3);
    step("output size down", [&] { key(OF_KEY_F3); }, 3);
    step("output size back up", [&] { key(OF_KEY_F4); }, 3);
    step("recording starts", [&] { key('n'); }, 2);
    step("recording stops", [&] { key('m'); }, 2);
    step("a snapshot", [&] { key('s'); }, 2);
    step("random folder by OSC", [&] { message("/mov/randomDir", 'i', 0); }, 5);
    step("nothing happens for a while", [] {}, 10);
    EXPECT_GT(checked, 120);
}

}  // namespace
