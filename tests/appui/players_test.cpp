// What a performer hears and sees of the video layers, read from the players
// themselves: every clip a layer plays at the layer's volume, whatever loaded
// it and whichever page is current; and a shown layer plays at its speed,
// whatever hid it and whatever showed it again.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "GuiPanel.h"
#include "GuiSlider.h"
#include "appui_support.h"
#include "io_test_util.h"
#include "picture_holds.h"

using namespace apptest;
using namespace appui;

namespace {

enum { PGDN = 361, DEL = 8 };

void click(int x, int y) {
    ofInjectMouseButton(0, true, x, y);
    ofInjectMouseButton(0, false, x, y);
}

void press(int key) {
    if (key >= 256) ofInjectSpecialKey(key - 256);
    else ofInjectKey((unsigned char)key);
}

class Players : public ::testing::Test {
protected:
    void SetUp() override {
        data.folder("01 first", {"red", "blue", "grey", "white"});
        data.folder("02 second", {"c0", "c1", "c2", "c3"});
        addLanguageFiles(data);
        m.reset(new Mixer(data));
        m->frames(1);   // the language panels
    }
    void TearDown() override { m.reset(); }
    testApp& a() { return m->app(); }

    // Presses a slider of the panels at a fraction of its travel.
    void pressSlider(int id, float fraction) {
        for (GuiObject* p : a().gui->panels) {
            auto* panel = dynamic_cast<GuiPanel*>(p);
            if (!panel) continue;
            for (GuiObject* w : panel->widgets) {
                if (w->id != id) continue;
                int x = int(panel->left + w->left + w->controlX + w->controlWidth * fraction);
                int y = int(panel->top + w->top + w->controlY + w->controlHeight / 2);
                click(x, y);
                return;
            }
        }
        ADD_FAILURE() << "no element " << id;
    }
    // A real OSC client; the next frame's update takes the message.
    void osc(const std::string& address, const std::string& types = "", const std::vector<std::string>& values = {}) {
        const size_t before = a().oscReceiver.getNumWaitingMessages();
        ASSERT_TRUE(iotest::oscsend(m->oscPort(), address, types, values)) << address;
        ASSERT_TRUE(iotest::waitFor([&] { return a().oscReceiver.getNumWaitingMessages() > before; })) << address;
        m->frames(1);
    }
    // The blink timer fires once at the next update.
    void blinkOnce(int layer) {
        a().blinkPeriod[layer - 1] = 50;
        a().blinkLast[layer - 1] = ofGetElapsedTimeMillis() - 1000;
        m->frames(1);
        a().blinkPeriod[layer - 1] = 0;
    }

    DataDir data;
    std::unique_ptr<Mixer> m;
};

}  // namespace

