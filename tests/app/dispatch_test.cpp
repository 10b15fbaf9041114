// Control-panel values: the element table, reached directly and through the
// real toolkit (a definition-file build, the pointer and pushes back).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "GuiPanel.h"
#include "GuiSlider.h"
#include "app_support.h"

using namespace apptest;

namespace {

// Each test starts from a fresh data directory with one folder "a" of two clips, a mixer built
// over it, and a pointer to that mixer's app.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is written before the mixer is made, so start-up finds it.
        data.folder("a", {"red", "green"});
        mixer = std::make_unique<Mixer>(data);
        // A non-owning pointer into the mixer; it stays valid only while the mixer does.
        a = &mixer->app();
    }
    // Each helper passes the value's address, a kind tag and its byte size: 4 for a float or int,
    // 1 for a bool, 16 for a colour of four floats.
    void sendFloat(int id, float v) { a->handleGui(id, kGui_Value_Float, &v, 4); }
    void sendInt(int id, int v) { a->handleGui(id, kGui_Value_Int, &v, 4); }
    void sendBool(int id, bool v) { a->handleGui(id, kGui_Value_Bool, &v, 1); }
    void sendColor(int id, ofRGBA c) { a->handleGui(id, kGui_Value_Color, &c, 16); }

    DataDir data;
    std::unique_ptr<Mixer> mixer;
    testApp* a = nullptr;
};

// Walks the panels in order, skipping any that are not GuiPanel, and returns the first widget with
// this id. On a hit the panel is written through owner when one is given; on a miss it returns
// nullptr and leaves owner untouched.
GuiObject* widgetWithId(Gui* gui, int id, GuiPanel** owner = nullptr) {
    for (GuiObject* p : gui->panels) {
        auto* panel = dynamic_cast<GuiPanel*>(p);
        if (!panel) continue;
        for (GuiObject* w : panel->widgets)
            if (w->id == id) {
                if (owner) *owner = panel;
                return w;
            }
    }
    return nullptr;
}

}  // namespace

