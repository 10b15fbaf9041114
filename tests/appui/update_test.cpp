// The per-frame update: tempo timers on an injected clock, page steps and
// auto-advance, blinking the camera layer, light painting, and the reset at
// frame 60.
#include <gtest/gtest.h>

#include <cmath>

#include "GuiPanel.h"
#include "GuiSlider.h"
#include "appui_support.h"
#include "picture_holds.h"

using namespace apptest;
using namespace appui;

namespace {

// Two folders of four clips each, plus the language files; each test builds its Mixer on this
// data.
struct Fixture {
    Fixture() {
        data.folder("first", {"red", "green", "blue", "white"});
        data.folder("second", {"c0", "c1", "c2", "c3"});
        addLanguageFiles(data);
    }
    DataDir data;
};

// Each timer kind as the tests see it: arm it, then read its last firing.
struct Timer {
    // Names the timer in failure messages.
    const char* name;
    // Writes the period and the last firing time straight into the app's fields, so a test can
    // place a timer anywhere on the clock without waiting.
    std::function<void(testApp&, uint32_t period, uint32_t last)> arm;
    // Reads back the last firing time; a timer that fired holds the clock's now there.
    std::function<uint32_t(testApp&)> last;
    // Picks which expected column of a threshold row applies to this timer.
    char kind;   // 'b' blink, 'a' fires at the period, 's' fires after it
};

// Eight timers of three kinds: step, playhead and invert fire only after the period has passed;
// colour, scale and rotation fire once it is reached; the two blink timers follow the blink
// column.
std::vector<Timer> timers() {
    return {
        {"step 1", [](testApp& a, uint32_t p, uint32_t l) { a.stepPeriod[0] = p; a.stepLast[0] = l; },
         [](testApp& a) { return a.stepLast[0]; }, 's'},
        {"playhead 1", [](testApp& a, uint32_t p, uint32_t l) { a.playheadPeriod[0] = p; a.playheadLast[0] = l; },
         [](testApp& a) { return a.playheadLast[0]; }, 's'},
        {"invert 4", [](testApp& a, uint32_t p, uint32_t l) { a.invertPeriod[3] = p; a.invertLast[3] = l; },
         [](testApp& a) { return a.invertLast[3]; }, 's'},
        {"blink 3", [](testApp& a, uint32_t p, uint32_t l) { a.blinkPeriod[2] = p; a.blinkLast[2] = l; },
         [](testApp& a) { return a.blinkLast[2]; }, 'b'},
        {"blink 8", [](testApp& a, uint32_t p, uint32_t l) { a.blinkPeriod[7] = p; a.blinkLast[7] = l; },
         [](testApp& a) { return a.blinkLast[7]; }, 'b'},
        {"colour 2", [](testApp& a, uint32_t p, uint32_t l) { a.colorPeriod[1] = p; a.colorLast[1] = l; },
         [](testApp& a) { return a.colorLast[1]; }, 'a'},
        {"scale 3D", [](testApp& a, uint32_t p, uint32_t l) { a.scalePeriod3D = p; a.scaleLast3D = l; },
         [](testApp& a) { return a.scaleLast3D; }, 'a'},
        {"rotation 3D", [](testApp& a, uint32_t p, uint32_t l) { a.rotationPeriod3D = p; a.rotationLast3D = l; },
         [](testApp& a) { return a.rotationLast3D; }, 'a'},
    };
}

}  // namespace

TEST(Timers, ThresholdsForEveryTimer) {
    Fixture f;
    Mixer m(f.data);
    ManualClock clock;
    ScriptedRandom random;
    testApp& a = m.app();

    // The expected outcome per kind: blink, fires at the period, fires after it.
    struct Case { uint32_t period, last, now; bool blink, at, after; };
    // Read down the rows: period 0 fires nothing, and period 1 fires only the blink kind. From
    // period 2 on, blink and 'a' fire once the elapsed time equals the period, and 's' fires only
    // one millisecond later. For example, period 300 from 1000 fires 's' at 1301 but not at 1300.
    const Case cases[] = {
        {0, 0, 5000, false, false, false},
        {1, 0, 1, true, false, false},
        {1, 100, 5000, true, false, false},
        {2, 100, 101, false, false, false},
        {2, 100, 102, true, true, false},
        {2, 100, 103, true, true, true},
        {300, 1000, 1299, false, false, false},
        {300, 1000, 1300, true, true, false},
        {300, 1000, 1301, true, true, true},
        // Across the wrap of the millisecond count: 0x110 = 272 ms elapsed.
        {273, 0xFFFFFF00u, 0x10, false, false, false},
        {272, 0xFFFFFF00u, 0x10, true, true, false},
        {271, 0xFFFFFF00u, 0x10, true, true, true},
    };
    for (const Case& c : cases) {
        // Every row starts from LNtimersOff, then all eight timers are armed alike.
        a.LNtimersOff();
        for (const Timer& t : timers()) t.arm(a, c.period, c.last);
        clock.now = c.now;
        a.update();
        for (const Timer& t : timers()) {
            bool want = t.kind == 'b' ? c.blink : t.kind == 'a' ? c.at : c.after;
            uint32_t got = t.last(a);
            // A timer that fires stores now as its last firing; one that does not keeps the armed
            // value.
            EXPECT_EQ(got, want ? c.now : c.last)
                << t.name << ": period " << c.period << ", last " << c.last << ", now " << c.now;
        }
    }
}

