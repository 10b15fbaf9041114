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

TEST_F(Window, ModelDrawsItsMaterialColoursWithTheFacingSideInFront) {
    TempDir dir;
    std::string path = dir / "object.3ds";
    ASSERT_EQ(runCommand(std::string(LUNARDE_PYTHON) + " " + LUNARDE_MAKE_3DS + " '" + path + "'"), 0);
    ofx3DModelLoader model;
    ASSERT_TRUE(model.loadModel(path, 1.0f));
    float alpha = 1.0f;
    app->onDraw = [&] {
        ofBackground(0, 0, 0, 255);
        ofSetupScreen();
        glTranslatef(512, 384, 0);
        glScalef(150, 150, 150);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1, 0, 0, alpha);   // only the alpha reaches the model
        model.draw();
        glDisable(GL_BLEND);
        ofSetupScreen();
    };
    ofAppStep(2);
    // The loader turns the file's z-up axes to y-up, so the file's -y side
    // (magenta) faces the viewer; its opposite (+y, green) must stay hidden.
    auto front = pixel(512, 384);
    EXPECT_GT(front[0], 180) << front[0] << " " << front[1] << " " << front[2];
    EXPECT_LT(front[1], 90);
    EXPECT_GT(front[2], 180);
    EXPECT_EQ(pixel(100, 100), (std::vector<int>{0, 0, 0}));
    alpha = 0.5f;
    ofAppStep(2);
    auto half = pixel(512, 384);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(half[c], front[c] / 2, 12) << c;
    // rotated a quarter turn about y, the cube shows its +x (red) or -x (cyan) side
    alpha = 1.0f;
    app->onDraw = [&] {
        ofSetupScreen();
        glTranslatef(512, 384, 0);
        glRotatef(90, 0, 1, 0);
        glScalef(150, 150, 150);
        glColor4f(1, 1, 1, 1);
        model.draw();
        ofSetupScreen();
    };
    ofAppStep(2);
    auto side = pixel(512, 384 + 60);
    bool redOrCyan = (side[0] > 180 && side[1] < 90) || (side[0] < 90 && side[1] > 180 && side[2] > 180);
    EXPECT_TRUE(redOrCyan) << side[0] << " " << side[1] << " " << side[2];
}


TEST_F(Window, GrabberDrawsTheCameraPicture) {
    setenv("LUNARDE_CAMERA", "lavfi:color=c=0x00ff00:size=64x48:rate=30", 1);
    ofVideoGrabber camera;
    ASSERT_TRUE(camera.initGrabber(800, 600));
    unsetenv("LUNARDE_CAMERA");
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