// Float rows: one value in, the member it lands in.
TEST_F(Dispatch, FloatRows) {
    // One case: the id, the float sent, an accessor that reads the target member back as a double,
    // and the value expected there.
    struct Row {
        int id;
        float v;
        std::function<double(testApp&)> got;
        double want;
    };
    // Ids 8 to 11 are layers 1 to 4's speed and 16 to 23 layers 1 to 8's opacity. The period rows
    // expect 60000 divided by the value and truncated: 120 gives 500, and 7 gives 8571.4, so 8571.
    // Zero, negatives and a quotient past int all give 0. Text position scales a percentage to the
    // output: 50 of 640 is 320, and 33.3 is 213.12, so 213. The master fade divides by 100, and
    // the light-paint time multiplies seconds by 1000. Ids 73 and 81 sit where layer 6's colour
    // and invert periods would be.
    const std::vector<Row> rows = {
        {8, 2.5f, [](testApp& t) { return t.speed[0]; }, 2.5},
        {11, -1.25f, [](testApp& t) { return t.speed[3]; }, -1.25},
        {16, 0.25f, [](testApp& t) { return t.opacity[0]; }, 0.25},
        {23, 1.5f, [](testApp& t) { return t.opacity[7]; }, 1.5},   // no range check
        {48, 120, [](testApp& t) { return t.stepPeriod[0]; }, 500},
        {51, 7, [](testApp& t) { return t.stepPeriod[3]; }, 8571},
        {56, 0, [](testApp& t) { return t.blinkPeriod[0]; }, 0},
        {63, -5, [](testApp& t) { return t.blinkPeriod[7]; }, 0},
        {60, 1e-6f, [](testApp& t) { return t.blinkPeriod[4]; }, 0},   // quotient beyond int
        {64, 60, [](testApp& t) { return t.playheadPeriod[0]; }, 1000},
        {67, 480, [](testApp& t) { return t.playheadPeriod[3]; }, 125},
        {68, 30, [](testApp& t) { return t.colorPeriod[0]; }, 2000},
        {72, 30, [](testApp& t) { return t.colorPeriod[4]; }, 2000},
        {73, 90, [](testApp& t) { return t.rotationPeriod3D; }, 666},
        {74, 240, [](testApp& t) { return t.colorPeriod[6]; }, 250},
        {75, 240, [](testApp& t) { return t.colorPeriod[7]; }, 250},
        {76, 100, [](testApp& t) { return t.invertPeriod[0]; }, 600},
        {80, 100, [](testApp& t) { return t.invertPeriod[4]; }, 600},
        {81, 45, [](testApp& t) { return t.scalePeriod3D; }, 1333},
        {82, 45, [](testApp& t) { return t.invertPeriod[6]; }, 1333},
        {83, 50, [](testApp& t) { return t.textX; }, 320},
        {83, 33.3f, [](testApp& t) { return t.textX; }, 213},
        {94, 50, [](testApp& t) { return t.textY; }, 240},
        {93, 100, [](testApp& t) { return t.masterFade; }, 1.0},
        {93, 25, [](testApp& t) { return t.masterFade; }, 0.25},
        {96, 2.5f, [](testApp& t) { return t.lightPaintDuration; }, 2500},
        {96, -1, [](testApp& t) { return t.lightPaintDuration; }, 0},
        {96, 1e10f, [](testApp& t) { return t.lightPaintDuration; }, 4294967295.0},   // saturates
        {97, 0.3f, [](testApp& t) { return t.stretchX; }, 0.3},
        {98, -0.4f, [](testApp& t) { return t.stretchY; }, -0.4},
        {99, 2, [](testApp& t) { return t.stretchSpeed; }, 2},
    };
    // Rows run in order, so ids listed twice (83, 93, 96) check that the later value overwrites
    // the earlier.
    for (const Row& r : rows) {
        sendFloat(r.id, r.v);
        EXPECT_NEAR(r.got(*a), r.want, 1e-6) << "id " << r.id << " v " << r.v;
    }
    // The speed also reaches the current player; the playhead moves it.
    EXPECT_FLOAT_EQ(a->LNcurrentPlayer(1)->getSpeed(), 2.5f);
    // Id 24 moves layer 1's playhead. The position is a fraction of the clip and is checked with a
    // 0.05 tolerance rather than exactly.
    sendFloat(24, 0.5f);
    EXPECT_NEAR(a->LNcurrentPlayer(1)->getPosition(), 0.5f, 0.05f);
}