// Every armed period is 10, so the update at clock 100 fires each timer, and the one at 200 fires
// them again.
TEST(Timers, WhatEachTimerDoesWhenItFires) {
    Fixture f;
    Mixer m(f.data);
    ManualClock clock;
    ScriptedRandom random;
    testApp& a = m.app();
    a.LNtimersOff();

    // Blink flips the sign of visibility: -1 becomes 1, and the 2 on layer 7 becomes -2 rather
    // than being forced to plus or minus 1.
    a.visibility[2] = -1;
    a.visibility[6] = 2;   // an OSC message can leave a value other than +-1
    a.invert[3] = -1;
    a.blinkPeriod[2] = 10;
    a.blinkPeriod[6] = 10;
    a.invertPeriod[3] = 10;
    a.scalePeriod3D = 10;
    a.rotationPeriod3D = 10;
    // Scripted draws: scale from 0..1.5, angle from -360..360, axis from 0..2; any other range
    // gets its low end.
    random.rule = [](float lo, float hi) {
        if (lo == 0 && hi == 1.5f) return 0.75f;
        if (lo == -360 && hi == 360) return 123.0f;
        // A draw just below 2 still gives axis 1, so the axis index stays below 2.
        if (lo == 0 && hi == 2) return 1.9999f;
        return lo;
    };
    clock.now = 100;
    a.update();
    EXPECT_EQ(a.visibility[2], 1);
    EXPECT_EQ(a.visibility[6], -2);
    EXPECT_EQ(a.invert[3], 1);
    EXPECT_FLOAT_EQ(a.scale3D, 0.75f);
    EXPECT_FLOAT_EQ(a.angle3D, 123.0f);
    EXPECT_EQ(a.axis3D, 1) << "never the z axis";

    // 100 ms later the blink and invert timers fire again and flip back.
    clock.now = 200;
    a.update();
    EXPECT_EQ(a.visibility[2], -1);
    EXPECT_EQ(a.invert[3], -1);
}

TEST(Timers, RandomColourTable) {
    Fixture f;
    Mixer m(f.data);
    ManualClock clock;
    ScriptedRandom random;
    testApp& a = m.app();
    a.LNtimersOff();

    struct Case { float drawn; float r, g, b; };
    // The integer part of the draw picks the colour. Rows on both sides of a whole number, such as
    // 0.99 and 1.0 or 3.999 and 4.0, show where one colour ends and the next begins, and 7.98 near
    // the top of the range stays white.
    const Case cases[] = {
        {0.0f, 1, 0, 0},  {0.99f, 1, 0, 0}, {1.0f, 0, 1, 0}, {2.5f, 0, 0, 1},
        {3.999f, 1, 1, 0}, {4.0f, 1, 0, 1}, {5.5f, 0, 1, 1}, {6.99f, 1, 0, 1},
        {7.0f, 1, 1, 1},  {7.98f, 1, 1, 1},
    };
    // Colour timer of layer 5 with period 5; each row moves the clock 10 ms on, so it fires on
    // every update and draws afresh from 0..7.99.
    a.colorPeriod[4] = 5;
    uint32_t t = 1000;
    for (const Case& c : cases) {
        // Captures the row by reference; the rule is replaced on every row, so it always returns
        // the current row's draw.
        random.rule = [&](float lo, float hi) { return (lo == 0 && hi == 7.99f) ? c.drawn : lo; };
        // Advances t before use: the first row runs at 1010, the second at 1020.
        clock.now = t += 10;
        a.update();
        EXPECT_EQ(a.colorLast[4], t);
        EXPECT_EQ(a.colorR[4], c.r) << "drawn " << c.drawn;
        EXPECT_EQ(a.colorG[4], c.g) << "drawn " << c.drawn;
        EXPECT_EQ(a.colorB[4], c.b) << "drawn " << c.drawn;
    }
}

