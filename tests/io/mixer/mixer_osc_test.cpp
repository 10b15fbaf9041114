// The mixer driven over real OSC: the address space message by message, with
// the state and the panel pushes after each, bundles, odd arguments, and the
// drain that takes only what was queued when it began.
#include <oscpack/osc/OscOutboundPacketStream.h>

#include <functional>
#include <limits>

#include "mixer_fixture.h"
#include "picture_holds.h"

using iotest::Push;
using iotest::pushLog;

namespace {

class MixerOsc : public iotest::MixerFixture {
protected:
    void SetUp() override {
        // The skip comes before the base SetUp, so without the client no mixer is started and
        // every test of this fixture is skipped, even those that only send raw datagrams.
        if (!iotest::haveOscsend()) GTEST_SKIP() << "oscsend not installed";
        MixerFixture::SetUp();
    }
    // The count is of messages, not packets: a bundle of 100 messages must be drained with 100, or
    // the drain would run before the rest were queued.
    void sendRaw(const osc::OutboundPacketStream& s, size_t messages) {
        ASSERT_TRUE(iotest::sendUdp(port, s.Data(), s.Size()));
        drain(messages);
    }
    // Opens folders in index order and stops at the first holding at least atLeast clips, leaving
    // it open; when none has enough it returns -1 with the last folder still open.
    int folderWithClips(int atLeast) {
        for (int f = 0; f < app->folderCount; f++) {
            app->openFolder = f;
            app->LNchangeFolder();
            if (app->clipCount >= atLeast) return f;
        }
        return -1;
    }
};

// One row of the address table: the message, a check run after the drain, the pushes expected in
// order, and an optional step run before the push log is cleared.
struct OscCase {
    const char* address;
    std::string types;
    std::vector<std::string> values;
    std::function<void(testApp&)> check;
    std::vector<Push> pushes;
    std::function<void(testApp&)> before = nullptr;
};

// Pushes must match in count, order, element id and value kind, with values within 1e-4. A size
// mismatch ends only this helper, since ASSERT returns from the function it sits in, so the table
// loop goes on to the next row.
void expectPushes(const std::vector<Push>& want) {
    const auto& got = pushLog();
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); k++) {
        EXPECT_EQ(got[k].id, want[k].id) << "push " << k;
        EXPECT_EQ(got[k].kind, want[k].kind) << "push " << k;
        EXPECT_NEAR(got[k].value, want[k].value, 1e-4) << "push " << k;
    }
}

// Short names for the value kinds in the expected push lists.
constexpr int F = kGui_Value_Float;
constexpr int I = kGui_Value_Int;

