// The eight layers composited on the output, read back from the window and
// compared with the blend formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "app_support.h"

using namespace apptest;

namespace {

// Tint components and, in a, the layer's opacity, each from 0 to 1.
struct Colour { float r, g, b, a; };

enum Factor { ZERO, ONE, SRC_ALPHA, ONE_MINUS_SRC_ALPHA, SRC_COLOR, DST_COLOR, ONE_MINUS_DST_COLOR, DST_ALPHA };

struct Mode { Factor src, dst; };

// The blend of each composite mode, written out from the mode table.
Mode modeOf(int mode, bool camera) {
    // Modes 1 to 6 follow the table; every other value, 0 and out-of-table ones such as 9 or -2
    // alike, falls to alpha blending. Only mode 5 differs on the camera, whose destination factor
    // is one rather than the destination colour.
    switch (mode) {
        case 1: return {SRC_COLOR, ONE};
        case 2: return {SRC_COLOR, DST_COLOR};
        case 3: return {SRC_COLOR, ONE_MINUS_DST_COLOR};
        case 4: return {SRC_COLOR, DST_ALPHA};
        case 5: return camera ? Mode{ONE_MINUS_DST_COLOR, ONE} : Mode{ONE_MINUS_DST_COLOR, DST_COLOR};
        case 6: return {SRC_ALPHA, ONE};
        default: return {SRC_ALPHA, ONE_MINUS_SRC_ALPHA};
    }
}

// s is the tinted source channel, sa the opacity and d the destination channel, all from 0 to 1.
float factor(Factor f, float s, float sa, float d) {
    switch (f) {
        case ZERO: return 0;
        case ONE: return 1;
        case SRC_ALPHA: return sa;
        case ONE_MINUS_SRC_ALPHA: return 1 - sa;
        case SRC_COLOR: return s;
        case DST_COLOR: return d;
        case ONE_MINUS_DST_COLOR: return 1 - d;
        case DST_ALPHA: return 1;   // the frame has no alpha: destination alpha reads 1
    }
    return 0;
}

// A source picture tinted by colour (alpha = opacity) blended over dst.
Rgb blend(Mode m, Rgb src, Colour c, Rgb dst) {
    // Example in mode 0: a source channel of 200 with tint 1 and opacity 0.5 over black gives s =
    // 0.784 and v = 0.784 x 0.5 = 0.392, stored as 100; the clamp holds additive results at 255.
    const float tint[3] = {c.r, c.g, c.b};
    Rgb out;
    for (int i = 0; i < 3; i++) {
        float s = src[i] / 255.0f * tint[i];
        float d = dst[i] / 255.0f;
        float v = s * factor(m.src, s, c.a, d) + d * factor(m.dst, s, c.a, d);
        out[i] = int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    }
    return out;
}

Rgb scaled(Rgb c, float f) {
    return {int(std::lround(c[0] * f)), int(std::lround(c[1] * f)), int(std::lround(c[2] * f))};
}

Rgb inverse(Rgb c) { return {255 - c[0], 255 - c[1], 255 - c[2]}; }

::testing::AssertionResult near(Rgb got, Rgb want, int tolerance = 3) {
    // Fails when any single channel differs by more than tolerance, and prints both colours.
    for (int i = 0; i < 3; i++)
        if (std::abs(got[i] - want[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ") want (" << want[0] << ", "
                   << want[1] << ", " << want[2] << ")";
    return ::testing::AssertionSuccess();
}

const char* kClips[] = {"base", "warm", "grey", "white", "red", "green", "blue", "dark"};

// One folder of flat clips; every layer shows one of them on page 0.
class Composite : public ::testing::Test {
protected:
    // The clips and image are written and both clocks fixed before the Mixer starts the app; base
    // on layer 1 is what every later layer blends over.
    void SetUp() override {
        data.folder("flat", std::vector<std::string>(std::begin(kClips), std::end(kClips)));
        data.image("flat.png", "color=c=0x50a0e0:s=96x72");
        // Playback and the timers' clock stand still.
        ofVideoSetClock([] { return 0.2; });
        ofSetClockSource([] { return uint32_t(1000); });
        mixer = std::make_unique<Mixer>(data);
        a = &mixer->app();
        show(1, "base");
    }
    void TearDown() override {
        // The mixer goes first, so the app has stopped before LUNARDE_CAMERA returns to its
        // earlier value.
        mixer.reset();
        cameraSetting.reset();
    }
    void show(int layer, const std::string& clip) {
        // Layers count from 1, the app's arrays from 0; a failed ASSERT here ends only this
        // helper, so the caller goes on.
        int i = indexOf(a->clipList, clip);
        ASSERT_GE(i, 0) << clip;
        a->LNloadClipIntoSlot(layer - 1, i);
        a->currentPage[layer - 1] = 0;
        a->visibility[layer - 1] = 1;
    }
    void openCamera(const std::string& source) {
        // emplace replaces a setting from an earlier call; the check below needs a camera with a
        // nonzero width.
        cameraSetting.emplace("LUNARDE_CAMERA", source);
        a->LNinitWebcam();
        ASSERT_GT(a->camera.getWidth(), 0) << "no camera from " << source;
    }
    // Frames with the camera taken as the update takes it.
    void frames(int n) {
        for (int i = 0; i < n; i++) {
            // Only a ready, visible camera is grabbed, and it is inverted here when its layer
            // asks, before the step draws it.
            if (a->cameraReady && a->visibility[LAYER_CAMERA - 1] == 1) {
                a->camera.grabFrame();
                if (a->invert[LAYER_CAMERA - 1] == 1) a->LNinvertCameraFrame();
            }
            mixer->frames(1);
        }
    }
    // The splash covers the interface's left part in the first 84 frames.
    void pastSplash() {
        while (ofGetFrameNum() <= 84) mixer->frames(1);
    }
    // out() adds faceWidth, so this is the middle of the output area, not of the window.
    Rgb centre() { return mixer->out(a->outWidth / 2, a->outHeight / 2); }
    Rgb cameraColour() {
        unsigned char* p = a->camera.getPixels();
        // {-1, -1, -1} while the camera has no pixels, which the camera tests assert against.
        return p ? Rgb{p[0], p[1], p[2]} : Rgb{-1, -1, -1};
    }
    Rgb stillColour() {
        unsigned char* p = a->stillImages[0].getPixels();
        return {p[0], p[1], p[2]};
    }

    DataDir data;
    std::unique_ptr<Mixer> mixer;
    // Set only by the camera tests; TearDown clears it after the mixer is gone.
    std::optional<testsupport::ScopedEnv> cameraSetting;
    testApp* a = nullptr;
};

}  // namespace

TEST_F(Composite, BottomLayerOpacityAndTint) {
    Rgb base = clipColour("base");
    struct Row { float op, r, g, b; };
    // Opacity 0.999 sits next to 1 and 0 at the other end, where the result is black; a tint of 0
    // removes its channel.
    const Row rows[] = {{1, 1, 1, 1}, {0.999f, 1, 1, 1}, {0.5f, 1, 1, 1}, {0, 1, 1, 1},
                        {1, 0.5f, 1, 0.25f}, {0.5f, 0, 1, 0.5f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "opacity " << r.op << " tint " << r.r << "," << r.g << "," << r.b);
        a->opacity[0] = r.op;
        a->colorR[0] = r.r;
        a->colorG[0] = r.g;
        a->colorB[0] = r.b;
        // Two frames, so the new values are drawn before the centre is read.
        frames(2);
        // Over the cleared (black) window.
        EXPECT_TRUE(near(centre(), blend(modeOf(0, false), base, {r.r, r.g, r.b, r.op}, {0, 0, 0}), 2));
    }
}

TEST_F(Composite, EveryModeOnVideoLayersTwoToFour) {
    Rgb base = clipColour("base"), warm = clipColour("warm");
    Colour c{1, 0.8f, 0.5f, 0.6f};
    // Each of layers 2 to 4 in turn blends warm over base and is hidden afterwards, so the next
    // one again has only base below it.
    for (int L = 2; L <= 4; L++) {
        show(L, "warm");
        a->colorR[L - 1] = c.r;
        a->colorG[L - 1] = c.g;
        a->colorB[L - 1] = c.b;
        a->opacity[L - 1] = c.a;
        for (int mode = 0; mode <= 6; mode++) {
            SCOPED_TRACE(testing::Message() << "layer " << L << " mode " << mode);
            a->composite[L - 1] = mode;
            frames(2);
            EXPECT_TRUE(near(centre(), blend(modeOf(mode, false), warm, c, base)));
        }
        // A mode the table lacks draws as the default, not with stale blending.
        a->composite[L - 1] = 6;
        frames(1);
        a->composite[L - 1] = 9;
        frames(2);
        EXPECT_TRUE(near(centre(), blend(modeOf(0, false), warm, c, base))) << "layer " << L << " mode 9";
        a->visibility[L - 1] = -1;
    }
}

TEST_F(Composite, EveryModeOnTheStillImageAndItsThumbnail) {
    Rgb base = clipColour("base");
    ASSERT_EQ(a->imageCount, 1);
    Rgb still = stillColour();
    Colour c{0.9f, 1, 0.7f, 0.5f};
    a->colorR[6] = c.r;
    a->colorG[6] = c.g;
    a->colorB[6] = c.b;
    a->opacity[6] = c.a;
    // The thumbnail is drawn, in the layer's colour, while the layer is hidden.
    a->visibility[6] = -1;
    // Opacity 1 here, so the thumbnail's expected colour is the tinted still at full coverage over
    // black.
    a->opacity[6] = 1;
    pastSplash();
    frames(2);
    EXPECT_TRUE(near(mixer->pixel(STILL_THUMB_X + 32, STILL_THUMB_Y + 24), blend(modeOf(0, false), still, {c.r, c.g, c.b, 1}, {0, 0, 0})));
    EXPECT_TRUE(near(centre(), base)) << "a hidden still image stays off the output";
    a->opacity[6] = c.a;
    a->visibility[6] = 1;
    for (int mode = 0; mode <= 6; mode++) {
        SCOPED_TRACE(mode);
        a->composite[6] = mode;
        frames(2);
        EXPECT_TRUE(near(centre(), blend(modeOf(mode, false), still, c, base)));
    }
    // A negative mode falls back to alpha blending as 9 does on video layers.
    a->composite[6] = -2;
    frames(2);
    EXPECT_TRUE(near(centre(), blend(modeOf(0, false), still, c, base)));
}

TEST_F(Composite, InversionOfVideoAndStillImages) {
    Rgb base = clipColour("base"), warm = clipColour("warm");
    a->invert[0] = 1;
    pastSplash();
    frames(2);
    EXPECT_TRUE(near(centre(), inverse(base)));
    // The preview shows the same inverted picture.
    EXPECT_TRUE(near(mixer->pixel(PREVIEW_X + 80, PREVIEW_Y + 60), inverse(base)));
    // Layer 1's inversion off; layer 3, opaque, covers it, so the centre is inverted warm alone.
    a->invert[0] = -1;
    show(3, "warm");
    a->invert[2] = 1;
    frames(2);
    EXPECT_TRUE(near(centre(), inverse(warm)));
    // Two inverted layers in one frame share the buffer, each in turn.
    a->opacity[2] = 0.5f;
    a->invert[0] = 1;
    frames(2);
    EXPECT_TRUE(near(centre(), blend(modeOf(0, false), inverse(warm), {1, 1, 1, 0.5f}, inverse(base))));
    // The shared buffer has grown to at least a 64 x 48 RGB frame.
    EXPECT_GE(a->invertPixels.size(), size_t(64 * 48 * 3));
}

TEST_F(Composite, GreyAndAlphaStillImagesInvertWithinTheirBuffers) {
    // Rebuilt with two more images: grey, and orange with half coverage.
    mixer.reset();
    data.image("grey.png", "color=c=0x606060:s=80x60", "gray");
    data.image("alpha.png", "color=c=0xff8000@0.5:s=80x60,format=rgba", "rgba");
    mixer = std::make_unique<Mixer>(data);
    a = &mixer->app();
    show(1, "base");
    Rgb base = clipColour("base");
    ASSERT_EQ(a->imageCount, 3);
    a->visibility[6] = 1;
    a->invert[6] = 1;
    for (int i = 0; i < a->imageCount; i++) {
        std::string name = a->imageList.getName(i);
        SCOPED_TRACE(name);
        a->currentImage = i;
        ofImage& img = a->stillImages[i];
        unsigned char* p = img.getPixels();
        ASSERT_NE(p, nullptr);
        // bpp / 8 gives the channels per pixel; for a one-channel image p[0..2] are three
        // neighbouring pixels, equal in a flat image, so they still give its grey.
        int channels = img.bpp / 8;
        frames(2);
        Rgb inv = inverse({p[0], p[1], p[2]});
        float alpha = channels == 4 ? p[3] / 255.0f : 1.0f;
        EXPECT_TRUE(near(centre(), blend(modeOf(0, false), inv, {1, 1, 1, alpha}, base), 4));
        EXPECT_GE(a->imageInvertPixels.size(), size_t(img.getWidth()) * img.getHeight() * channels);
    }
}

TEST_F(Composite, EveryModeOnTheCamera) {
    openCamera("lavfi:color=c=0x70b030:s=320x240:r=25");
    Rgb base = clipColour("base");
    a->visibility[4] = 1;
    Colour c{1, 0.6f, 0.9f, 0.7f};
    a->colorR[4] = c.r;
    a->colorG[4] = c.g;
    a->colorB[4] = c.b;
    a->opacity[4] = c.a;
    frames(2);
    // Read after two frames, so a grab has filled the camera's pixels.
    Rgb cam = cameraColour();
    ASSERT_NE(cam[0], -1);
    for (int mode = 0; mode <= 6; mode++) {
        SCOPED_TRACE(mode);
        a->composite[4] = mode;
        frames(2);
        EXPECT_TRUE(near(centre(), blend(modeOf(mode, true), cam, c, base)));
    }
    a->composite[4] = 0;
    a->invert[4] = 1;
    frames(3);
    EXPECT_TRUE(near(centre(), blend(modeOf(0, true), inverse(cam), c, base)));
}

TEST_F(Composite, CameraMirrorExchangesLeftAndRight) {
    // Left half red, right half blue; after mirroring the two sides swap, uninverted although
    // invert is set.
    openCamera("lavfi:color=c=red:s=320x240:r=25,drawbox=x=160:y=0:w=160:h=240:color=blue:t=fill");
    a->visibility[0] = -1;
    a->visibility[4] = 1;
    frames(3);
    Rgb left = mixer->out(20, 240), right = mixer->out(620, 240);
    EXPECT_GT(left[0], 200);
    EXPECT_GT(right[2], 200);
    a->cameraMirror = true;
    a->invert[4] = 1;   // a mirrored camera is never inverted
    frames(3);
    EXPECT_TRUE(near(mixer->out(20, 240), right, 4));
    EXPECT_TRUE(near(mixer->out(620, 240), left, 4));
}

TEST_F(Composite, LightPaintingAddsUpAndFeedbackStretches) {
    openCamera("lavfi:color=c=0x606060:s=320x240:r=25");
    a->visibility[0] = -1;
    a->visibility[4] = 1;
    frames(2);
    Rgb cam = cameraColour();
    a->lightPaint = true;
    a->composite[4] = 0;   // (source colour, one): the camera adds its square
    a->feedback = true;
    a->stretchX = 2;
    a->stretchY = 1;
    a->stretchSpeed = 1.5f;
    a->feedbackOffsetX = a->feedbackOffsetY = 0;
    // The update copies the output area into the capture each frame.
    std::vector<int> seen;
    // Before each step the output area is loaded into the capture; the green of a pixel near the
    // corner is kept.
    for (int k = 0; k < 4; k++) {
        a->outputCapture.loadScreenData(a->faceWidth, 0, a->outWidth, a->outHeight);
        frames(1);
        seen.push_back(mixer->out(5, 5)[1]);
    }
    for (size_t k = 1; k < seen.size(); k++) EXPECT_GT(seen[k], seen[k - 1]) << k;
    // Mode 0 here adds the camera times itself: a green of 0x60 = 96 gives 0.376 squared x 255,
    // about 36 more per frame.
    float step = cam[1] / 255.0f * cam[1] / 255.0f * 255;
    EXPECT_NEAR(seen[1] - seen[0], step, 4);
    // The offsets grow after each draw.
    EXPECT_FLOAT_EQ(a->feedbackOffsetX, 4 * 3.0f);
    EXPECT_FLOAT_EQ(a->feedbackOffsetY, 4 * 1.5f);
    // The three-entry table: entry 1 multiplies with what lies below.
    a->feedback = false;
    a->composite[4] = 1;
    a->outputCapture.loadScreenData(a->faceWidth, 0, a->outWidth, a->outHeight);
    // below is read before the frame; the expected value per channel is s squared plus d squared,
    // with d from this colour.
    Rgb below = mixer->out(5, 5);
    frames(1);
    EXPECT_TRUE(near(mixer->out(5, 5), blend({SRC_COLOR, DST_COLOR}, cam, {1, 1, 1, 1}, below), 4));
}

TEST_F(Composite, ThreeDObjectIsCentredAndScaled) {
    a->visibility[0] = -1;
    a->visibility[5] = 1;
    a->angle3D = 0;
    a->axis3D = 2;
    a->scale3D = 1;
    frames(2);
    auto px = mixer->rect(a->faceWidth, 0, a->outWidth, a->outHeight);
    long sx = 0, sy = 0, n = 0;
    // minX and maxX start out of range, so the first lit pixel sets both.
    int minX = 1 << 30, maxX = -1;
    for (int y = 0; y < a->outHeight; y++)
        for (int x = 0; x < a->outWidth; x++) {
            const unsigned char* p = &px[(size_t(y) * a->outWidth + x) * 3];
            // A pixel counts as the model's when its three channels sum past 30.
            if (p[0] + p[1] + p[2] > 30) {
                sx += x;
                sy += y;
                n++;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        }
    ASSERT_GT(n, 100) << "the model draws";
    EXPECT_NEAR(double(sx) / n, a->outWidth / 2, 2.0);
    EXPECT_NEAR(double(sy) / n, a->outHeight / 2, 2.0);
    // A unit square at min(640, 480) * 0.3.
    EXPECT_NEAR(maxX - minX + 1, 144, 4);
}

TEST_F(Composite, TextPositionAndFaces) {
    a->visibility[0] = -1;
    a->visibility[7] = 1;
    // Spaces fill the whole buffer, so only the two H's draw.
    std::memset(a->textBuffer, ' ', TEXT_LENGTH);
    std::memcpy(a->textBuffer, "HH", 2);
    a->textX = 100;
    a->textY = 200;
    // Gives the leftmost lit column, the lowest lit row and the count of pixels with red above
    // 128; with a mask it also records which pixels are lit.
    auto box = [&](std::vector<unsigned char>* mask) {
        auto px = mixer->rect(a->faceWidth, 0, a->outWidth, a->outHeight);
        int minX = 1 << 30, maxY = -1, count = 0;
        for (int y = 0; y < a->outHeight; y++)
            for (int x = 0; x < a->outWidth; x++)
                if (px[(size_t(y) * a->outWidth + x) * 3] > 128) {
                    minX = std::min(minX, x);
                    maxY = std::max(maxY, y);
                    count++;
                }
        if (mask) {
            mask->resize(px.size() / 3);
            for (size_t i = 0; i < mask->size(); i++) (*mask)[i] = px[i * 3] > 128;
        }
        return std::array<int, 3>{minX, maxY, count};
    };
    std::vector<std::vector<unsigned char>> masks;
    for (int face = 1; face <= 6; face++) {
        SCOPED_TRACE(face);
        a->textFont = face;
        frames(2);
        std::vector<unsigned char> mask;
        auto b = box(&mask);
        // Every face from 1 to 6 must light more than 50 pixels, and its mask must differ from
        // those of the faces before it.
        ASSERT_GT(b[2], 50);
        // H sits on the baseline and starts just right of the pen.
        EXPECT_NEAR(b[1], a->textY - 1, 2);
        EXPECT_GE(b[0], a->textX - 2);
        EXPECT_LE(b[0], a->textX + 16);
        for (auto& other : masks) EXPECT_NE(mask, other) << "faces differ";
        masks.push_back(mask);
    }
    for (int face : {0, 7, -1}) {
        a->textFont = face;
        frames(2);
        EXPECT_EQ(box(nullptr)[2], 0) << "face " << face << " draws nothing";
    }
}

TEST_F(Composite, PreviewFullPreviewAndMasterFade) {
    Rgb base = clipColour("base");
    Rgb previewCentre;
    a->showPreview = 1;
    pastSplash();
    frames(2);
    // Middle of the preview, 80 and 60 from its corner; once the preview is off, some channel
    // there must differ from base by more than 10.
    previewCentre = mixer->pixel(PREVIEW_X + 80, PREVIEW_Y + 60);
    EXPECT_TRUE(near(previewCentre, base));
    a->showPreview = 0;
    frames(2);
    EXPECT_FALSE(near(mixer->pixel(PREVIEW_X + 80, PREVIEW_Y + 60), base, 10));

    a->showPreview = 1;
    a->fullPreview = 1;
    frames(3);
    // The output, scaled over the whole interface area.
    EXPECT_TRUE(near(mixer->pixel(a->faceWidth / 2, a->faceHeight / 2), base));
    EXPECT_TRUE(near(mixer->pixel(5, a->faceHeight - 5), base));
    a->fullPreview = 0;

    // The master fade darkens output and preview alike by 1 - fade: at 0.25 a channel of 200
    // becomes 150, and fade 1 gives black.
    for (float fade : {0.0f, 0.25f, 0.5f, 1.0f}) {
        SCOPED_TRACE(fade);
        a->masterFade = fade;
        frames(2);
        EXPECT_TRUE(near(centre(), scaled(base, 1 - fade)));
        EXPECT_TRUE(near(mixer->pixel(PREVIEW_X + 80, PREVIEW_Y + 60), scaled(base, 1 - fade)));
    }
}