TEST(Timers, RandomPlayheadOnlyOnAShownLayer) {
    Fixture f;
    Mixer m(f.data);
    ManualClock clock;
    ScriptedRandom random;
    // A video clock pinned at 0 keeps playback from moving the position, so only the jump is
    // measured.
    ofVideoSetClock([] { return 0.0; });
    testApp& a = m.app();
    a.LNtimersOff();

    // The playhead draw lands in the middle of the clip.
    random.rule = [](float lo, float hi) { return (lo == 0.01f && hi == 0.99f) ? 0.5f : lo; };
    // Layer 2 hidden: its timer, 5000 ms past a last firing at 0 with period 100, must not fire.
    a.visibility[1] = -1;
    a.playheadPeriod[1] = 100;
    a.playheadLast[1] = 0;
    clock.now = 5000;
    a.update();
    EXPECT_EQ(a.playheadLast[1], 0u) << "hidden: no jump";
    a.visibility[1] = 1;
    // Only 1 ms later, yet it fires: the elapsed time still counts from the last firing at 0,
    // which the hidden layer never moved.
    clock.now = 5001;
    a.update();
    EXPECT_EQ(a.playheadLast[1], 5001u) << "fires at the first update once shown";
    // LNcurrentPlayer takes the layer number, so 2 is the layer at index 1 armed above.
    ofVideoPlayer* p = a.LNcurrentPlayer(2);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->getPosition(), 0.5, 0.03);
}

TEST(Timers, PageStepOnShownAndHiddenLayers) {
    Fixture f;
    Mixer m(f.data);
    ManualClock clock;
    testApp& a = m.app();
    a.LNtimersOff();

    struct Case { int layer, visibility; bool newClipPaused; };
    // Layer 1 shown and layer 2 hidden; the new clip is expected to start playing only on the
    // shown layer.
    const Case cases[] = {{1, 1, false}, {2, -1, true}};
    for (const Case& c : cases) {
        const int i = c.layer - 1;
        a.visibility[i] = c.visibility;
        // Page 3 wraps to page 0 on one step, as the expectation below reads.
        a.currentPage[i] = 3;
        ofVideoPlayer* before = a.LNcurrentPlayer(c.layer);
        // Slot index is page times four plus the layer index: here, page 0 of this layer.
        ofVideoPlayer* after = a.LNslotPlayer(0 * 4 + i);
        ASSERT_TRUE(before && after);
        // The old clip plays and the new one is paused, so the step must visibly swap them.
        before->play();
        after->setPaused(true);
        a.stepPeriod[i] = 50;
        a.stepLast[i] = 0;
        // 51 ms after a last firing at 0 is past the 50 ms period.
        clock.now = 51;
        a.update();
        EXPECT_EQ(a.currentPage[i], 0) << "layer " << c.layer << ": page 3 wraps to 0";
        EXPECT_TRUE(before->isPaused()) << "layer " << c.layer;
        EXPECT_EQ(after->isPaused(), c.newClipPaused) << "layer " << c.layer;
        // The clip stepped away from holds its picture, and so does the new one if paused.
        std::vector<ofVideoPlayer*> held = {before};
        if (c.newClipPaused) held.push_back(after);
        EXPECT_TRUE(holds::pictureHolds(held)) << "layer " << c.layer;
        // Turned off so the next row's update does not step this layer again.
        a.stepPeriod[i] = 0;
    }
}