// The expected numbers fit simple scales: speed and feedbackXY take five times the argument, fade
// is pushed as a percent, and step, blink, tempo and invert fit 125 / value ms shown as a rate per
// minute. For example step 0.25 gives 500 ms and 60000 / 500 = 120; invert 0.0146 gives 8561 ms,
// pushed as 480 × 0.0146. Colour and clear fit value × 60000 ms (0.5 gives 30000), clear pushed in
// seconds; zero, negative and tiny arguments give 0.
TEST_F(MixerOsc, AddressSpaceTable) {
    // The rows share one mixer and run in order, and some rely on earlier ones: the near-miss rows
    // expect opacity[0] at 0.25 and layer 1 selected, as left above, and the empty "/layer1/step"
    // row expects the 500 set before it. Reordering rows changes what they prove.
    const std::vector<OscCase> cases = {
        {"/xtra/fade", "f", {"1"}, [](testApp& a) { EXPECT_FLOAT_EQ(a.masterFade, 1.0f); }, {{93, F, 100}}},
        {"/xtra/fade", "f", {"0.25"}, [](testApp& a) { EXPECT_FLOAT_EQ(a.masterFade, 0.25f); }, {{93, F, 25}}},
        {"/layer3", "", {}, [](testApp& a) { EXPECT_EQ(a.selectedLayer, 3); }, {}},
        // Each page address selects its own layer.
        {"/layer5", "", {}, [](testApp& a) { EXPECT_EQ(a.selectedLayer, 5); }, {}},
        {"/layer6", "", {}, [](testApp& a) { EXPECT_EQ(a.selectedLayer, 6); }, {}},
        {"/layer8", "", {}, [](testApp& a) { EXPECT_EQ(a.selectedLayer, 8); }, {}},
        {"/layer1", "", {}, [](testApp& a) { EXPECT_EQ(a.selectedLayer, 1); }, {}},
        {"/layer1/opacity", "f", {"0.25"}, [](testApp& a) { EXPECT_FLOAT_EQ(a.opacity[0], 0.25f); }, {{16, F, 0.25f}}},
        {"/layer4/opacity", "i", {"0"}, [](testApp& a) { EXPECT_FLOAT_EQ(a.opacity[3], 0.0f); }, {{19, F, 0}}},
        // A needed number missing, or text in its place: the message changes nothing.
        {"/layer2/opacity", "s", {"half"}, [](testApp& a) { EXPECT_FLOAT_EQ(a.opacity[1], 0.6f); }, {},
         [](testApp& a) { a.opacity[1] = 0.6f; }},
        {"/layer2/opacity", "", {}, [](testApp& a) { EXPECT_FLOAT_EQ(a.opacity[1], 0.6f); }, {}},
        {"/layer4/speed", "f", {"-0.2"},
         [](testApp& a) {
             // Speed -0.2 is expected as -1 on the mixer and on layer 4's clip, the clip being
             // checked only when that layer has a player; the element is pushed 1.
             EXPECT_FLOAT_EQ(a.speed[3], -1.0f);
             if (auto* clip = a.LNcurrentPlayer(4)) {
                 EXPECT_FLOAT_EQ(clip->getSpeed(), -1.0f);
             }
         },
         {{11, F, 1.0f}}},   // the speed element shows the magnitude
        {"/layer2/speed", "f", {"0"}, [](testApp& a) { EXPECT_FLOAT_EQ(a.speed[1], 0.0f); }, {{9, F, 0}}},
        {"/layer1/step", "f", {"0.25"}, [](testApp& a) { EXPECT_EQ(a.stepPeriod[0], 500u); }, {{48, F, 120}}},
        {"/layer2/step", "f", {"0"}, [](testApp& a) { EXPECT_EQ(a.stepPeriod[1], 0u); }, {{49, F, 0}}},
        {"/layer3/step", "f", {"-1"}, [](testApp& a) { EXPECT_EQ(a.stepPeriod[2], 0u); }, {{50, F, 0}}},
        {"/layer4/step", "f", {"1e-30"}, [](testApp& a) { EXPECT_EQ(a.stepPeriod[3], 0u); }, {{51, F, 0}}},
        {"/layer1/step", "", {}, [](testApp& a) { EXPECT_EQ(a.stepPeriod[0], 500u); }, {}},
        {"/layer3/blink", "f", {"0.5"}, [](testApp& a) { EXPECT_EQ(a.blinkPeriod[2], 250u); }, {{58, F, 240}}},
        {"/layer4/tempo", "f", {"1"}, [](testApp& a) { EXPECT_EQ(a.playheadPeriod[3], 125u); }, {{67, F, 480}}},
        {"/layer1/invert", "f", {"0.125"}, [](testApp& a) { EXPECT_EQ(a.invertPeriod[0], 1000u); }, {{76, F, 60}}},
        {"/layer2/invert", "f", {"0.0146"}, [](testApp& a) { EXPECT_EQ(a.invertPeriod[1], 8561u); },
         {{77, F, 480 * 0.0146f}}},
        {"/layer2/comp5", "", {}, [](testApp& a) { EXPECT_EQ(a.composite[1], 5); }, {{85, I, 5}}},
        {"/layer2/comp0", "", {}, [](testApp& a) { EXPECT_EQ(a.composite[1], 0); }, {{85, I, 0}}},
        {"/layer5/comp3", "", {}, [](testApp& a) { EXPECT_EQ(a.composite[4], 2); }, {{88, I, 2}}},
        {"/layer5/comp1", "", {}, [](testApp& a) { EXPECT_EQ(a.composite[4], 0); }, {{88, I, 0}}},
        {"/layer5/lightPaint", "i", {"1"}, [](testApp& a) { EXPECT_TRUE(a.lightPaint); }, {}},
        {"/layer5/feedback", "i", {"3"}, [](testApp& a) { EXPECT_TRUE(a.feedback); }, {}},
        {"/layer5/mirror", "i", {"1"}, [](testApp& a) { EXPECT_TRUE(a.cameraMirror); }, {}},
        {"/layer5/mirror", "f", {"0.5"}, [](testApp& a) { EXPECT_FALSE(a.cameraMirror); }, {}},
        {"/layer5/pink", "", {},
         [](testApp& a) {
             // Pink is expected to set red and blue of layer 5 only; colorG[0] still at 1 shows
             // layer 1 kept its colour. The following rows weigh red 1, green 2 and blue 4, so one
             // sum checks all three channels at once.
             EXPECT_EQ(a.colorR[4], 1.0f);
             EXPECT_EQ(a.colorG[4], 0.0f);
             EXPECT_EQ(a.colorB[4], 1.0f);
             EXPECT_EQ(a.colorG[0], 1.0f);
         },
         {}},
        {"/layer5/red", "", {},
         [](testApp& a) { EXPECT_EQ(a.colorR[4] + 2 * a.colorG[4] + 4 * a.colorB[4], 1.0f); }, {}},
        {"/layer5/blue", "", {},
         [](testApp& a) { EXPECT_EQ(a.colorR[4] + 2 * a.colorG[4] + 4 * a.colorB[4], 4.0f); }, {}},
        {"/layer5/white", "", {},
         [](testApp& a) { EXPECT_EQ(a.colorR[4] + 2 * a.colorG[4] + 4 * a.colorB[4], 7.0f); }, {}},
        {"/layer5/green", "", {},
         [](testApp& a) { EXPECT_EQ(a.colorR[4] + 2 * a.colorG[4] + 4 * a.colorB[4], 2.0f); }, {}},
        {"/layer5/yellow", "", {},
         [](testApp& a) { EXPECT_EQ(a.colorR[4] + a.colorG[4] + 2 * a.colorB[4], 2.0f); }, {}},
        {"/layer5/clear", "f", {"0.5"}, [](testApp& a) { EXPECT_EQ(a.lightPaintDuration, 30000u); }, {{96, F, 30}}},
        {"/layer5/clear", "f", {"-1"}, [](testApp& a) { EXPECT_EQ(a.lightPaintDuration, 0u); }, {{96, F, 0}}},
        {"/layer5/clear", "f", {"1e9"}, [](testApp& a) { EXPECT_EQ(a.lightPaintDuration, 4294967295u); },
         {{96, F, 4294967.295f}}},
        // The colour-time element is a tempo element: it shows the rate per minute.
        {"/layer5/color", "f", {"0.5"}, [](testApp& a) { EXPECT_EQ(a.colorPeriod[4], 30000u); }, {{72, F, 2}}},
        {"/layer5/color", "f", {"0"}, [](testApp& a) { EXPECT_EQ(a.colorPeriod[4], 0u); }, {{72, F, 0}}},
        {"/layer5/blink", "f", {"0.25"}, [](testApp& a) { EXPECT_EQ(a.blinkPeriod[4], 500u); }, {{60, F, 120}}},
        {"/layer5/feedbackXY", "ff", {"0.1", "0.2"},
         [](testApp& a) {
             // Two floats, 0.1 and 0.2, are expected as 0.5 and 1, and both elements are pushed.
             EXPECT_FLOAT_EQ(a.stretchX, 0.5f);
             EXPECT_FLOAT_EQ(a.stretchY, 1.0f);
         },
         {{97, F, 0.5f}, {98, F, 1.0f}}},
        {"/layer5/feedbackXY", "f", {"0.3"},
         [](testApp& a) {
             // With one float the pair is not applied: the stretch stays as the row before left it
             // and nothing is pushed.
             EXPECT_FLOAT_EQ(a.stretchX, 0.5f);
             EXPECT_FLOAT_EQ(a.stretchY, 1.0f);
         },
         {}},
        {"/layer9/visibility", "i", {"1"}, [](testApp& a) { EXPECT_EQ(a.visibility[7], 1); }, {}},
        {"/layer6/visibility", "i", {"1"}, [](testApp& a) { EXPECT_EQ(a.visibility[5], 1); }, {}},
        {"/layer7/visibility", "i", {"7"}, [](testApp& a) { EXPECT_EQ(a.visibility[6], 1); }, {}},
        {"/layer7/visibility", "i", {"0"}, [](testApp& a) { EXPECT_EQ(a.visibility[6], -1); }, {}},
        // Visibility is shown or hidden, nothing else.
        {"/layer3/visibility", "i", {"2"}, [](testApp& a) { EXPECT_EQ(a.visibility[2], 1); }, {}},
        {"/layer3/visibility", "i", {"-4"}, [](testApp& a) { EXPECT_EQ(a.visibility[2], -1); }, {}},
        {"/layer2/visibility", "f", {"1"}, [](testApp& a) { EXPECT_EQ(a.visibility[1], 1); }, {}},
        {"/layer2/visibility", "", {}, [](testApp& a) { EXPECT_EQ(a.visibility[1], 1); }, {}},
        {"/layer5/visibility", "i", {"1"},
         [](testApp& a) {
             // Showing layer 5 is expected to set cameraReady and bring back to 0 the offsets that
             // the before step made nonzero.
             EXPECT_EQ(a.visibility[4], 1);
             EXPECT_TRUE(a.cameraReady);
             EXPECT_EQ(a.feedbackOffsetX, 0.0f);
             EXPECT_EQ(a.feedbackOffsetY, 0.0f);
         },
         {},
         [](testApp& a) {
             // Nonzero offsets, so their reset on showing can be seen.
             a.feedbackOffsetX = 12;
             a.feedbackOffsetY = -3;
         }},
        {"/layer5/visibility", "i", {"0"},
         [](testApp& a) {
             EXPECT_EQ(a.visibility[4], -1);
             EXPECT_EQ(a.feedbackOffsetX, 7.0f);   // only showing clears the offsets
         },
         {},
         [](testApp& a) { a.feedbackOffsetX = 7; }},
        // Addresses outside the list, and near misses, do nothing.
        {"/layer1/Opacity", "f", {"0.5"}, [](testApp& a) { EXPECT_FLOAT_EQ(a.opacity[0], 0.25f); }, {}},
        {"/layer9", "", {}, [](testApp& a) { EXPECT_EQ(a.selectedLayer, 1); }, {}},
        {"/layer8/visibility", "i", {"1"}, [](testApp& a) { EXPECT_EQ(a.visibility[7], 1); }, {}},
        {"/layer5/comp0", "", {}, [](testApp& a) { EXPECT_EQ(a.composite[4], 0); }, {}},
        {"/layer1/comp3", "", {}, [](testApp& a) { EXPECT_EQ(a.composite[0], 0); }, {}},
        {"/mov/randomDir", "i", {"1"}, [](testApp& a) { EXPECT_EQ(a.thumbLoading, 0); }, {},
         [](testApp& a) { a.thumbLoading = 0; }},
        // Layer 1 shows the folder's last clip; a draw would load the first.
        {"/mov/random", "i", {"0"},
         [](testApp& a) {
             // The fixed random source is removed first, so later rows and tests draw normally
             // whatever the expectation gives.
             ofSetRandomSource(nullptr);
             EXPECT_EQ(a.clipIndex[0], a.clipCount - 1);
         },
         {},
         [](testApp& a) {
             // Two clips at least, so the first and last differ. Layer 1 on page 0 gets the last
             // clip, and a source returning its lower bound makes any draw pick the first, so an
             // unchanged index shows that "i 0" drew nothing.
             ASSERT_GE(a.clipCount, 2);
             a.selectedLayer = 1;
             a.currentPage[0] = 0;
             a.LNclickChangeMovie(a.clipCount - 1);
             ASSERT_EQ(a.clipIndex[0], a.clipCount - 1);
             ofSetRandomSource([](float lo, float) { return lo; });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + c.types + (c.values.empty() ? "" : " " + c.values[0]));
        // Runs ahead of the log clear, so pushes made by the setup are not counted against the
        // row.
        if (c.before) c.before(*app);
        pushLog().clear();
        send(c.address, c.types, c.values);
        c.check(*app);
        expectPushes(c.pushes);
    }
}

TEST_F(MixerOsc, VisibilityPausesAndResumesTheLayersOwnClip) {
    // Layers 1 to 4 are the video layers; each needs a clip for the pause checks below.
    for (int L = 1; L <= 4; L++) ASSERT_NE(app->LNcurrentPlayer(L), nullptr);
    // Layer 1 is selected first, so a pause on layer 3 can be told apart from a pause on the
    // selected layer.
    send("/layer1");
    send("/layer3/visibility", "i", {"1"});
    EXPECT_FALSE(app->LNcurrentPlayer(3)->isPaused());
    send("/layer3/visibility", "i", {"0"});
    EXPECT_EQ(app->visibility[2], -1);
    EXPECT_TRUE(app->LNcurrentPlayer(3)->isPaused());
    // The paused clip is also expected to keep its picture, as holds::pictureHolds checks.
    EXPECT_TRUE(holds::pictureHolds(*app->LNcurrentPlayer(3)));
    EXPECT_FALSE(app->LNcurrentPlayer(1)->isPaused()) << "the selected layer's clip was paused";
    send("/layer3/visibility", "i", {"1"});
    EXPECT_FALSE(app->LNcurrentPlayer(3)->isPaused());
    // Layers without a clip change their visibility and nothing else.
    send("/layer6");
    send("/layer6/visibility", "i", {"0"});
    EXPECT_EQ(app->visibility[5], -1);
    EXPECT_FALSE(app->LNcurrentPlayer(1)->isPaused());
}

TEST_F(MixerOsc, ReverseFlipsTheCurrentClipOnlyOnOne) {
    ofVideoPlayer* clip = app->LNcurrentPlayer(2);
    ASSERT_NE(clip, nullptr);
    // 0.4 gives speed 2 on the clip, the five-times scale of the table.
    send("/layer2/speed", "f", {"0.4"});
    ASSERT_FLOAT_EQ(clip->getSpeed(), 2.0f);
    // Only an argument read as exactly 1 flips the sign; 2 and 0 below leave the reversed speed as
    // it is.
    send("/layer2/reverse", "i", {"1"});
    EXPECT_FLOAT_EQ(app->speed[1], -2.0f);
    EXPECT_FLOAT_EQ(clip->getSpeed(), -2.0f);
    send("/layer2/reverse", "i", {"2"});
    send("/layer2/reverse", "i", {"0"});
    EXPECT_FLOAT_EQ(clip->getSpeed(), -2.0f);
    send("/layer2/reverse", "f", {"1.9"});   // reads as 1
    EXPECT_FLOAT_EQ(app->speed[1], 2.0f);
    EXPECT_FLOAT_EQ(clip->getSpeed(), 2.0f);
}

TEST_F(MixerOsc, GridAndRandomClipsLoadIntoTheSelectedLayer) {
    // The demo data has such a folder: without it the data step failed.
    ASSERT_GE(folderWithClips(45), 0) << "no folder of 45 clips in the data folder " << ofToDataPath("");
    const int layer1Clip = app->clipIndex[0];
    // Corner, first and an inner cell of the 9 x 5 grid, onto layer 2.
    auto cellsLoad = [&] {
        send("/mov/movs/5/9");
        EXPECT_EQ(app->clipIndex[1], 44);
        send("/mov/movs/1/1");
        EXPECT_EQ(app->clipIndex[1], 0);
        send("/mov/movs/3/2");
        EXPECT_EQ(app->clipIndex[1], 7);
    };
    // Layer 2 is selected, so the cells load there and layer 1's clip must not change.
    send("/layer2");
    cellsLoad();
    EXPECT_EQ(app->clipIndex[0], layer1Clip) << "another layer changed";
    send("/layer4");
    // Twenty random draws into layer 4, each expected between 0 and 43.
    for (int k = 0; k < 20; k++) {
        send("/mov/random", "i", {"1"});
        EXPECT_GE(app->clipIndex[3], 0);
        EXPECT_LE(app->clipIndex[3], 43);
    }
    // With layer 5 selected, a grid cell loads into no layer and layer 4 keeps its clip.
    send("/layer5");   // not a video layer: nothing loads
    int before = app->clipIndex[3];
    send("/mov/movs/2/1");
    EXPECT_EQ(app->clipIndex[3], before);

    // The cells are the folder's first 45 clips, whichever thumbnail page
    // the browser shows.
    send("/layer2");
    // The browser is put on thumbnail page 2, yet the cells still name the first 45 clips; it goes
    // back to page 1 afterwards.
    app->showThumbs = 1;
    app->thumbPage = 2;
    cellsLoad();
    app->thumbPage = 1;

    // A grid cell loads into the page the layer shows, and only there: the
    // clip heard and seen is the one asked for.
    app->currentPage[1] = 2;
    const int pageZero = app->clipIndex[1];
    for (int cell : {12, 31}) {
        // The inverse of the cell mapping: cell 12 becomes /mov/movs/3/3 and cell 31 becomes
        // /mov/movs/2/7.
        const std::string address = "/mov/movs/" + std::to_string(cell % 5 + 1) + "/" + std::to_string(cell / 5 + 1);
        SCOPED_TRACE(address);
        send(address);
        EXPECT_EQ(app->clipIndex[2 * 4 + 1], cell);
        ASSERT_NE(app->LNcurrentPlayer(2), nullptr);
        EXPECT_TRUE(app->LNcurrentPlayer(2)->isLoaded());
        EXPECT_EQ(app->clipIndex[1], pageZero) << "page 0 changed";
    }
}

TEST_F(MixerOsc, RandomFolderOnZeroOnlyAndNeverWithoutFolders) {
    ASSERT_GT(app->folderCount, 0);
    app->thumbLoading = 0;
    // Only 0 acts: it starts a folder load, seen as thumbLoading 1, with a folder index inside the
    // count.
    send("/mov/randomDir", "i", {"0"});
    EXPECT_EQ(app->thumbLoading, 1);
    EXPECT_GE(app->openFolder, 0);
    EXPECT_LT(app->openFolder, app->folderCount);
    app->thumbLoading = 0;
    // The load flag is reset by hand between sends, so each send's effect is seen alone.
    send("/mov/randomDir");   // no argument: nothing to act on
    EXPECT_EQ(app->thumbLoading, 0);
    // False carries no value and is read as 0, so it acts.
    send("/mov/randomDir", "F");
    EXPECT_EQ(app->thumbLoading, 1);

    int folders = app->folderCount;
    // With no folders the same message leaves the flag and the folder alone; the count is put back
    // at the end.
    app->folderCount = 0;
    app->thumbLoading = 0;
    app->openFolder = 0;
    send("/mov/randomDir", "i", {"0"});
    EXPECT_EQ(app->thumbLoading, 0);
    EXPECT_EQ(app->openFolder, 0);
    app->folderCount = folders;
}

TEST_F(MixerOsc, NonFiniteArgumentsAreIgnored) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    app->opacity[0] = 0.5f;
    app->speed[1] = 1.0f;
    app->stretchX = app->stretchY = 0.25f;
    char buf[1024];
    osc::OutboundPacketStream s(buf, sizeof buf);
    // Five messages in one bundle, each with a NaN or infinite number where one is read; sendRaw
    // drains all five.
    s << osc::BeginBundleImmediate
      << osc::BeginMessage("/layer1/opacity") << nan << osc::EndMessage
      << osc::BeginMessage("/layer2/speed") << -inf << osc::EndMessage
      << osc::BeginMessage("/xtra/fade") << inf << osc::EndMessage
      << osc::BeginMessage("/layer5/feedbackXY") << 0.1f << nan << osc::EndMessage
      << osc::BeginMessage("/layer1/visibility") << nan << osc::EndMessage
      << osc::EndBundle;
    pushLog().clear();
    sendRaw(s, 5);
    EXPECT_FLOAT_EQ(app->opacity[0], 0.5f);
    EXPECT_FLOAT_EQ(app->speed[1], 1.0f);
    // Expected 0, so the infinite fade was not applied.
    EXPECT_FLOAT_EQ(app->masterFade, 0.0f);
    EXPECT_FLOAT_EQ(app->stretchX, 0.25f);
    EXPECT_FLOAT_EQ(app->stretchY, 0.25f);
    EXPECT_EQ(app->visibility[0], 1);
    // No pushes at all, so no element was shown a non-finite value.
    EXPECT_TRUE(pushLog().empty());
}