// After each way of loading a clip, changing the page or setting the volume,
// the clip of every layer's current page is at the layer's volume, in the
// player's unit (256 full).
TEST_F(Players, EveryClipPlaysAtItsLayersVolume) {
    testApp& app = a();
    ASSERT_TRUE(iotest::haveOscsend());
    // Right after start every clip of every page is at full volume.
    for (int s = 0; s < PAGE_SLOT_COUNT; s++) {
        ASSERT_NE(app.LNslotPlayer(s), nullptr);
        EXPECT_EQ(app.LNslotPlayer(s)->getVolume(), 256) << "slot " << s << " after start";
    }
    for (int L = 1; L <= 4; L++) EXPECT_EQ(app.volume[L - 1], 256.0f) << L;

    struct Step {
        const char* what;
        std::function<void()> act;
        int layer;        // the layer the step acts on
        int wantVolume;   // that layer's volume afterwards
        bool changesPage = false;
    };
    const int quarter = int(256 * 0.25f);
    const std::vector<Step> steps = {
        {"the volume element at a quarter", [&] { pressSlider(41, 0.25f); }, 2, quarter},
        {"a click on the grid", [&] { app.selectedLayer = 2; click(10 + 70 + 20, 200 + 20); }, 2, quarter},
        {"page down", [&] { app.selectedLayer = 2; press(PGDN); }, 2, quarter, true},
        {"an OSC grid cell", [&] { app.selectedLayer = 2; osc("/mov/movs/3/1"); }, 2, quarter},
        {"h", [&] { app.selectedLayer = 2; press('h'); }, 2, quarter},
        {"g", [&] { app.selectedLayer = 2; press('g'); }, 2, quarter},
        {"R", [&] { app.selectedLayer = 2; press('R'); }, 2, quarter},
        {"a page thumbnail", [&] { click(630, 192 + 30); }, 2, quarter, true},
        {"the volume element on that page", [&] { pressSlider(41, 0.75f); }, 2, int(256 * 0.75f)},
        {"the page-step timer",
         [&] {
             app.stepPeriod[1] = 2;
             app.stepLast[1] = ofGetElapsedTimeMillis() - 1000;
             m->frames(1);
             app.stepPeriod[1] = 0;
         },
         2, int(256 * 0.75f), true},
        {"page auto-advance",
         [&] {
             app.autoAdvance[1] = 1;
             app.LNcurrentPlayer(2)->setPosition(0.99f);
             m->frames(1);
             app.autoAdvance[1] = -1;
         },
         2, int(256 * 0.75f), true},
        {"layer 4's element, then its grid click",
         [&] {
             pressSlider(43, 0.5f);
             app.selectedLayer = 4;
             click(10 + 140 + 20, 200 + 20);
         },
         4, 128},
    };
    int pageBefore = app.currentPage[1];
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        st.act();
        EXPECT_NEAR(app.volume[st.layer - 1], float(st.wantVolume), 2.0f);
        for (int L = 1; L <= 4; L++) {
            ofVideoPlayer* heard = app.LNcurrentPlayer(L);
            ASSERT_NE(heard, nullptr);
            ASSERT_TRUE(heard->isLoaded()) << "layer " << L;
            EXPECT_EQ(heard->getVolume(), int(app.volume[L - 1])) << "layer " << L << " page " << app.currentPage[L - 1];
        }
        if (st.changesPage) {
            EXPECT_NE(app.currentPage[1], pageBefore) << "the step changes the page";
        }
        pageBefore = app.currentPage[1];
    }
}

// Every pair of a path that hides a video layer and one that shows it again:
// afterwards the clip plays at the layer's speed, its own position advancing
// over real time; while hidden it stands still.
TEST_F(Players, AShownLayerPlaysWhateverHidAndShowedIt) {
    testApp& app = a();
    ASSERT_TRUE(iotest::haveOscsend());
    struct Path {
        const char* name;
        std::function<void(bool show)> toggle;
    };
    const int L = 2;
    const std::vector<Path> paths = {
        {"its button", [&](bool) { click(380, 192 + 13); }},
        {"Delete", [&](bool) { app.selectedLayer = L; press(DEL); }},
        {"OSC", [&](bool show) { osc("/layer2/visibility", "i", {show ? "1" : "0"}); }},
        {"the blink timer", [&](bool) { blinkOnce(L); }},
    };
    // Playing time over which the position is read: the clip is 2 s long.
    auto advanceOver = [&](int ms) {
        ofVideoPlayer* p = app.LNcurrentPlayer(L);
        m->frames(1);
        const float p0 = p->getPosition();
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            m->frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        float d = p->getPosition() - p0;
        if (d < 0) d += 1;   // a loop around the end
        return d;
    };
    app.speed[L - 1] = 1.5f;
    for (const Path& hide : paths) {
        for (const Path& show : paths) {
            SCOPED_TRACE(std::string("hidden by ") + hide.name + ", shown by " + show.name);
            // Shown and playing to begin with.
            app.visibility[L - 1] = 1;
            app.LNcurrentPlayer(L)->setSpeed(1.5f);
            app.LNcurrentPlayer(L)->setPaused(false);
            m->frames(1);
            hide.toggle(false);
            ASSERT_EQ(app.visibility[L - 1], -1);
            EXPECT_NEAR(advanceOver(150), 0.0, 0.01) << "a hidden clip stands still";
            EXPECT_TRUE(holds::pictureHolds(*app.LNcurrentPlayer(L), std::chrono::milliseconds(150),
                                            [&] { m->frames(1); }))
                << "a hidden clip stands still";
            show.toggle(true);
            ASSERT_EQ(app.visibility[L - 1], 1);
            ofVideoPlayer* p = app.LNcurrentPlayer(L);
            EXPECT_FLOAT_EQ(p->getSpeed(), 1.5f);
            // 300 ms at speed 1.5 is 0.45 s of a 2 s clip.
            const float d = advanceOver(300);
            EXPECT_GT(d, 0.1f) << "the shown clip does not play";
            EXPECT_LT(d, 0.9f);
        }
    }
}
