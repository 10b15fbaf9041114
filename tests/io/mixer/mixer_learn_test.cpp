// Pin learning with a fake board on a pseudo-terminal: a pin armed by its
// button in the language panels, or over OSC, takes the next control moved as
// its patch, and the board then drives that control's parameter. The learn
// panel's place at every interface size.
#include <algorithm>
#include <memory>

#include "GuiButton.h"
#include "GuiPanel.h"
#include "mixer_fixture.h"

using iotest::analogMessage;
using iotest::ArduinoClock;
using iotest::Push;
using iotest::pushLog;

namespace {

class MixerLearn : public iotest::BoardMixerFixture {
protected:
    void SetUp() override {
        BoardMixerFixture::SetUp();
        if (HasFatalFailure()) return;
        ofAppStep(1);   // the first frame builds the language panels
        installProbe();
        makeReady();
    }
    // The element with this id and its panel; nullptr when it is not built.
    GuiObject* element(int id, GuiPanel** owner = nullptr) {
        for (GuiObject* p : app->gui->panels) {
            if (p->type != kGui_Type_Panel) continue;
            GuiPanel* panel = static_cast<GuiPanel*>(p);
            for (GuiObject* w : panel->widgets) {
                if (w->id != id) continue;
                if (owner) *owner = panel;
                return w;
            }
        }
        return nullptr;
    }
    GuiPanel* panel(int id) {
        for (GuiObject* p : app->gui->panels)
            if (p->type == kGui_Type_Panel && p->id == id) return static_cast<GuiPanel*>(p);
        return nullptr;
    }
    // A press and release on an element's control, at a fraction of its width.
    void click(int id, float across = 0.5f) {
        GuiPanel* owner = nullptr;
        GuiObject* w = element(id, &owner);
        ASSERT_NE(w, nullptr) << "element " << id;
        int x = int(owner->left + w->left + w->controlX + w->controlWidth * across);
        int y = int(owner->top + w->top + w->controlY + w->controlHeight / 2);
        ofInjectMouseButton(0, true, x, y);
        ofInjectMouseButton(0, false, x, y);
    }
    bool buttonShows(int pin) {
        GuiObject* w = element(LEARN_BUTTON_PIN_0 + pin);
        return w && static_cast<GuiButton*>(w)->value;
    }
    void reading(int pin, int value) {
        board().send(analogMessage(pin, value));
        ASSERT_TRUE(iotest::waitFor([&] {
            app->LNarduinoUpdate();
            return app->arduino.getAnalog(pin) == value;
        })) << "reading " << value << " on pin " << pin << " did not arrive";
    }
    void expectArmed(std::initializer_list<int> pins) {
        for (int k = 0; k < 6; k++)
            EXPECT_EQ(app->learnPin[k], std::find(pins.begin(), pins.end(), k) != pins.end()) << "pin " << k;
    }
};

TEST_F(MixerLearn, ArmedByItsButtonAPinTakesTheNextControlMoved) {
    const std::string before[6] = {app->pinPatch[0], app->pinPatch[1], app->pinPatch[2],
                                   app->pinPatch[3], app->pinPatch[4], app->pinPatch[5]};
    click(LEARN_BUTTON_PIN_0 + 2);
    expectArmed({2});
    EXPECT_TRUE(buttonShows(2));

    click(10, 0.25f);   // the speed of layer 3
    EXPECT_EQ(app->pinPatch[2], "layerSpeed3");
    expectArmed({});
    for (int k = 0; k < 6; k++) {
        if (k != 2) {
            EXPECT_EQ(app->pinPatch[k], before[k]) << "pin " << k;
        }
    }
    ofAppStep(1);
    EXPECT_FALSE(buttonShows(2)) << "the button still shows the pin armed";

    // The knob on pin 2 now drives the speed of layer 3, and the panel follows.
    reading(2, 1023);
    pushLog().clear();
    app->LNarduinoUpdate();
    EXPECT_FLOAT_EQ(app->speed[2], 5.0f);
    ASSERT_NE(app->LNcurrentPlayer(3), nullptr);
    EXPECT_FLOAT_EQ(app->LNcurrentPlayer(3)->getSpeed(), 5.0f);
    ASSERT_EQ(pushLog().size(), 1u);
    EXPECT_EQ(pushLog()[0].id, 10);
    EXPECT_FLOAT_EQ(pushLog()[0].value, 5.0f);

    // A second press disarms: the next control moved leaves the pin as it is.
    click(LEARN_BUTTON_PIN_0 + 3);
    expectArmed({3});
    click(LEARN_BUTTON_PIN_0 + 3);
    expectArmed({});
    click(17, 0.5f);
    EXPECT_EQ(app->pinPatch[3], before[3]);
}

TEST_F(MixerLearn, ArmedOverOscAPinTakesTheNextControlMoved) {
    if (!iotest::haveOscsend()) GTEST_SKIP() << "oscsend not installed";
    send("/arduino/learn", "i", {"4"});
    expectArmed({4});
    // The button shows it at the next board step.
    pushLog().clear();
    app->LNarduinoUpdate();
    ASSERT_GE(pushLog().size(), 1u);
    EXPECT_EQ(pushLog()[0].id, LEARN_BUTTON_PIN_0 + 4);
    EXPECT_EQ(pushLog()[0].kind, kGui_Value_Bool);
    EXPECT_EQ(pushLog()[0].value, 1.0f);
    EXPECT_TRUE(buttonShows(4));

    click(57, 0.5f);   // the blink tempo of layer 2
    EXPECT_EQ(app->pinPatch[4], "timeBlink2");
    expectArmed({});
    app->LNarduinoUpdate();
    EXPECT_FALSE(buttonShows(4));
    reading(4, 1023);
    app->LNarduinoUpdate();
    EXPECT_EQ(app->blinkPeriod[1], 125u);

    // Two pins armed at once both take the control.
    send("/arduino/learn", "i", {"0"});
    send("/arduino/learn", "f", {"5"});
    expectArmed({0, 5});
    click(93, 0.5f);   // the master fader
    EXPECT_EQ(app->pinPatch[0], "masterFader");
    EXPECT_EQ(app->pinPatch[5], "masterFader");
}

TEST_F(MixerLearn, ARebuildOfThePanelsDisarmsWithoutLearning) {
    if (!iotest::haveOscsend()) GTEST_SKIP() << "oscsend not installed";
    const std::string before = app->pinPatch[1];
    send("/arduino/learn", "i", {"1"});
    expectArmed({1});
    ofInjectSpecialKey(11);   // F11: the other language's panels
    ofAppStep(1);
    ASSERT_EQ(app->language, 'E');
    // Every control reported its value in the rebuild; none of them is learned.
    expectArmed({});
    EXPECT_EQ(app->pinPatch[1], before);
    EXPECT_FALSE(buttonShows(1));
    // The English buttons arm as the Portuguese ones did.
    click(LEARN_BUTTON_PIN_0 + 1);
    click(16, 0.5f);
    EXPECT_EQ(app->pinPatch[1], "layerOpacity1");
}

TEST_F(MixerLearn, LearnPanelLiesInsideTheInterfaceAtEverySizeAndOverNoOtherPanel) {
    for (char lang : {'P', 'E'}) {
        if (app->language != lang) {
            ofInjectSpecialKey(11);
            ofAppStep(1);
        }
        ASSERT_EQ(app->language, lang);
        GuiPanel* learn = panel(127);
        ASSERT_NE(learn, nullptr) << lang;
        ASSERT_EQ(learn->widgets.size(), 6u) << lang;
        for (int k = 0; k < 6; k++) {
            GuiObject* w = learn->widgets[size_t(k)];
            EXPECT_EQ(w->id, LEARN_BUTTON_PIN_0 + k) << lang;
            EXPECT_EQ(w->type, kGui_Type_Button) << lang;
            EXPECT_NE(w->name.find(std::to_string(k)), std::string::npos) << lang << ": " << w->name;
        }
        EXPECT_EQ(learn->widgets[0]->name, lang == 'E' ? "pin 0" : "pino 0");
        for (int size = 1; size <= 4; size++) {
            app->interfaceSizeIndex = size;
            app->LNchangeResolution();
            ofAppStep(1);
            SCOPED_TRACE(std::string(1, lang) + " interface " + std::to_string(app->faceWidth) + "x" +
                         std::to_string(app->faceHeight));
            learn = panel(127);
            ASSERT_NE(learn, nullptr);
            EXPECT_GE(learn->left, 0);
            EXPECT_GE(learn->top, 0);
            EXPECT_LE(learn->left + learn->width, float(app->faceWidth));
            EXPECT_LE(learn->top + learn->height, float(app->faceHeight));
            for (GuiObject* q : app->gui->panels) {
                if (q == learn || q->type != kGui_Type_Panel) continue;
                bool overlaps = learn->left < q->left + q->width && q->left < learn->left + learn->width &&
                                learn->top < q->top + q->height && q->top < learn->top + learn->height;
                EXPECT_FALSE(overlaps) << "over panel " << q->id;
            }
        }
        app->interfaceSizeIndex = 3;
        app->LNchangeResolution();
    }
}

}  // namespace
