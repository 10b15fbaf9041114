// Textures drawn 1:1 on whole pixels sample the nearest texel; everything
// else samples linearly. Either way the pixels must be those of linear
// sampling everywhere: each draw is made on both paths and read back.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ofMain.h"
#include "test_support.h"

namespace {

using testsupport::DrawApp;

// Same seed gives the same bytes on every run, since std::mt19937 is fully specified; only the low
// byte of each draw is kept.
std::vector<unsigned char> noise(int w, int h, int channels, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<unsigned char> p(size_t(w) * h * channels);
    for (auto& v : p) v = static_cast<unsigned char>(gen() & 0xFF);
    return p;
}

using testsupport::framePixels;

// Counts differing bytes over the length both vectors share, so zero means every compared byte
// matched.
int differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

class TextureFilter : public ::testing::Test {
protected:
    // Every test shares the program's one window; without a display the whole fixture is skipped
    // before any GL call.
    void SetUp() override {
        if (!testsupport::hasDisplay()) GTEST_SKIP() << "needs an X display";
        app_ = testsupport::startDrawApp(400, 300);
        ofBackground(20, 40, 60);
    }
    void TearDown() override {
        // Put back to true so the next test starts with nearest sampling allowed again.
        ofTexture::setNearestForExactDraws(true);
        if (app_) ofAppStop();
    }
    // The frame drawn with `draw`, read back; `filter` gets the texture's filter after the draw.
    std::vector<unsigned char> frame(const std::function<void()>& draw, bool nearestAllowed) {
        // Set before the step so the draw of this very frame sees the chosen setting.
        ofTexture::setNearestForExactDraws(nearestAllowed);
        app_->onDraw = draw;
        ofAppStep(1);
        return framePixels();
    }
    DrawApp* app_ = nullptr;
};

struct Case {
    const char* name;
    int w, h, channels;
    // Decides whether the first run must leave the texture on GL_NEAREST or GL_LINEAR.
    bool exact;   // lands 1:1 on whole pixels
    std::function<void(ofTexture&)> draw;
};

TEST_F(TextureFilter, ExactDrawsAreNearestAndEveryDrawKeepsItsPixels) {
    // In the mirrored case, ofScale(-1) maps x from -300 to -236 onto 300 to 236: whole pixels at
    // 1:1, so it still counts as exact.
    const std::vector<Case> cases = {
        {"own size at whole pixels", 64, 48, 3, true, [](ofTexture& t) { t.draw(10, 20, 64, 48); }},
        {"the two-argument draw", 37, 23, 4, true, [](ofTexture& t) { t.draw(101, 7); }},
        {"inside a whole translation", 50, 30, 3, true,
         [](ofTexture& t) {
             ofPushMatrix();
             ofTranslate(25, 40);
             t.draw(3, 4, 50, 30);
             ofPopMatrix();
         }},
        {"mirrored, as the camera", 64, 48, 3, true,
         [](ofTexture& t) {
             ofPushMatrix();
             ofScale(-1, 1, 1);
             t.draw(-300, 100, 64, 48);
             ofPopMatrix();
         }},
        {"half a pixel off", 64, 48, 3, false, [](ofTexture& t) { t.draw(10.5f, 20, 64, 48); }},
        {"a quarter pixel off by translation", 64, 48, 4, false,
         [](ofTexture& t) {
             ofPushMatrix();
             ofTranslate(0.25f, 0);
             t.draw(30, 30, 64, 48);
             ofPopMatrix();
         }},
        {"scaled up", 32, 24, 3, false, [](ofTexture& t) { t.draw(10, 20, 64, 48); }},
        {"scaled down", 160, 120, 3, false, [](ofTexture& t) { t.draw(10, 20, 64, 48); }},
        {"one pixel wider than the texture", 64, 48, 3, false, [](ofTexture& t) { t.draw(10, 20, 65, 48); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ofTexture texture;
        // The seed follows the size: 64x48 gives 64*7+48 = 496, so cases of one size share their
        // noise.
        std::vector<unsigned char> pixels = noise(c.w, c.h, c.channels, unsigned(c.w * 7 + c.h));
        texture.loadData(pixels.data(), c.w, c.h, c.channels == 4 ? GL_RGBA : GL_RGB);
        // Written by the draw while the texture is bound inside ofAppStep, and read only after
        // frame() returns.
        GLint filter = 0;
        auto draw = [&] {
            ofEnableAlphaBlending();
            // A tinted, partly transparent colour blended over the background makes any sampling
            // difference show in the read-back bytes.
            glColor4f(1, 0.9f, 0.8f, 0.75f);
            c.draw(texture);
            ofDisableAlphaBlending();
            glBindTexture(GL_TEXTURE_2D, texture.getTextureId());
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
            glBindTexture(GL_TEXTURE_2D, 0);
        };
        // Same draw twice, first with nearest allowed and then forced linear; the frames must
        // match byte for byte.
        std::vector<unsigned char> chosen = frame(draw, true);
        EXPECT_EQ(filter, c.exact ? GL_NEAREST : GL_LINEAR);
        std::vector<unsigned char> linear = frame(draw, false);
        EXPECT_EQ(filter, GL_LINEAR);
        EXPECT_EQ(differing(chosen, linear), 0);
    }
}

TEST_F(TextureFilter, AFrameCopyDrawnBackOneToOneIsUnchanged) {
    // A copy of the frame holds its rows bottom-up; drawn back at its own
    // size it must give the very pixels it was copied from.
    std::vector<unsigned char> pixels = noise(80, 60, 3, 99);
    ofTexture source, copy;
    source.loadData(pixels.data(), 80, 60, GL_RGB);
    auto draw = [&] {
        ofSetColor(255, 255, 255);
        source.draw(5, 5, 80, 60);
        // Reads back the 80x60 block just drawn at (5,5), so copy holds the source as it landed in
        // the frame.
        copy.loadScreenData(5, 5, 80, 60);
        copy.draw(200, 150);
    };
    std::vector<unsigned char> chosen = frame(draw, true);
    std::vector<unsigned char> linear = frame(draw, false);
    EXPECT_EQ(differing(chosen, linear), 0);
    int w = ofGetWidth();
    int off = 0;
    // Rows are top-down: pixel (5, 5+y) starts at byte 15 of row 5+y, and pixel (200, 150+y) at
    // byte 600 of row 150+y.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80 * 3; ++x)
            off += chosen[size_t((5 + y) * w) * 3 + 15 + x] != chosen[size_t((150 + y) * w) * 3 + 600 + x];
    EXPECT_EQ(off, 0);
}

}  // namespace
