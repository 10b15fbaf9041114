// The mixer with a fake Firmata board on a pseudo-terminal: reporting asked
// once when the board is ready, pins that have not reported left alone, each
// kind of patch at the readings 0, 512 and 1023, and a board that goes away.
#include <algorithm>
#include <functional>
#include <memory>

#include "mixer_fixture.h"

using iotest::analogMessage;
using iotest::ArduinoClock;
using iotest::Push;
using iotest::pushLog;

namespace {

using Bytes = std::vector<unsigned char>;

class MixerArduino : public iotest::BoardMixerFixture {
protected:
    // Sends one reading (wrapped in junk and a sysex, which the link skips)
    // and runs the polling until the mixer has it.
    void reading(int pin, int value) {
        Bytes bytes = {0x33, 0xF0, 0x79, 0x02, 0x05, 0x41, 0xF7, 0x90, 0x01, 0x00};
        Bytes analog = analogMessage(pin, value);
        bytes.insert(bytes.end(), analog.begin(), analog.end());
        board().send(bytes);
        ASSERT_TRUE(iotest::waitFor([&] {
            app->LNarduinoUpdate();
            return app->arduino.getAnalog(pin) == value;
        })) << "reading " << value << " on pin " << pin << " did not arrive";
    }
};

TEST_F(MixerArduino, ReportingIsAskedOnceWhenTheBoardIsReady) {
    for (int k = 0; k < 3; k++) app->LNarduinoUpdate();
    EXPECT_TRUE(board().received().empty()) << "sent before the 4 seconds were up";
    EXPECT_FALSE(app->analogReportingSent);
    ArduinoClock::ms() += 3999;
    app->LNarduinoUpdate();
    EXPECT_TRUE(board().received().empty());
    ArduinoClock::ms() += 1;
    app->LNarduinoUpdate();
    EXPECT_EQ(board().received(), (Bytes{0xC0, 2, 0xC1, 2, 0xC2, 2, 0xC3, 2, 0xC4, 2, 0xC5, 2}));
    EXPECT_TRUE(app->analogReportingSent);
    for (int k = 0; k < 5; k++) app->update();
    EXPECT_TRUE(board().received().empty()) << "asked again";
}

TEST_F(MixerArduino, DefaultPatchesLeaveSilentPinsAloneAndPinFiveDrivesLayerSeven) {
    makeReady();
    pushLog().clear();
    for (int k = 0; k < 3; k++) app->LNarduinoUpdate();
    for (int L = 1; L <= 8; L++) EXPECT_FLOAT_EQ(app->opacity[L - 1], 1.0f) << "layer " << L;
    EXPECT_TRUE(pushLog().empty());

    reading(5, 512);
    EXPECT_FLOAT_EQ(app->opacity[6], 512.0f / 1023.0f);
    EXPECT_FLOAT_EQ(app->opacity[5], 1.0f);
    for (int L = 1; L <= 5; L++) EXPECT_FLOAT_EQ(app->opacity[L - 1], 1.0f) << "layer " << L;

    // The patched parameter follows its pin in every update.
    app->opacity[6] = 0.9f;
    pushLog().clear();
    app->LNarduinoUpdate();
    EXPECT_FLOAT_EQ(app->opacity[6], 512.0f / 1023.0f);
    ASSERT_EQ(pushLog().size(), 1u);
    EXPECT_EQ(pushLog()[0].id, 22);
    EXPECT_NEAR(pushLog()[0].value, 512.0f / 1023.0f, 1e-6);
}

TEST_F(MixerArduino, PatchTable) {
    constexpr int F = kGui_Value_Float;
    constexpr int I = kGui_Value_Int;
    struct Case {
        const char* patch;
        int pin;
        int value;
        std::function<void(testApp&)> check;
        std::vector<Push> pushes;
    };
    const double half = 512.0 / 1023.0;
    const float tHalf = float(half * 480.0);
    const std::vector<Case> cases = {
        {"layerOpacity7", 5, 0, [](testApp& a) { EXPECT_FLOAT_EQ(a.opacity[6], 0.0f); }, {{22, F, 0}}},
        {"layerOpacity7", 5, 1023, [](testApp& a) { EXPECT_FLOAT_EQ(a.opacity[6], 1.0f); }, {{22, F, 1}}},
        {"layerOpacity6", 2, 512, [&](testApp& a) { EXPECT_FLOAT_EQ(a.opacity[5], float(half)); },
         {{21, F, float(half)}}},
        {"timeStep2", 0, 0, [](testApp& a) { EXPECT_EQ(a.stepPeriod[1], 0u); }, {{49, F, 0}}},
        {"timeStep2", 0, 512, [&](testApp& a) { EXPECT_EQ(a.stepPeriod[1], uint32_t(60000.0 / tHalf)); },
         {{49, F, tHalf}}},
        {"timeStep2", 0, 1023, [](testApp& a) { EXPECT_EQ(a.stepPeriod[1], 125u); }, {{49, F, 480}}},
        {"timeBlink6", 1, 1023, [](testApp& a) { EXPECT_EQ(a.blinkPeriod[5], 125u); }, {{61, F, 480}}},
        {"timePlayheadRandom4", 1, 512, [&](testApp& a) { EXPECT_EQ(a.playheadPeriod[3], uint32_t(60000.0 / tHalf)); },
         {{67, F, tHalf}}},
        {"timeColorRandom8", 3, 1023, [](testApp& a) { EXPECT_EQ(a.colorPeriod[7], 125u); }, {{75, F, 480}}},
        {"timeColorRandom5", 3, 0, [](testApp& a) { EXPECT_EQ(a.colorPeriod[4], 0u); }, {{72, F, 0}}},
        {"timeInvert7", 4, 1023, [](testApp& a) { EXPECT_EQ(a.invertPeriod[6], 125u); }, {{82, F, 480}}},
        {"layerComposite3", 1, 0, [](testApp& a) { EXPECT_EQ(a.composite[2], 0); }, {{86, I, 0}}},
        {"layerComposite3", 1, 512, [](testApp& a) { EXPECT_EQ(a.composite[2], 3); }, {{86, I, 3}}},
        {"layerComposite7", 1, 1023, [](testApp& a) { EXPECT_EQ(a.composite[6], 6); }, {{90, I, 6}}},
        {"layerSpeed1", 2, 1023,
         [](testApp& a) {
             EXPECT_FLOAT_EQ(a.speed[0], 5.0f);
             ASSERT_NE(a.LNcurrentPlayer(1), nullptr);
             EXPECT_FLOAT_EQ(a.LNcurrentPlayer(1)->getSpeed(), 5.0f);
         },
         {{8, F, 5}}},
        {"layerSpeed1", 2, 512, [&](testApp& a) { EXPECT_FLOAT_EQ(a.speed[0], float(5.0 * half)); },
         {{8, F, float(5.0 * half)}}},
        // The whole travel is silent to full, on the clip heard (the current page's).
        {"layerVolume2", 0, 1023,
         [](testApp& a) {
             EXPECT_FLOAT_EQ(a.volume[1], 256.0f);
             EXPECT_EQ(a.LNcurrentPlayer(2)->getVolume(), 256);
         },
         {{41, F, 256}}},
        {"layerVolume2", 0, 0,
         [](testApp& a) {
             EXPECT_FLOAT_EQ(a.volume[1], 0.0f);
             EXPECT_EQ(a.LNcurrentPlayer(2)->getVolume(), 0);
         },
         {{41, F, 0}}},
        {"layerVolume3", 0, 512,
         [&](testApp& a) {
             EXPECT_FLOAT_EQ(a.volume[2], float(256.0 * half));
             EXPECT_EQ(a.LNcurrentPlayer(3)->getVolume(), int(256.0 * half));
         },
         {{42, F, float(256.0 * half)}}},
        {"layerPlayhead3", 0, 512,
         [&](testApp& a) {
             ASSERT_NE(a.LNcurrentPlayer(3), nullptr);
             EXPECT_NEAR(a.LNcurrentPlayer(3)->getPosition(), half, 0.01);
         },
         {{26, F, float(half)}}},
        {"masterFader", 4, 512, [&](testApp& a) { EXPECT_FLOAT_EQ(a.masterFade, float(half)); },
         {{93, F, float(100.0 * half)}}},
        {"textHorPos", 3, 1023, [](testApp& a) { EXPECT_EQ(a.textX, a.outWidth); }, {{83, F, 100}}},
        {"textHorPos", 3, 512, [&](testApp& a) { EXPECT_EQ(a.textX, int(a.outWidth * half)); },
         {{83, F, float(100.0 * half)}}},
        {"textVertPos", 3, 1023, [](testApp& a) { EXPECT_EQ(a.textY, a.outHeight); }, {{94, F, 100}}},
        {"lightPaintTime", 4, 1023, [](testApp& a) { EXPECT_EQ(a.lightPaintDuration, 1000u); }, {{96, F, 1}}},
        {"lightPaintTime", 4, 512, [](testApp& a) { EXPECT_EQ(a.lightPaintDuration, 500u); }, {{96, F, float(half)}}},
        {"lightPaintTime", 4, 0, [](testApp& a) { EXPECT_EQ(a.lightPaintDuration, 0u); }, {{96, F, 0}}},
        {"lightPaintStretchX", 5, 1023, [](testApp& a) { EXPECT_FLOAT_EQ(a.stretchX, 1.0f); }, {{97, F, 1}}},
        {"lightPaintStretchY", 5, 0, [](testApp& a) { EXPECT_FLOAT_EQ(a.stretchY, 0.0f); }, {{98, F, 0}}},
        {"lightPaintStretchSpeed", 5, 512, [&](testApp& a) { EXPECT_FLOAT_EQ(a.stretchSpeed, float(half)); },
         {{99, F, float(half)}}},
        // Names that match no row do nothing.
        {"timeRot3D", 0, 700, [](testApp& a) { EXPECT_EQ(a.rotationPeriod3D, 0u); }, {}},
        {"layerOpacity9", 0, 700, [](testApp&) {}, {}},
        {"", 0, 701, [](testApp&) {}, {}},
    };
    makeReady();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.patch) + " pin " + std::to_string(c.pin) + " = " + std::to_string(c.value));
        for (auto& p : app->pinPatch) p.clear();
        app->pinPatch[c.pin] = c.patch;
        reading(c.pin, c.value);
        pushLog().clear();
        app->LNarduinoUpdate();
        c.check(*app);
        const auto& got = pushLog();
        ASSERT_EQ(got.size(), c.pushes.size());
        for (size_t k = 0; k < got.size(); k++) {
            EXPECT_EQ(got[k].id, c.pushes[k].id);
            EXPECT_EQ(got[k].kind, c.pushes[k].kind);
            EXPECT_NEAR(got[k].value, c.pushes[k].value, 1e-4);
        }
    }
}