TEST(Timers, AutoAdvanceAtTheEndOfAClip) {
    Fixture f;
    Mixer m(f.data);
    ManualClock clock;
    ofVideoSetClock([] { return 0.0; });
    testApp& a = m.app();
    a.LNtimersOff();

    struct Case { int layer, visibility; float position; bool advances; };
    // Layers 1 and 2 sit at 0.99 of their clip, which counts as the end, one shown and one hidden;
    // layer 3 at mid-clip stays on its page.
    const Case cases[] = {
        {1, 1, 0.99f, true}, {2, -1, 0.99f, true}, {3, 1, 0.5f, false},
    };
    for (const Case& c : cases) {
        const int i = c.layer - 1;
        // 1 turns auto-advance on; the -1 at the end of the row turns it off again.
        a.autoAdvance[i] = 1;
        a.visibility[i] = c.visibility;
        a.currentPage[i] = 0;
        ofVideoPlayer* first = a.LNcurrentPlayer(c.layer);
        // Slot 4 plus the index is this layer's clip on page 1, where an advance from page 0
        // lands.
        ofVideoPlayer* second = a.LNslotPlayer(4 + i);
        ASSERT_TRUE(first && second);
        second->setPaused(true);
        first->setPosition(c.position);
        a.update();
        EXPECT_EQ(a.currentPage[i], c.advances ? 1 : 0) << "layer " << c.layer;
        if (c.advances) {
            EXPECT_TRUE(first->isPaused());
            EXPECT_FALSE(second->isPaused()) << "resumed even on a hidden layer";
            // The new clip starts near its beginning, within 0.021 of 0.01.
            EXPECT_NEAR(second->getPosition(), 0.01, 0.021);
        }
        a.autoAdvance[i] = -1;
    }
}

TEST(Timers, BlinkOpensTheCameraOnceAndResetsTheFeedback) {
    Fixture f;
    Mixer m(f.data);
    ManualClock clock;
    testApp& a = m.app();
    a.LNtimersOff();
    ASSERT_FALSE(a.cameraReady);

    // Layer 5 blinks with period 1; each update is 10 ms after the last, so it toggles on every
    // one, starting from hidden.
    a.blinkPeriod[4] = 1;
    testing::internal::CaptureStdout();
    for (int k = 1; k <= 4; k++) {
        // Offsets are set again on each pass, so each toggle is seen to reset them.
        a.feedbackOffsetX = 5;
        a.feedbackOffsetY = 7;
        clock.now = 10 * k;
        a.update();
        EXPECT_EQ(a.visibility[4], k % 2 ? 1 : -1) << "toggle " << k;
        EXPECT_EQ(a.feedbackOffsetX, 0) << "toggle " << k;
        EXPECT_EQ(a.feedbackOffsetY, 0) << "toggle " << k;
        EXPECT_TRUE(a.cameraReady);
    }
    std::string out = testing::internal::GetCapturedStdout();
    // Counts the opening message in the captured output: four toggles must open the camera once.
    size_t opened = 0;
    for (size_t at = out.find("Lunarde asked for"); at != std::string::npos;
         at = out.find("Lunarde asked for", at + 1))
        opened++;
    EXPECT_EQ(opened, 1u) << out;
    EXPECT_GT(a.camera.getWidth(), 0) << "the lavfi camera opened";
}

TEST(Timers, LightPaintingCycle) {
    Fixture f;
    Mixer m(f.data);
    ManualClock clock;
    testApp& a = m.app();
    a.LNtimersOff();

    struct Case {
        int cameraVisible; unsigned duration; bool on; unsigned offTime; uint32_t now;
        bool wantOn; unsigned wantOffTime;
    };
    // While on, the light goes off once duration ms have passed since lightPaintOffTime, stores
    // now there and clears the feedback. While off, it comes on 1000 ms after that time and leaves
    // the time as it is. With duration 500, turning on at 1500 keeps 500, so the next update
    // already sees over 500 ms and turns it off. Duration 0 or a hidden camera changes nothing.
    // 0xFFFFFC18 is 1000 ms before the wrap, so now 2000 is 3000 ms later.
    const Case cases[] = {
        {1, 3000, true, 0, 2999, true, 0},
        {1, 3000, true, 0, 3000, false, 3000},       // cleared, and not on again at once
        {1, 3000, false, 3000, 3999, false, 3000},
        {1, 3000, false, 3000, 4000, true, 3000},
        {1, 500, true, 500, 1001, false, 1001},      // short cycles: on for one update
        {1, 500, false, 500, 1500, true, 500},
        {1, 0, true, 0, 100000, true, 0},            // no automatic cycle
        {1, 0, false, 0, 100000, false, 0},
        {-1, 3000, true, 0, 5000, true, 0},          // camera hidden
        {-1, 3000, false, 0, 5000, false, 0},
        {1, 3000, true, 0xFFFFFC18u, 2000, false, 2000},   // 3000 ms across the wrap
    };
    for (const Case& c : cases) {
        a.visibility[4] = c.cameraVisible;
        a.lightPaintDuration = c.duration;
        a.lightPaint = c.on;
        a.lightPaintOffTime = c.offTime;
        // Preset to 3 so a clear shows as 0.
        a.feedbackOffsetX = a.feedbackOffsetY = 3;
        clock.now = c.now;
        a.update();
        std::string what = "duration " + std::to_string(c.duration) + " now " + std::to_string(c.now);
        EXPECT_EQ(a.lightPaint, c.wantOn) << what;
        EXPECT_EQ(a.lightPaintOffTime, c.wantOffTime) << what;
        // Only a change from on to off clears the feedback.
        bool cleared = c.on && !c.wantOn;
        EXPECT_EQ(a.feedbackOffsetX, cleared ? 0.0f : 3.0f) << what;
    }
}

