// Pictures read back from a real window (needs a display: run under Xvfb).
#include <GL/gl.h>

#include <functional>
#include <vector>

#include "mediaFixtures.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofVideoGrabber.h"
#include "ofx3DModelLoader.h"

namespace {

struct DrawApp : ofBaseApp {
    std::function<void()> onDraw;
    void update() override { ofMovieServiceTask(); }
    void draw() override {
        if (onDraw) onDraw();
    }
};

class Window : public ::testing::Test {
protected:
    DrawApp* app = nullptr;
    void SetUp() override {
        app = new DrawApp();
        ofAppStart(app);
    }
    void TearDown() override { ofAppStop(); }
    std::vector<unsigned char> read(int x, int y, int w, int h) {
        std::vector<unsigned char> rgb(size_t(w) * h * 3);
        ofReadFramePixels(x, y, w, h, rgb.data());
        return rgb;
    }
    std::vector<int> pixel(int x, int y) {
        auto p = read(x, y, 1, 1);
        return {p[0], p[1], p[2]};
    }
};

TEST_F(Window, PlayerDrawsTheShownFrameScaledAndTinted) {
    TempDir dir;
    ClipSpec spec;
    spec.clip = 77;
    ofVideoPlayer player;
    ASSERT_TRUE(player.loadMovie(makeClip(dir / "c.mov", spec)));
    player.setPosition(0.5f);
    ASSERT_TRUE(waitForFrame(player, 25, 77));
    app->onDraw = [&] {
        glDisable(GL_BLEND);
        ofSetColor(255, 255, 255);
        player.draw(0, 0, 320, 240);
        ofSetColor(255, 0, 0);
        player.draw(400, 0, 640, 480);   // twice the size
    };
    ofAppStep(2);
    auto plain = read(0, 0, 320, 240);
    Code c = readCode(plain.data(), 320, 240);
    EXPECT_EQ(c.clip, 77);
    EXPECT_EQ(c.frame, 25);
    auto big = read(400, 0, 640, 480);
    // frame 25 = bits 0, 3, 4: the first bottom block is white, tinted red
    int bx = 400 + 32, by = 480 - 20;
    auto red = pixel(bx, by);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1], 60);
    EXPECT_LT(red[2], 60);
    auto dark = pixel(400 + 64 + 32, by);   // bit 1 is black
    EXPECT_LT(dark[0], 60);
}

// The demo cube's face colours (tools/make-3ds.py), and which face a pixel shows.
const char* faceShown(const std::vector<int>& p) {
    struct Face { const char* name; int r, g, b; };
    static const Face faces[] = {{"+x red", 230, 40, 40},     {"-x cyan", 40, 220, 230}, {"+y green", 40, 200, 60},
                                 {"-y magenta", 220, 50, 220}, {"+z blue", 50, 80, 230}, {"-z yellow", 240, 220, 40},
                                 {"pointer white", 245, 245, 245}, {"background", 0, 0, 0}};
    const Face* best = nullptr;
    int bestDistance = 1 << 30;
    for (const Face& f : faces) {
        int d = (p[0] - f.r) * (p[0] - f.r) + (p[1] - f.g) * (p[1] - f.g) + (p[2] - f.b) * (p[2] - f.b);
        if (d < bestDistance) bestDistance = d, best = &f;
    }
    return bestDistance < 40 * 40 ? best->name : "none";
}

TEST_F(Window, ModelStandsAsModelledUnderTheRotationAboutEachAxis) {
    TempDir dir;
    std::string path = dir / "object.3ds";
    ASSERT_EQ(runCommand(std::string(LUNARDE_PYTHON) + " " + LUNARDE_MAKE_3DS + " '" + path + "'"), 0);
    ofx3DModelLoader model;
    ASSERT_TRUE(model.loadModel(path, 1.0f));
    // The mixer's order: translate to the centre, rotate about one axis, scale.
    float angle = 0, alpha = 1;
    int axis = 0;
    app->onDraw = [&] {
        ofBackground(0, 0, 0, 255);
        ofSetupScreen();
        glTranslatef(512, 384, 0);
        glRotatef(angle, axis == 0, axis == 1, axis == 2);
        glScalef(150, 150, 150);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1, 0, 0, alpha);   // only the alpha reaches the model
        model.draw();
        glDisable(GL_BLEND);
        ofSetupScreen();
    };
    // The screen is y-down with +z towards the viewer. The white pointer stands
    // on the +x face at (x 0.7..1.25, y 0.25, z 0.25); the probe looks at its
    // middle, which lands about (+159, +40) px from the centre when unrotated.
    struct Case {
        int axis;
        float angle;
        const char* centre;
        int probeX, probeY;   // from the centre
        const char* probe;
    } cases[] = {
        {0, 0, "+z blue", 159, 40, "pointer white"},
        {1, 0, "+z blue", -159, 40, "background"},
        {0, 90, "+y green", 0, 0, "+y green"},      // +y turns towards the viewer
        {1, 90, "-x cyan", 0, 0, "-x cyan"},        // the pointer turns away
        {2, 90, "+z blue", -40, 159, "pointer white"},   // +x turns to +y, down the screen
        {2, 90, "+z blue", 159, 40, "background"},
        {0, -90, "-y magenta", 0, 0, "-y magenta"},
        {1, -90, "+x red", 0, -60, "+x red"},
    };
    for (const Case& c : cases) {
        axis = c.axis;
        angle = c.angle;
        ofAppStep(2);
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << " angle " << c.angle);
        auto centre = pixel(512, 384);
        EXPECT_STREQ(faceShown(centre), c.centre) << centre[0] << " " << centre[1] << " " << centre[2];
        auto probe = pixel(512 + c.probeX, 384 + c.probeY);
        EXPECT_STREQ(faceShown(probe), c.probe) << probe[0] << " " << probe[1] << " " << probe[2];
        EXPECT_EQ(pixel(100, 100), (std::vector<int>{0, 0, 0}));
    }
    // The current alpha scales the model's opacity.
    axis = 0;
    angle = 0;
    ofAppStep(2);
    auto front = pixel(512, 384);
    alpha = 0.5f;
    ofAppStep(2);
    auto half = pixel(512, 384);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(half[c], front[c] / 2, 12) << c;
}

TEST_F(Window, GrabberDrawsTheCameraPicture) {
    testsupport::ScopedEnv setting("LUNARDE_CAMERA", "lavfi:color=c=0x00ff00:size=64x48:rate=30");
    ofVideoGrabber camera;
    ASSERT_TRUE(camera.initGrabber(800, 600));
    setting.set(nullptr);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!camera.isFrameNew() && std::chrono::steady_clock::now() < deadline) {
        camera.grabFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(camera.isFrameNew());
    app->onDraw = [&] {
        glDisable(GL_BLEND);
        ofSetColor(255, 255, 255);
        camera.draw(10, 10, 200, 150);
    };
    ofAppStep(2);
    auto p = pixel(110, 85);
    EXPECT_LT(p[0], 40);
    EXPECT_GT(p[1], 200);
    EXPECT_LT(p[2], 40);
}

}  // namespace