// The knob acts on the clip heard, whatever page the layer plays; the other
// pages take the layer's volume when they become current.
TEST_F(MixerArduino, VolumePatchActsOnTheCurrentPage) {
    makeReady();
    for (auto& p : app->pinPatch) p.clear();
    app->pinPatch[2] = "layerVolume3";
    app->currentPage[2] = 2;
    reading(2, 300);
    app->LNarduinoUpdate();
    const int v = int(256.0 * 300 / 1023.0);
    EXPECT_EQ(app->LNcurrentPlayer(3)->getVolume(), v);
    EXPECT_EQ(app->LNslotPlayer(0 * 4 + 2)->getVolume(), 256);
    EXPECT_EQ(app->LNslotPlayer(3 * 4 + 2)->getVolume(), 256);
    app->pinPatch[2].clear();
    app->selectedLayer = 3;
    app->keyPressed(OF_KEY_PAGE_DOWN);   // page 3 becomes current
    EXPECT_EQ(app->currentPage[2], 3);
    EXPECT_EQ(app->LNcurrentPlayer(3)->getVolume(), v);
}

// The playhead knob seeks the clip shown on the layer's current page: that
// player shows the frame at the knob's fraction, and the other pages' clips
// stay where they are.
TEST_F(MixerArduino, PlayheadPatchSeeksTheClipShown) {
    makeReady();
    for (auto& p : app->pinPatch) p.clear();
    app->pinPatch[4] = "layerPlayhead3";
    app->currentPage[2] = 1;
    ofVideoPlayer* shown = app->LNcurrentPlayer(3);
    ofVideoPlayer* other = app->LNslotPlayer(0 * 4 + 2);
    ASSERT_TRUE(shown && other && shown != other);
    ASSERT_TRUE(iotest::waitFor([&] {
        ofMovieServiceTask();
        return shown->isReady() && other->isReady();
    }));
    // Paused, so that what is read is where the knob put them.
    shown->setPaused(true);
    other->setPaused(true);
    other->setPosition(0.25f);
    const int frames = shown->getTotalNumFrames();
    ASSERT_GT(frames, 4);
    for (int value : {700, 100, 1023, 0}) {
        SCOPED_TRACE("reading " + std::to_string(value));
        reading(4, value);
        app->LNarduinoUpdate();
        const double fraction = value / 1023.0;
        EXPECT_NEAR(shown->getPosition(), fraction, 1e-3);
        // The frame whose time span holds the fraction (either one on a boundary).
        const int lo = std::min(int(fraction * frames - 0.01), frames - 1);
        const int hi = std::min(int(fraction * frames + 0.01), frames - 1);
        EXPECT_TRUE(iotest::waitFor([&] {
            ofMovieServiceTask();
            const int f = shown->getCurrentFrame();
            return f == std::max(lo, 0) || f == hi;
        })) << "shows frame " << shown->getCurrentFrame() << ", wants " << hi;
        EXPECT_FLOAT_EQ(other->getPosition(), 0.25f);
    }
}