TEST_F(MixerOsc, BundleMessagesActInOrderAndTheLastWins) {
    char buf[1024];
    osc::OutboundPacketStream s(buf, sizeof buf);
    // The inner bundle is unpacked in place, so the four messages act in sending order: opacity
    // 0.1 then 0.9, layer 6 then layer 2.
    s << osc::BeginBundleImmediate
      << osc::BeginMessage("/layer3/opacity") << 0.1f << osc::EndMessage
      << osc::BeginMessage("/layer6") << osc::EndMessage
      << osc::BeginBundleImmediate
      << osc::BeginMessage("/layer3/opacity") << 0.9f << osc::EndMessage
      << osc::BeginMessage("/layer2") << osc::EndMessage
      << osc::EndBundle
      << osc::EndBundle;
    sendRaw(s, 4);
    EXPECT_FLOAT_EQ(app->opacity[2], 0.9f);
    EXPECT_EQ(app->selectedLayer, 2);
}

TEST_F(MixerOsc, DrainTakesOnlyWhatWasQueuedWhenItBegan) {
    // While the first message is handled, another arrives (sent from inside
    // its push); the drain leaves it for the next update.
    bool sent = false;
    // Fires on the push for element 16, layer 1's opacity, and sends a second message from inside
    // the drain. Waiting until exactly one is queued makes sure it arrived before the drain ended;
    // the flag keeps it to one send.
    probe->onPush = [&](const Push& p) {
        if (p.id != 16 || sent) return;
        sent = true;
        ASSERT_TRUE(iotest::oscsend(port, "/layer2/opacity", "f", {"0.5"}));
        ASSERT_TRUE(iotest::waitFor([&] { return app->oscReceiver.getNumWaitingMessages() == 1; }));
    };
    send("/layer1/opacity", "f", {"0.75"});
    EXPECT_TRUE(sent);
    EXPECT_FLOAT_EQ(app->opacity[0], 0.75f);
    EXPECT_FLOAT_EQ(app->opacity[1], 1.0f);
    // The late message is still queued after the drain, not handled.
    EXPECT_EQ(app->oscReceiver.getNumWaitingMessages(), 1u);
    // Removed before the next update, so the push of the late message does not run the probe's
    // sender again.
    probe->onPush = nullptr;
    app->LNoscUpdate();
    EXPECT_FLOAT_EQ(app->opacity[1], 0.5f);
}