// The rebuild after frame 60 builds the panels again, but a timer set before
// it keeps running from its own last firing.
TEST(Timers, FrameSixtyRebuildKeepsTimersSetBeforeIt) {
    Fixture f;
    Mixer m(f.data);
    testApp& a = m.app();
    // Thirty frames first, so a.now is well past zero before the timers are set.
    m.frames(30);
    // Far too long to fire during the test.
    a.blinkPeriod[7] = 0xF0000000u;
    // A firing 5 ms ago: any reset by the rebuild would change blinkLast, and with the huge period
    // the timer cannot fire either.
    const uint32_t last = a.now - 5;
    a.blinkLast[7] = last;
    a.stepPeriod[2] = 0xF0000000u;
    m.frames(30);   // frames 30..59
    m.frames(1);    // frame 60
    // Frame 60 only marks the rebuild; the next frame carries it out and returns to normal.
    EXPECT_EQ(a.screenState, SCREEN_REBUILD_GUI);
    m.frames(1);    // frame 61 rebuilds
    EXPECT_EQ(a.screenState, SCREEN_NORMAL);
    EXPECT_EQ(a.blinkPeriod[7], 0xF0000000u);
    EXPECT_EQ(a.blinkLast[7], last);
    EXPECT_EQ(a.stepPeriod[2], 0xF0000000u);
    EXPECT_EQ(a.blinkPeriod[6], 0u) << "the others stay off";
    // The language switch still starts every timer off.
    ofInjectSpecialKey(11);   // F11
    // One frame after F11 is enough for every timer to be off.
    m.frames(1);
    EXPECT_EQ(a.blinkPeriod[7], 0u);
    EXPECT_EQ(a.blinkLast[7], 0u);
    EXPECT_EQ(a.stepPeriod[2], 0u);
}

TEST(Timers, SpeedBarShowsTheMagnitude) {
    Fixture f;
    Mixer m(f.data);
    testApp& a = m.app();
    m.frames(1);   // the language panels, which take pushes
    ASSERT_TRUE(a.gui->doUpdate || a.gui->isActive);

    auto sliderValue = [&](int id) -> float {
        for (GuiObject* p : a.gui->panels)
            for (GuiObject* w : static_cast<GuiPanel*>(p)->widgets)
                if (w->id == id && w->type == kGui_Type_Slider) return static_cast<GuiSlider*>(w)->value;
        return -1;
    };
    // Bar 10 belongs to layer 3 and bar 9 to layer 2, as these checks expect; each bar shows the
    // speed without its sign.
    a.selectedLayer = 3;
    a.speed[2] = -2.5f;
    a.LNupdateSpeedBar();
    EXPECT_FLOAT_EQ(sliderValue(10), 2.5f);
    // With layer 6 selected, LNupdateSpeedBar leaves bar 10 at 2.5 though layer 3 is now at -1.
    a.selectedLayer = 6;
    a.speed[2] = -1.0f;
    a.LNupdateSpeedBar();
    EXPECT_FLOAT_EQ(sliderValue(10), 2.5f) << "layers 5..8 push nothing";

    // The page-step timer shows the selected layer's speed on its bar when
    // it steps, whatever the bar showed before.
    ManualClock clock;
    a.LNtimersOff();
    a.selectedLayer = 2;
    for (float s : {-3.0f, 0.5f}) {
        a.speed[1] = s;   // set without a push: the bar still shows the old value
        // Confirms the bar is out of date, so a match after the step can only come from the step.
        ASSERT_NE(sliderValue(9), std::fabs(s));
        a.stepPeriod[1] = 50;
        // Arming at the current time and moving 51 ms on fires the 50 ms timer on this update.
        a.stepLast[1] = clock.now;
        clock.now += 51;
        const int page = a.currentPage[1];
        a.update();
        ASSERT_NE(a.currentPage[1], page) << "the timer stepped";
        EXPECT_FLOAT_EQ(sliderValue(9), std::fabs(s)) << "speed " << s;
    }
    // Turned off so later updates do not keep stepping.
    a.stepPeriod[1] = 0;
}