// A value of the wrong kind for a row, or sent to an id with no row, must leave every member as it
// was.
TEST_F(Dispatch, WrongKindsAndUnknownIdsChangeNothing) {
    const float before = a->speed[0];
    sendBool(8, true);
    sendInt(8, 3);
    EXPECT_EQ(a->speed[0], before);
    // The composite row takes ints only, so a float 3 leaves the mode at 0.
    sendFloat(84, 3);
    EXPECT_EQ(a->composite[0], 0);
    // A colour sent to an opacity id is refused, so opacity keeps its start value of 1.
    sendColor(16, {0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(a->opacity[0], 1.0f);
    // Ids without a row.
    for (int id : {-1, 0, 7, 12, 15, 28, 35, 44, 47, 91, 92, 95, 100, 1000}) {
        sendFloat(id, 0.0f);
        sendInt(id, 0);
    }
    EXPECT_EQ(a->opacity[0], 1.0f);
    EXPECT_EQ(a->speed[0], before);
    EXPECT_EQ(a->masterFade, 0.0f);
}

// Ids 84 to 90 are layers 1 to 7's composite rows. Modes 0 to 6 are accepted, while 7, -1 and 1000
// leave the last good value, 4, in place. Sending 0 at the end shows that the lower bound is
// inclusive.
TEST_F(Dispatch, CompositeRowsTakeOnlyTheSevenModes) {
    struct Row { int id, layer; };
    for (Row r : {Row{84, 1}, Row{88, 5}, Row{89, 6}, Row{90, 7}}) {
        SCOPED_TRACE(r.id);
        sendInt(r.id, 4);
        EXPECT_EQ(a->composite[r.layer - 1], 4);
        for (int bad : {7, -1, 1000}) {
            sendInt(r.id, bad);
            EXPECT_EQ(a->composite[r.layer - 1], 4) << bad;
        }
        sendInt(r.id, 0);
        EXPECT_EQ(a->composite[r.layer - 1], 0);
    }
}

// NaN and both infinities go to float rows and to the red channel of a colour. Afterwards every
// member checked must still hold its start value. Ids 40 and 36 are layer 1's volume and colour
// rows.
TEST_F(Dispatch, NonFiniteValuesAreIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (float v : {nan, inf, -inf}) {
        sendFloat(16, v);
        sendFloat(8, v);
        sendFloat(48, v);
        sendFloat(83, v);
        sendFloat(93, v);
        sendFloat(96, v);
        sendFloat(40, v);
        sendColor(36, {v, 0, 0, 1});
    }
    EXPECT_EQ(a->opacity[0], 1.0f);
    EXPECT_EQ(a->speed[0], 1.0f);
    EXPECT_EQ(a->stepPeriod[0], 0u);
    EXPECT_EQ(a->textX, 10);
    EXPECT_EQ(a->masterFade, 0.0f);
    EXPECT_EQ(a->lightPaintDuration, 0u);
    EXPECT_EQ(a->volume[0], 256.0f);
}

// Colour and volume rows act on every kind in their second step.
TEST_F(Dispatch, ThenAnyRows) {
    // No colour reported yet: the shared colour is black.
    sendBool(37, true);
    // Id 37 is layer 2's colour. A bool sent there copies the shared colour, which is still black
    // because no colour has been reported.
    EXPECT_EQ(a->colorR[1], 0.0f);
    EXPECT_EQ(a->colorG[1], 0.0f);
    EXPECT_EQ(a->colorB[1], 0.0f);
    // The colour sets layer 1's red, green and blue. The fourth component is not written to
    // opacity.
    sendColor(36, {0.25f, 0.5f, 0.75f, 0.1f});
    EXPECT_EQ(a->colorR[0], 0.25f);
    EXPECT_EQ(a->colorG[0], 0.5f);
    EXPECT_EQ(a->colorB[0], 0.75f);
    EXPECT_EQ(a->opacity[0], 1.0f) << "alpha is not used";
    // Any other colour id takes the last colour, whatever the kind.
    for (int id : {39, 52, 55}) {
        sendFloat(id, 0.9f);
        // Colour ids 36 to 39 map to layers 1 to 4 and 52 to 55 to layers 5 to 8: 39 gives 4, 52
        // gives 5 and 55 gives 8.
        int L = id <= 39 ? id - 35 : id - 47;
        EXPECT_EQ(a->colorR[L - 1], 0.25f) << id;
        EXPECT_EQ(a->colorB[L - 1], 0.75f) << id;
    }
    // Volume: a float sets it; every kind then hands it to the clip heard,
    // the current page's.
    a->currentPage[1] = 2;
    sendFloat(41, 80);
    EXPECT_EQ(a->volume[1], 80.0f);
    EXPECT_EQ(a->LNcurrentPlayer(2)->getVolume(), 80);
    // The player's volume is changed behind the mixer's back. A bool on id 41 then leaves the
    // stored 80 alone but hands it to the player again.
    a->LNcurrentPlayer(2)->setVolume(3);
    sendBool(41, false);
    EXPECT_EQ(a->volume[1], 80.0f);
    EXPECT_EQ(a->LNcurrentPlayer(2)->getVolume(), 80);
}

// Pins 0 and 3 are armed for learning. A row with a learn name patches every armed pin and disarms
// it, and pins that were never armed keep their start patch.
TEST_F(Dispatch, LearnNamesPatchEveryArmedPin) {
    a->learnPin[0] = a->learnPin[3] = true;
    // The colour row has no learn name, so the pin stays armed.
    sendColor(36, {1, 1, 1, 1});   // no learn name: stays armed
    EXPECT_TRUE(a->learnPin[0]);
    sendBool(57, true);            // any kind
    EXPECT_EQ(a->pinPatch[0], "timeBlink2");
    EXPECT_EQ(a->pinPatch[3], "timeBlink2");
    EXPECT_FALSE(a->learnPin[0]);
    EXPECT_FALSE(a->learnPin[3]);
    EXPECT_EQ(a->pinPatch[1], "layerOpacity2");
    struct Row { int id; const char* name; };
    // Names are given whatever the value's kind. A float sent to composite id 86 is refused as a
    // value but still names the pin.
    const Row rows[] = {{8, "layerSpeed1"}, {21, "layerOpacity6"}, {27, "layerPlayhead4"}, {43, "layerVolume4"},
                        {50, "timeStep3"}, {65, "timePlayheadRandom2"}, {72, "timeColorRandom5"}, {73, "timeRot3D"},
                        {74, "timeColorRandom7"}, {75, "timeColorRandom8"}, {80, "timeInvert5"}, {82, "timeInvert7"},
                        {83, "textHorPos"}, {86, "layerComposite3"}, {90, "layerComposite7"}, {93, "masterFader"},
                        {94, "textVertPos"}, {96, "lightPaintTime"}, {99, "lightPaintStretchSpeed"}};
    for (const Row& r : rows) {
        // Pin 5 is re-armed each time, because patching disarms it.
        a->learnPin[5] = true;
        sendFloat(r.id, 0.5f);
        EXPECT_EQ(a->pinPatch[5], r.name) << r.id;
    }
    // Colour ids, the 3D scale row, layer 6's composite and an unknown id give no name, so the pin
    // stays armed.
    for (int id : {36, 52, 81, 89, 12}) {
        a->learnPin[2] = true;
        sendFloat(id, 0.5f);
        EXPECT_TRUE(a->learnPin[2]) << id << " has no learn name";
    }
}

// A definition file built through the toolkit reports every widget once.
TEST_F(Dispatch, BuildReportsPointerDragsAndPushesBack) {
    // The definition holds one panel of widgets. Id 8 appears twice, first as a slider and then as
    // a button that reports a bool. Switch 85 is layer 2's composite, and colour widget 37 is
    // layer 2's colour.
    data.file("panel.xml", R"(<UI><ISACTIVE>1</ISACTIVE><DOUPDATE>1</DOUPDATE>
  <OBJECT><ID>1</ID><TYPE>PANEL</TYPE><NAME>test</NAME><LEFT>20</LEFT><TOP>20</TOP><BORDER>4</BORDER><SPACING>6</SPACING>
    <OBJECT><ID>16</ID><TYPE>SLIDER</TYPE><NAME>opacity</NAME><WIDTH>200</WIDTH><HEIGHT>12</HEIGHT><DISPLAY>2</DISPLAY>
      <STEPS>0</STEPS><MIN>0</MIN><MAX>1</MAX><VALUE>0.25</VALUE></OBJECT>
    <OBJECT><ID>8</ID><TYPE>SLIDER</TYPE><NAME>speed</NAME><WIDTH>200</WIDTH><HEIGHT>12</HEIGHT><DISPLAY>2</DISPLAY>
      <STEPS>0</STEPS><MIN>0</MIN><MAX>5</MAX><VALUE>2.5</VALUE></OBJECT>
    <OBJECT><ID>8</ID><TYPE>BUTTON</TYPE><NAME>not a speed</NAME><WIDTH>20</WIDTH><HEIGHT>20</HEIGHT><VALUE>1</VALUE></OBJECT>
    <OBJECT><ID>56</ID><TYPE>KNOB</TYPE><NAME>blink</NAME><WIDTH>40</WIDTH><HEIGHT>40</HEIGHT><DISPLAY>1</DISPLAY>
      <STEPS>0</STEPS><MIN>0</MIN><MAX>480</MAX><VALUE>120</VALUE></OBJECT>
    <OBJECT><ID>85</ID><TYPE>SWITCH</TYPE><NAME>mode</NAME><WIDTH>60</WIDTH><HEIGHT>14</HEIGHT>
      <MIN>0</MIN><MAX>6</MAX><VALUE>3</VALUE></OBJECT>
    <OBJECT><ID>37</ID><TYPE>COLOR</TYPE><NAME>tint</NAME><WIDTH>100</WIDTH><HEIGHT>30</HEIGHT><MODE>1</MODE>
      <VALUE>FF800040</VALUE></OBJECT>
    <OBJECT><ID>83</ID><TYPE>SLIDER</TYPE><NAME>text x</NAME><WIDTH>200</WIDTH><HEIGHT>12</HEIGHT><DISPLAY>1</DISPLAY>
      <STEPS>0</STEPS><MIN>0</MIN><MAX>100</MAX><VALUE>50</VALUE></OBJECT>
  </OBJECT></UI>)");
    // Building reports each widget's start value through the same dispatch the tests above call
    // directly.
    ASSERT_TRUE(a->gui->buildFromXml(data.path("panel.xml")));
    EXPECT_FLOAT_EQ(a->opacity[0], 0.25f);
    EXPECT_FLOAT_EQ(a->speed[0], 2.5f) << "the button's bool does not touch the speed";
    // The knob's 120 on the blink row gives 60000 / 120 = 500.
    EXPECT_EQ(a->blinkPeriod[0], 500u);
    EXPECT_EQ(a->composite[1], 3);
    EXPECT_NEAR(a->colorR[1], 1.0f, 1e-3);
    EXPECT_NEAR(a->colorG[1], 128 / 255.0f, 1e-2);
    EXPECT_NEAR(a->colorB[1], 0.0f, 1e-3);
    EXPECT_EQ(a->textX, 320);

    // The pointer on the opacity slider, three quarters along.
    GuiPanel* panel = nullptr;
    // Finds the opacity slider and its panel, whose offsets are needed to turn widget coordinates
    // into window coordinates.
    auto* slider = dynamic_cast<GuiSlider*>(widgetWithId(a->gui, 16, &panel));
    ASSERT_NE(slider, nullptr);
    // The window x is the panel origin plus the widget offset plus the control-area offset plus
    // three quarters of the control width. The y is the vertical middle of the control.
    int px = int(panel->left + slider->left + slider->controlX + 0.75f * slider->controlWidth);
    int py = int(panel->top + slider->top + slider->controlY + slider->controlHeight / 2);
    // Press, drag, then release at one point. The position is also written to mouseX and mouseY,
    // so code that reads the pointer from those members sees the same point.
    a->mousePressed(px, py, 0);
    a->mouseDragged(px, py, 0);
    a->mouseX = px;
    a->mouseY = py;
    a->mouseReleased(px, py, 0);
    EXPECT_NEAR(a->opacity[0], 0.75f, 0.02f);

    // A push shows the value without reporting it back.
    float pushed = 0.1f;
    // An update from the app's side sets the widget's shown value, and the member keeps the value
    // the drag left.
    a->gui->update(16, kGui_Value_Float, &pushed, 4);
    EXPECT_FLOAT_EQ(slider->value, 0.1f);
    EXPECT_NEAR(a->opacity[0], 0.75f, 0.02f);
    // Drawing pushes the playhead of layer 1 to its element, here absent: nothing breaks.
    mixer->frames(2);
}