TEST_F(MixerArduino, HigherPinWinsAndOscIsOverriddenAtTheNextUpdate) {
    if (!iotest::haveOscsend()) GTEST_SKIP() << "oscsend not installed";
    makeReady();
    for (auto& p : app->pinPatch) p.clear();
    app->pinPatch[1] = "layerOpacity2";
    app->pinPatch[4] = "layerOpacity2";
    reading(1, 100);
    reading(4, 900);
    app->LNarduinoUpdate();
    EXPECT_FLOAT_EQ(app->opacity[1], 900.0f / 1023.0f);

    // OSC comes after the board within one update, the board again at the next.
    ASSERT_TRUE(iotest::oscsend(port, "/layer2/opacity", "f", {"0.25"}));
    ASSERT_TRUE(iotest::waitFor([&] { return app->oscReceiver.getNumWaitingMessages() == 1; }));
    app->update();
    EXPECT_FLOAT_EQ(app->opacity[1], 0.25f);
    app->update();
    EXPECT_FLOAT_EQ(app->opacity[1], 900.0f / 1023.0f);
}

TEST_F(MixerArduino, BoardThatGoesAwayLeavesTheMixerRunning) {
    makeReady();
    reading(0, 700);
    EXPECT_FLOAT_EQ(app->opacity[0], 700.0f / 1023.0f);
    board().closeBoard();
    testing::internal::CaptureStdout();
    for (int k = 0; k < 10; k++) app->update();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("has gone"), std::string::npos) << out;
    EXPECT_FALSE(app->arduino.isConnected());
    // Its last reading no longer overrides the opacity.
    app->opacity[0] = 0.2f;
    app->update();
    EXPECT_FLOAT_EQ(app->opacity[0], 0.2f);
    // Whole frames, drawing included (the first builds the panels). The clock
    // stays short of a reopen attempt: the pseudo-terminal's name may already
    // belong to another process's (the reopening has its own test, on a path of its own).
    ArduinoClock::ms() += 1500;
    ofAppStep(3);
    app->opacity[0] = 0.2f;
    ofAppStep(2);
    EXPECT_FLOAT_EQ(app->opacity[0], 0.2f);
}