TEST_F(MixerOsc, FloodIsDrainedInOneUpdateAndTheMixerGoesOn) {
    const int perBundle = 100;
    // Five bundles more than the queue bound holds, so some messages must be dropped.
    const int bundles = int(ofxOscReceiver::kMaxQueued) / perBundle + 5;
    std::vector<char> buf(16384);
    for (int b = 0; b < bundles; b++) {
        osc::OutboundPacketStream s(buf.data(), buf.size());
        s << osc::BeginBundleImmediate;
        for (int k = 0; k < perBundle; k++)
            s << osc::BeginMessage("/layer1/opacity") << float(b * perBundle + k) / 10000.0f << osc::EndMessage;
        s << osc::EndBundle;
        ASSERT_TRUE(iotest::sendUdp(port, s.Data(), s.Size()));
        // Paced, so that only the queue's bound drops messages, not the kernel.
        const uint64_t handled = uint64_t(perBundle) * uint64_t(b + 1);
        ASSERT_TRUE(iotest::waitFor([&] {
            return app->oscReceiver.getNumWaitingMessages() + app->oscReceiver.droppedCount() == handled;
        }));
    }
    app->LNoscUpdate();
    EXPECT_EQ(app->oscReceiver.getNumWaitingMessages(), 0u);
    // The oldest were kept: the last handled is the last that fitted.
    EXPECT_FLOAT_EQ(app->opacity[0], float(ofxOscReceiver::kMaxQueued - 1) / 10000.0f);
    // The mixer still takes new messages after the flood.
    send("/layer1/opacity", "f", {"0.5"});
    EXPECT_FLOAT_EQ(app->opacity[0], 0.5f);
}

