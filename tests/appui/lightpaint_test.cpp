// Light painting draws the output of the frame before under the camera. The
// capture of that output is kept up to date while light painting is on,
// whether the camera is shown or not: shown again from an OSC controller, in
// the middle of an update, the camera paints over the latest output and not
// over one from when it was last shown.
#include <gtest/gtest.h>

#include "appui_support.h"
#include "io_test_util.h"

using namespace apptest;
using namespace appui;

namespace {

class LightPaint : public ::testing::Test {
protected:
    void SetUp() override {
        data.folder("01 flat", {"red", "blue"});
        m.reset(new Mixer(data));
        m->frames(1);
    }
    void TearDown() override { m.reset(); }
    testApp& a() { return m->app(); }

    void osc(const std::string& address, const std::string& types, const std::vector<std::string>& values) {
        const size_t before = a().oscReceiver.getNumWaitingMessages();
        ASSERT_TRUE(iotest::oscsend(m->oscPort(), address, types, values)) << address;
        ASSERT_TRUE(iotest::waitFor([&] { return a().oscReceiver.getNumWaitingMessages() > before; })) << address;
        m->frames(1);   // the update takes it after the capture, then the draw
    }
    void showOnLayerOne(const std::string& clip) {
        a().LNloadClipIntoSlot(0, indexOf(a().clipList, clip));
        m->frames(3);
    }
    Rgb centre() { return m->out(a().outWidth / 2, a().outHeight / 2); }

    DataDir data;
    std::unique_ptr<Mixer> m;
};

}  // namespace

TEST_F(LightPaint, CameraShownAgainPaintsOverTheLatestOutput) {
    testApp& app = a();
    ASSERT_TRUE(iotest::haveOscsend());
    app.LNtimersOff();
    for (int L = 2; L <= LAYER_COUNT; L++) app.visibility[L - 1] = -1;
    app.visibility[0] = 1;
    app.currentPage[0] = 0;
    app.lightPaint = true;
    app.lightPaintDuration = 0;   // no automatic cycle
    app.feedback = false;
    // The camera adds nothing of its own: what its layer shows is the capture.
    app.composite[LAYER_CAMERA - 1] = 0;
    app.colorR[LAYER_CAMERA - 1] = app.colorG[LAYER_CAMERA - 1] = app.colorB[LAYER_CAMERA - 1] = 0;

    showOnLayerOne("red");
    const Rgb red = centre();
    osc("/layer5/visibility", "i", {"1"});
    m->frames(2);
    EXPECT_TRUE(near(centre(), red, 4)) << str(centre());
    osc("/layer5/visibility", "i", {"0"});

    showOnLayerOne("blue");
    const Rgb blue = centre();
    ASSERT_FALSE(near(red, blue, 40)) << str(red) << " " << str(blue);
    osc("/layer5/visibility", "i", {"1"});
    EXPECT_TRUE(near(centre(), blue, 4)) << "shows " << str(centre()) << ", the output before was " << str(blue);
    m->frames(1);
    EXPECT_TRUE(near(centre(), blue, 4)) << str(centre());
}