// The board's device as a link to a pseudo-terminal that is removed and made
// anew, as a USB serial board unplugged and plugged in again at the same path.
struct PluggableBoard {
    testsupport::TempDir dir{"lunarde-mixer-board"};
    std::string path = dir / "board";
    std::unique_ptr<iotest::FakeBoard> fake;
    bool plug() {
        fake.reset(new iotest::FakeBoard());
        ::unlink(path.c_str());
        return fake->ok() && ::symlink(fake->slaveName().c_str(), path.c_str()) == 0;
    }
    void unplug() {
        ::unlink(path.c_str());
        fake.reset();
    }
};

PluggableBoard& pluggable() {
    static PluggableBoard b;
    return b;
}

class MixerReplugged : public iotest::MixerFixture {
protected:
    std::string serialDevice() override { return pluggable().path; }
    void SetUp() override {
        ASSERT_TRUE(pluggable().plug());
        MixerFixture::SetUp();
        pluggable().fake->releaseSlave();
    }
    void TearDown() override {
        MixerFixture::TearDown();
        pluggable().unplug();
    }
    void reading(int pin, int value) {
        pluggable().fake->send(analogMessage(pin, value));
        ASSERT_TRUE(iotest::waitFor([&] {
            app->LNarduinoUpdate();
            return app->arduino.getAnalog(pin) == value;
        })) << "reading " << value << " on pin " << pin << " did not arrive";
    }
};