TEST_F(MixerOsc, UpdateDrainsTheQueue) {
    ASSERT_TRUE(iotest::oscsend(port, "/layer4/opacity", "f", {"0.125"}));
    ASSERT_TRUE(iotest::waitFor([&] { return app->oscReceiver.getNumWaitingMessages() == 1; }));
    // The frame update runs the drain, leaving nothing queued.
    app->update();
    EXPECT_EQ(app->oscReceiver.getNumWaitingMessages(), 0u);
    EXPECT_FLOAT_EQ(app->opacity[3], 0.125f);
}

}  // namespace

namespace {

// Every address of the space, with arguments of every kind and value, keeps
// the mixer's state within its ranges.
TEST_F(MixerOsc, AnyArgumentsKeepTheStateSound) {
    std::vector<std::string> addresses = {"/xtra/fade", "/mov/random", "/mov/randomDir", "/layer8", "/layer9/visibility"};
    // The empty entry adds each layer's page address itself.
    const char* videoSubs[] = {"", "/visibility", "/reverse", "/opacity", "/speed", "/step", "/blink", "/tempo", "/invert"};
    for (int n = 1; n <= 4; n++)
        for (const char* sub : videoSubs) addresses.push_back("/layer" + std::to_string(n) + sub);
    // comp0 to comp6 on layer 2, both ends included.
    for (int k = 0; k <= 6; k++) addresses.push_back("/layer2/comp" + std::to_string(k));
    for (const char* sub : {"", "/visibility", "/lightPaint", "/feedback", "/mirror", "/red", "/green", "/blue", "/pink",
                            "/yellow", "/white", "/comp1", "/comp2", "/comp3", "/clear", "/color", "/blink", "/feedbackXY"})
        addresses.push_back(std::string("/layer5") + sub);
    for (const char* a : {"/layer6", "/layer6/visibility", "/layer7", "/layer7/visibility"}) addresses.push_back(a);
    // y of 1, 5 and 9 with x of 1, 3 and 5: nine cells, the corners, edges and centre of the grid.
    for (int y = 1; y <= 9; y += 4)
        for (int x = 1; x <= 5; x += 2) addresses.push_back("/mov/movs/" + std::to_string(x) + "/" + std::to_string(y));

    // NaN, both infinities, huge, tiny and denormal floats beside the plain values.
    const float floats[] = {0.0f, 1.0f, -1.0f, 0.5f, 1e-30f, -1e-30f, 1e30f, -1e30f, 3.4e38f,
                            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()};
    // 44 and 45 lie at the end of a 45-cell grid; the last two are the 32-bit extremes.
    const int32_t ints[] = {0, 1, -1, 2, 7, 44, 45, 2147483647, -2147483647 - 1};
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run sends the same sequence; the
    // shift drops the low bits, which repeat on short cycles in such a generator.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 1500; round++) {
        ofxOscMessage m;
        m.setAddress(addresses[next() % addresses.size()]);
        // Zero to three arguments, each a float, an int, a string or an argument of some other
        // kind.
        int args = int(next() % 4);
        for (int k = 0; k < args; k++) {
            switch (next() % 4) {
            case 0: m.addFloatArg(floats[next() % (sizeof floats / sizeof floats[0])]); break;
            case 1: m.addIntArg(ints[next() % (sizeof ints / sizeof ints[0])]); break;
            case 2: m.addStringArg("x"); break;
            default: m.addOtherArg(); break;
            }
        }
        pushLog().clear();
        // Dispatched directly, past the socket and queue, so the 1500 rounds run fast and each
        // message's effect is checked right after it.
        app->LNoscDispatch(m);
        SCOPED_TRACE(m.getAddress());
        // ASSERT stops at the first failing round, and the trace names its address.
        for (const auto& p : pushLog()) ASSERT_TRUE(std::isfinite(p.value)) << "pushed to " << p.id;
        ASSERT_GE(app->selectedLayer, 1);
        ASSERT_LE(app->selectedLayer, 8);
        for (int L = 0; L < 8; L++) {
            ASSERT_TRUE(app->visibility[L] == 1 || app->visibility[L] == -1) << "layer " << L + 1;
            ASSERT_GE(app->composite[L], 0);
            ASSERT_LE(app->composite[L], 6);
            ASSERT_TRUE(std::isfinite(app->opacity[L]));
            ASSERT_TRUE(std::isfinite(app->colorR[L]));
        }
        for (int L = 0; L < 4; L++) ASSERT_TRUE(std::isfinite(app->speed[L]));
        ASSERT_TRUE(std::isfinite(app->masterFade));
        ASSERT_TRUE(std::isfinite(app->stretchX));
        ASSERT_TRUE(std::isfinite(app->stretchY));
        ASSERT_GE(app->openFolder, 0);
        // The max with 1 lets index 0 pass when there are no folders.
        ASSERT_LT(app->openFolder, std::max(app->folderCount, 1));
        for (int s = 0; s < 16; s++) {
            ASSERT_GE(app->clipIndex[s], 0);
            // Each of the 16 clip slots stays below its page's player count, or at 0 when that
            // count is 0.
            ASSERT_LT(app->clipIndex[s], std::max(app->pagePlayerCount[s], 1));
        }
    }
}

}  // namespace

