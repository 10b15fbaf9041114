// The first second of a show: what a controller, a key or the pointer sets
// while the panels are built at the first frame and again after frame 60 is
// kept, on the panels and on the output; and the mixer opens on the demo
// data's first folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "GuiPanel.h"
#include "GuiSlider.h"
#include "appui_support.h"
#include "io_test_util.h"

using namespace apptest;
using namespace appui;

namespace {

float sliderValue(testApp& a, int id) {
    for (GuiObject* p : a.gui->panels)
        if (auto* panel = dynamic_cast<GuiPanel*>(p))
            for (GuiObject* w : panel->widgets)
                if (w->id == id && w->type == kGui_Type_Slider) return static_cast<GuiSlider*>(w)->value;
    return -1;
}

// The real OSC client, and the receiver holding the message before the next update.
void osc(Mixer& m, const std::string& address, const std::string& types, const std::vector<std::string>& values) {
    const size_t before = m->oscReceiver.getNumWaitingMessages();
    ASSERT_TRUE(iotest::oscsend(m.oscPort(), address, types, values)) << address;
    ASSERT_TRUE(iotest::waitFor([&] { return m->oscReceiver.getNumWaitingMessages() > before; })) << address;
}

void pressSlider(testApp& a, int id, float fraction) {
    for (GuiObject* p : a.gui->panels)
        if (auto* panel = dynamic_cast<GuiPanel*>(p))
            for (GuiObject* w : panel->widgets)
                if (w->id == id) {
                    int x = int(panel->left + w->left + w->controlX + w->controlWidth * fraction);
                    int y = int(panel->top + w->top + w->controlY + w->controlHeight / 2);
                    ofInjectMouseButton(0, true, x, y);
                    ofInjectMouseButton(0, false, x, y);
                    return;
                }
    ADD_FAILURE() << "no element " << id;
}

}  // namespace

TEST(StartUp, WhatInputsSetBeforeTheRebuildsIsKept) {
    ASSERT_TRUE(iotest::haveOscsend());
    DataDir data;
    data.folder("01 first", {"red", "blue"});
    data.folder("02 second", {"red"});
    addLanguageFiles(data);
    Mixer m(data);
    testApp& a = m.app();
    // Right after the listening line, before the first frame's rebuild.
    osc(m, "/layer1/opacity", "f", {"0.25"});
    osc(m, "/layer1/blink", "f", {"0.0041666667"});   // 2 per minute: too slow to fire here
    m.frames(1);
    ASSERT_EQ(ofGetFrameNum(), 1);
    // Between the two rebuilds: OSC, a key and the pointer.
    m.frames(29);
    osc(m, "/xtra/fade", "f", {"0.5"});
    osc(m, "/layer2/speed", "f", {"0.5"});
    a.selectedLayer = 3;
    ofInjectSpecialKey(102);   // right: layer 3 speeds up to 1.05
    pressSlider(a, 19, 0.5f);  // opacity of layer 4
    m.frames(36);              // past frame 61 and the splash
    ASSERT_GE(ofGetFrameNum(), 62);

    EXPECT_FLOAT_EQ(a.opacity[0], 0.25f);
    EXPECT_NEAR(double(a.blinkPeriod[0]), 30000, 2);
    EXPECT_FLOAT_EQ(a.masterFade, 0.5f);
    EXPECT_FLOAT_EQ(a.speed[1], 2.5f);
    EXPECT_FLOAT_EQ(a.LNcurrentPlayer(2)->getSpeed(), 2.5f);
    EXPECT_NEAR(a.speed[2], 1.05f, 1e-6);
    EXPECT_NEAR(a.opacity[3], 0.5f, 0.02f);
    // The panels show the kept values.
    EXPECT_FLOAT_EQ(sliderValue(a, 16), 0.25f);
    EXPECT_FLOAT_EQ(sliderValue(a, 56), 2.0f);
    EXPECT_FLOAT_EQ(sliderValue(a, 93), 50.0f);
    EXPECT_FLOAT_EQ(sliderValue(a, 9), 2.5f);
    EXPECT_NEAR(sliderValue(a, 10), 1.05f, 1e-4);
    // What the rebuilds set of the others is the file's.
    EXPECT_FLOAT_EQ(a.opacity[1], 1.0f);
    EXPECT_EQ(a.textX, 12);
    // On the output: red at a quarter over black, then darkened by half.
    Rgb want{int(255 * 0.25f * 0.5f + 0.5f), 0, 0};
    EXPECT_TRUE(near(m.out(320, 240), want, 4)) << str(m.out(320, 240)) << " wanted " << str(want);

    // The language switch still starts from the file's values.
    ofInjectSpecialKey(11);   // F11
    m.frames(2);
    EXPECT_FLOAT_EQ(a.opacity[0], 1.0f);
    EXPECT_EQ(a.blinkPeriod[0], 0u);
    EXPECT_FLOAT_EQ(a.masterFade, 0.0f);
    EXPECT_TRUE(near(m.out(320, 240), clipColour("red"), 4)) << str(m.out(320, 240));
}

// A rebuild does not move the clips: their playheads stay where they were.
TEST(StartUp, RebuildsLeaveThePlayheadsAlone) {
    DataDir data;
    data.folder("01 first", {"c0"});
    data.folder("02 second", {"c1"});
    addLanguageFiles(data);
    Mixer m(data);
    testApp& a = m.app();
    m.frames(55);
    a.LNcurrentPlayer(1)->setPosition(0.3f);
    const float before = a.LNcurrentPlayer(1)->getPosition();
    m.frames(8);   // frame 61 rebuilds
    ASSERT_GE(ofGetFrameNum(), 62);
    EXPECT_GE(a.LNcurrentPlayer(1)->getPosition(), before) << "sent back to the start";
}

// The demo data: the grid opens on the first folder in name order, and the
// layers start on clips of the second.
TEST(StartUp, DemoDataOpensOnTheFirstFolder) {
    const std::string root = std::string(LUNARDE_REPO_DATA) + "/";
    struct stat st;
    ASSERT_EQ(stat((root + "_videos/01_short").c_str(), &st), 0) << "the demo data is made by scripts/make-data";
    Mixer m(root);
    testApp& a = m.app();
    ASSERT_GE(a.folderCount, 3);
    EXPECT_EQ(a.folderList.getName(0), "01_short");
    EXPECT_EQ(a.folderList.getName(1), "02_long");
    EXPECT_EQ(a.LNfolderLabel(a.openFolder), "01_short");
    ASSERT_EQ(a.clipCount, 50);
    for (int s = 0; s < PAGE_SLOT_COUNT; s++) EXPECT_EQ(a.LNslotPlayer(s)->getWidth(), 640) << "slot " << s;

    m.frames(85);   // the first frame past the splash
    // Each demo clip carries its number in its top band, one bit per eighth
    // of the width; a cell is 64 pixels wide and the band 4 pixels high.
    for (int n = 0; n < THUMBS_PER_PAGE; n++) {
        const int x = 10 + 70 * (n % 5), y = 200 + 54 * (n / 5);
        int code = 0;
        for (int b = 0; b < 8; b++) {
            Rgb c = m.pixel(x + 8 * b + 4, y + 1);
            if (c[0] + c[1] + c[2] > 3 * 128) code |= 1 << b;
        }
        EXPECT_EQ(code, n) << "cell " << n << " shows clip" << (code + 1);
    }
}