TEST_F(MixerReplugged, BoardPluggedInAgainIsReopenedAndDrivesItsPatchesAgain) {
    ArduinoClock::ms() += 4000;
    app->LNarduinoUpdate();
    EXPECT_EQ(pluggable().fake->received(), (Bytes{0xC0, 2, 0xC1, 2, 0xC2, 2, 0xC3, 2, 0xC4, 2, 0xC5, 2}));
    reading(0, 700);
    EXPECT_FLOAT_EQ(app->opacity[0], 700.0f / 1023.0f);

    pluggable().unplug();
    testing::internal::CaptureStdout();
    // Gone: frames go on, its reading no longer overrides the opacity, and
    // the attempts to reopen a device that is not there say nothing.
    app->opacity[0] = 0.2f;
    for (int k = 0; k < 20; k++) {
        ArduinoClock::ms() += 500;
        app->update();
        EXPECT_FLOAT_EQ(app->opacity[0], 0.2f) << "frame " << k;
    }
    std::string gone = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(gone.begin(), gone.end(), '\n'), 1) << gone;
    EXPECT_NE(gone.find("has gone"), std::string::npos) << gone;

    // Plugged in again: reopened within 2 seconds, with one line.
    ASSERT_TRUE(pluggable().plug());
    testing::internal::CaptureStdout();
    bool back = false;
    for (int k = 0; k < 5 && !back; k++) {
        ArduinoClock::ms() += 500;
        app->LNarduinoUpdate();
        back = app->arduino.isConnected();
    }
    std::string reopened = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(back) << "not reopened within 2.5 s";
    pluggable().fake->releaseSlave();
    EXPECT_EQ(std::count(reopened.begin(), reopened.end(), '\n'), 1) << reopened;
    EXPECT_NE(reopened.find(pluggable().path), std::string::npos) << reopened;
    EXPECT_FALSE(app->analogReportingSent);

    // The handshake again: the 4-second wait, then the request for reports, once.
    ArduinoClock::ms() += 3999;
    app->LNarduinoUpdate();
    EXPECT_TRUE(pluggable().fake->received().empty()) << "asked before the board was ready";
    ArduinoClock::ms() += 1;
    app->LNarduinoUpdate();
    EXPECT_EQ(pluggable().fake->received(), (Bytes{0xC0, 2, 0xC1, 2, 0xC2, 2, 0xC3, 2, 0xC4, 2, 0xC5, 2}));
    EXPECT_FLOAT_EQ(app->opacity[0], 0.2f) << "a pin that has not reported since drives nothing";
    for (int k = 0; k < 3; k++) app->update();
    EXPECT_TRUE(pluggable().fake->received().empty()) << "asked again";

    // Readings resume.
    reading(0, 300);
    EXPECT_FLOAT_EQ(app->opacity[0], 300.0f / 1023.0f);
    app->opacity[0] = 0.9f;
    app->update();
    EXPECT_FLOAT_EQ(app->opacity[0], 300.0f / 1023.0f);
}

}  // namespace