namespace {

// Raw datagrams for what the command-line client cannot send.
std::string blobMessage(const char* address) {
    char buf[256];
    osc::OutboundPacketStream s(buf, sizeof buf);
    const char data[3] = {1, 2, 3};
    // A 3-byte blob, an argument kind the command-line client cannot send.
    s << osc::BeginMessage(address) << osc::Blob(data, 3) << osc::EndMessage;
    return std::string(s.Data(), s.Size());
}

// An address alone, as older senders send it: no type tags at all.
std::string untypedMessage(const std::string& address) {
    std::string bytes = address;
    // Pads with NULs to the next multiple of four, always at least one: "/layer3" (7 bytes) gets 1
    // to make 8, "/layer3/visibility" (18) gets 2 to make 20, and a length already a multiple of
    // four gets 4.
    bytes.append(4 - address.size() % 4, '\0');
    return bytes;
}

// Each kind of address (one float, one int, two floats, none, the learn
// address and one that acts on 0) against every kind of argument, sent by
// the real client or, for blobs and untyped messages, a raw socket.
TEST_F(MixerOsc, EveryNumericKindIsReadAsItsValueAndOthersChangeNothing) {
    // A double 1e300 is expected to reach opacity as the largest float.
    const float big = std::numeric_limits<float>::max();
    // before is called without a check, so every row must give it.
    struct Case {
        const char* address;
        std::string types;
        std::vector<std::string> values;
        std::string raw;   // sent as is when not empty
        std::function<void(testApp&)> before;
        std::function<void(testApp&)> check;
        std::vector<Push> pushes;
    };
    auto opacityAt = [](float v) { return [v](testApp& a) { EXPECT_FLOAT_EQ(a.opacity[2], v); }; };
    auto opacityFrom = [](testApp& a) { a.opacity[2] = 0.3f; };
    auto shown = [](testApp& a) { a.visibility[2] = 1; };
    auto hidden = [](testApp& a) { a.visibility[2] = -1; };
    auto visibilityIs = [](int v) { return [v](testApp& a) { EXPECT_EQ(a.visibility[2], v); }; };
    auto stretchFrom = [](testApp& a) { a.stretchX = a.stretchY = 0.25f; };
    auto stretchIs = [](float x, float y) {
        return [x, y](testApp& a) {
            EXPECT_FLOAT_EQ(a.stretchX, x);
            EXPECT_FLOAT_EQ(a.stretchY, y);
        };
    };
    auto layerOne = [](testApp& a) { a.selectedLayer = 1; };
    auto selected = [](int L) { return [L](testApp& a) { EXPECT_EQ(a.selectedLayer, L); }; };
    // armed(-1) expects no pin armed, since no pin from 0 to 5 equals -1.
    auto unarmed = [](testApp& a) { for (bool& b : a.learnPin) b = false; };
    auto armed = [](int pin) {
        return [pin](testApp& a) {
            for (int k = 0; k < 6; k++) EXPECT_EQ(a.learnPin[k], k == pin) << "pin " << k;
        };
    };
    auto notLoading = [](testApp& a) { a.thumbLoading = 0; };
    auto loading = [](int v) { return [v](testApp& a) { EXPECT_EQ(a.thumbLoading, v); }; };

    // The first argument decides: int, float, double, 64-bit, true as 1 and false as 0 are read as
    // numbers; text, symbol, nil, char, blob or no tag at all change nothing, and "fs" acts while
    // "sf" does not. So learn "f 5.9" arms pin 5, 6 and -1 arm none, and feedbackXY "hT" scales 1
    // and 1 to 5 and 5.
    const std::vector<Case> cases = {
        {"/layer3/opacity", "i", {"0"}, "", opacityFrom, opacityAt(0), {{18, F, 0}}},
        {"/layer3/opacity", "f", {"0.5"}, "", opacityFrom, opacityAt(0.5f), {{18, F, 0.5f}}},
        {"/layer3/opacity", "d", {"0.5"}, "", opacityFrom, opacityAt(0.5f), {{18, F, 0.5f}}},
        {"/layer3/opacity", "d", {"0.75"}, "", opacityFrom, opacityAt(0.75f), {{18, F, 0.75f}}},
        {"/layer3/opacity", "h", {"1"}, "", opacityFrom, opacityAt(1), {{18, F, 1}}},
        {"/layer3/opacity", "T", {}, "", opacityFrom, opacityAt(1), {{18, F, 1}}},
        {"/layer3/opacity", "F", {}, "", opacityFrom, opacityAt(0), {{18, F, 0}}},
        {"/layer3/opacity", "d", {"1e300"}, "", opacityFrom, opacityAt(big), {{18, F, big}}},
        {"/layer3/opacity", "s", {"0.5"}, "", opacityFrom, opacityAt(0.3f), {}},
        {"/layer3/opacity", "S", {"0.5"}, "", opacityFrom, opacityAt(0.3f), {}},
        {"/layer3/opacity", "N", {}, "", opacityFrom, opacityAt(0.3f), {}},
        {"/layer3/opacity", "c", {"a"}, "", opacityFrom, opacityAt(0.3f), {}},
        {"/layer3/opacity", "", {}, "", opacityFrom, opacityAt(0.3f), {}},
        {"/layer3/opacity", "", {}, blobMessage("/layer3/opacity"), opacityFrom, opacityAt(0.3f), {}},
        {"/layer3/opacity", "", {}, untypedMessage("/layer3/opacity"), opacityFrom, opacityAt(0.3f), {}},
        {"/layer3/opacity", "sf", {"x", "0.5"}, "", opacityFrom, opacityAt(0.3f), {}},
        {"/layer3/opacity", "fs", {"0.5", "x"}, "", opacityFrom, opacityAt(0.5f), {{18, F, 0.5f}}},

        {"/layer3/visibility", "d", {"0"}, "", shown, visibilityIs(-1), {}},
        {"/layer3/visibility", "d", {"1"}, "", hidden, visibilityIs(1), {}},
        {"/layer3/visibility", "h", {"0"}, "", shown, visibilityIs(-1), {}},
        {"/layer3/visibility", "h", {"5"}, "", hidden, visibilityIs(1), {}},
        {"/layer3/visibility", "T", {}, "", hidden, visibilityIs(1), {}},
        {"/layer3/visibility", "F", {}, "", shown, visibilityIs(-1), {}},
        {"/layer3/visibility", "s", {"0"}, "", shown, visibilityIs(1), {}},
        {"/layer3/visibility", "N", {}, "", shown, visibilityIs(1), {}},
        {"/layer3/visibility", "", {}, "", shown, visibilityIs(1), {}},
        {"/layer3/visibility", "", {}, blobMessage("/layer3/visibility"), shown, visibilityIs(1), {}},
        {"/layer3/visibility", "", {}, untypedMessage("/layer3/visibility"), shown, visibilityIs(1), {}},

        {"/layer5/feedbackXY", "dd", {"0.1", "0.2"}, "", stretchFrom, stretchIs(0.5f, 1.0f),
         {{97, F, 0.5f}, {98, F, 1.0f}}},
        {"/layer5/feedbackXY", "hT", {"1"}, "", stretchFrom, stretchIs(5, 5), {{97, F, 5}, {98, F, 5}}},
        {"/layer5/feedbackXY", "fs", {"0.1", "x"}, "", stretchFrom, stretchIs(0.25f, 0.25f), {}},
        {"/layer5/feedbackXY", "fN", {"0.1"}, "", stretchFrom, stretchIs(0.25f, 0.25f), {}},
        {"/layer5/feedbackXY", "f", {"0.1"}, "", stretchFrom, stretchIs(0.25f, 0.25f), {}},

        // A page address reads no argument: whatever comes with it, it selects.
        {"/layer3", "", {}, "", layerOne, selected(3), {}},
        {"/layer3", "s", {"x"}, "", layerOne, selected(3), {}},
        {"/layer3", "", {}, blobMessage("/layer3"), layerOne, selected(3), {}},
        {"/layer3", "", {}, untypedMessage("/layer3"), layerOne, selected(3), {}},

        {"/arduino/learn", "i", {"2"}, "", unarmed, armed(2), {}},
        {"/arduino/learn", "h", {"3"}, "", unarmed, armed(3), {}},
        {"/arduino/learn", "d", {"4"}, "", unarmed, armed(4), {}},
        {"/arduino/learn", "f", {"5.9"}, "", unarmed, armed(5), {}},
        {"/arduino/learn", "T", {}, "", unarmed, armed(1), {}},
        {"/arduino/learn", "F", {}, "", unarmed, armed(0), {}},
        {"/arduino/learn", "s", {"2"}, "", unarmed, armed(-1), {}},
        {"/arduino/learn", "", {}, "", unarmed, armed(-1), {}},
        {"/arduino/learn", "i", {"6"}, "", unarmed, armed(-1), {}},
        {"/arduino/learn", "i", {"-1"}, "", unarmed, armed(-1), {}},

        {"/mov/randomDir", "F", {}, "", notLoading, loading(1), {}},
        {"/mov/randomDir", "d", {"0"}, "", notLoading, loading(1), {}},
        {"/mov/randomDir", "T", {}, "", notLoading, loading(0), {}},
        {"/mov/randomDir", "", {}, "", notLoading, loading(0), {}},
        {"/mov/randomDir", "s", {"0"}, "", notLoading, loading(0), {}},
    };
    // The randomDir rows need a folder to open.
    ASSERT_GT(app->folderCount, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + (c.raw.empty() ? c.types : "(raw " + std::to_string(c.raw.size()) +
                                                                     " bytes)") +
                     (c.values.empty() ? "" : " " + c.values[0]));
        c.before(*app);
        pushLog().clear();
        // Raw bytes bypass the client and are drained as one message.
        if (c.raw.empty()) {
            send(c.address, c.types, c.values);
        } else {
            ASSERT_TRUE(iotest::sendUdp(port, c.raw));
            drain();
        }
        c.check(*app);
        // Only the pushes of the message: the learn buttons are shown at the next board step.
        expectPushes(c.pushes);
    }
    // No pin is left armed after the table.
    for (bool& b : app->learnPin) b = false;
}

// A clock for the console-line limits, stepped by hand.
struct LineClock {
    // A fixed start, so the intervals below are counted from a known time.
    uint64_t ms = 1000000;
    // Installed as the receiver's clock for the console-line limits; the destructor removes it so
    // nothing after keeps the hand clock.
    LineClock() { ofxOscSetClock([this] { return ms; }); }
    ~LineClock() { ofxOscSetClock(nullptr); }
};

long linesWith(const std::string& out, const std::string& text) {
    long n = 0;
    // Counts non-overlapping occurrences, starting each search past the previous match.
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + text.size())) n++;
    return n;
}

TEST_F(MixerOsc, AFloodOfUnusableArgumentsGivesOneLineEveryFewSecondsWithACount) {
    LineClock clock;
    app->opacity[0] = 0.4f;
    // Values the unusable messages must leave as they are.
    app->stepPeriod[1] = 500;
    app->visibility[2] = 1;
    const uint64_t before = ofxOscUnusableCount();
    // 3000 messages in bundles: text, missing and blob arguments to three kinds of address.
    const int bundles = 30, perBundle = 100;
    std::vector<char> buf(16384);
    testing::internal::CaptureStderr();
    for (int b = 0; b < bundles; b++) {
        osc::OutboundPacketStream s(buf.data(), buf.size());
        s << osc::BeginBundleImmediate;
        const char data[2] = {0, 1};
        for (int k = 0; k < perBundle; k++) {
            switch (k % 3) {
            case 0: s << osc::BeginMessage("/layer1/opacity") << "half" << osc::EndMessage; break;
            case 1: s << osc::BeginMessage("/layer2/step") << osc::EndMessage; break;
            default: s << osc::BeginMessage("/layer3/visibility") << osc::Blob(data, 2) << osc::EndMessage; break;
            }
        }
        s << osc::EndBundle;
        // Each bundle is drained in full before the next is sent, so the queue bound drops none.
        sendRaw(s, size_t(perBundle));
    }
    std::string flood = testing::internal::GetCapturedStderr();
    // One line for the whole flood, since the clock never moved during it.
    EXPECT_EQ(linesWith(flood, "\n"), 1) << flood.substr(0, 3000);
    EXPECT_EQ(linesWith(flood, "ofxOscMessage: "), 1);
    EXPECT_NE(flood.find("changes nothing"), std::string::npos) << flood;
    // Every one of the 3000 is counted, though only one line was printed.
    EXPECT_EQ(ofxOscUnusableCount(), before + uint64_t(bundles * perBundle));
    EXPECT_FLOAT_EQ(app->opacity[0], 0.4f);
    EXPECT_EQ(app->stepPeriod[1], 500u);
    EXPECT_EQ(app->visibility[2], 1);

    // The next line comes only after the interval, and tells the count so far.
    clock.ms += 4999;
    // 4999 ms after the flood's line another unusable message prints nothing; 1 ms more and the
    // next one prints, so the interval is 5000 ms.
    testing::internal::CaptureStderr();
    send("/layer1/opacity", "s", {"x"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    clock.ms += 1;
    testing::internal::CaptureStderr();
    send("/layer2/speed");
    std::string later = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesWith(later, "\n"), 1) << later;
    // The count so far is before + 3000 + 2: the flood, the silent text message and this empty
    // speed message.
    EXPECT_NE(later.find(std::to_string(before + uint64_t(bundles * perBundle) + 2) + " message(s)"),
              std::string::npos) << later;
    EXPECT_NE(later.find("/layer2/speed"), std::string::npos) << later;
}

// The mixer told to listen on 127.0.0.1 only.
class MixerOscLocal : public iotest::MixerFixture {
protected:
    std::string started;
    // A member, so it is set as the fixture is built, before SetUp starts the mixer and its
    // receiver binds.
    testsupport::ScopedEnv address{"LUNARDE_OSC_ADDRESS", "127.0.0.1"};
    void SetUp() override {
        // Stdout is captured across start-up to read the listening line.
        testing::internal::CaptureStdout();
        MixerFixture::SetUp();
        started = testing::internal::GetCapturedStdout();
    }
};

TEST_F(MixerOscLocal, AnotherLocalAddressIsNotHeard) {
    EXPECT_EQ(app->oscAddress, "127.0.0.1");
    EXPECT_EQ(app->oscReceiver.getBoundAddress(), "127.0.0.1");
    EXPECT_NE(started.find("listening for osc messages on port " + std::to_string(port) + " at 127.0.0.1\n"),
              std::string::npos) << started;
    // One opacity message as raw bytes, for senders on other local addresses.
    auto opacity = [](float v) {
        char buf[64];
        osc::OutboundPacketStream s(buf, sizeof buf);
        s << osc::BeginMessage("/layer1/opacity") << v << osc::EndMessage;
        return std::string(s.Data(), s.Size());
    };
    // Opacity 1, so any message heard would change it.
    app->opacity[0] = 1.0f;
    // 127.0.0.2 is this machine too, on the loopback; so is ::1.
    ASSERT_TRUE(iotest::sendUdpTo("127.0.0.2", port, opacity(0.2f)));
    ASSERT_TRUE(iotest::sendUdpTo("::1", port, opacity(0.3f)));
    ASSERT_TRUE(iotest::sendUdpTo("127.0.0.1", port, opacity(0.5f)));
    // One socket reads in order: had the first two been heard, they would be queued before it.
    ASSERT_TRUE(iotest::waitFor([&] { return app->oscReceiver.getNumWaitingMessages() >= 1; }));
    // Exactly one queued: the message sent to 127.0.0.1.
    EXPECT_EQ(app->oscReceiver.getNumWaitingMessages(), 1u);
    pushLog().clear();
    app->LNoscUpdate();
    EXPECT_FLOAT_EQ(app->opacity[0], 0.5f);
    ASSERT_EQ(pushLog().size(), 1u);
    EXPECT_FLOAT_EQ(pushLog()[0].value, 0.5f);
    // Nothing dropped, so the other two never reached the queue at all.
    EXPECT_EQ(app->oscReceiver.droppedCount(), 0u);
}

}  // namespace
