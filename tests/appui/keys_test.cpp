// The keyboard map, through the window's own key path: tables of state
// before and after each key.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>

#include "GuiPanel.h"
#include "GuiSlider.h"
#include "appui_support.h"
#include "picture_holds.h"

using namespace apptest;
using namespace appui;

namespace {

// Key codes as the mixer receives them; special keys are GLUT code + 256.
enum {
    // GLUT numbers F1 to F12 as 1 to 12 and left, up, right, down, page up, page down, home and
    // end as 100 to 107, so LEFT is 100 + 256 = 356.
    F1 = 257, F4 = 260, F11 = 267, F12 = 268, LEFT = 356, UP = 357, RIGHT = 358, DOWN = 359,
    // Enter and Backspace are plain character codes below 256, so press sends them as ordinary
    // keys.
    PGUP = 360, PGDN = 361, HOME = 362, END = 363, ENTER = 13, DEL = 8 /* Backspace */
};

// Codes from 256 up go through the special-key path with the offset taken off; the rest are sent
// as characters.
void press(int key) {
    if (key >= 256) ofInjectSpecialKey(key - 256);
    else ofInjectKey((unsigned char)key);
}

// Searches every panel for a slider with this id and returns its value, or -1 when none matches,
// which no check here expects.
float sliderValue(testApp& a, int id) {
    for (GuiObject* p : a.gui->panels)
        for (GuiObject* w : static_cast<GuiPanel*>(p)->widgets)
            if (w->id == id && w->type == kGui_Type_Slider) return static_cast<GuiSlider*>(w)->value;
    return -1;
}

// Counts entries whose names do not start with a dot, so . and .. are left out; a folder that
// cannot be opened counts 0.
int filesIn(const std::string& dir) {
    int n = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

class Keys : public ::testing::Test {
protected:
    void SetUp() override {
        // In name order the digits come before the recordings folder.
        data.folder("01 first", {"red", "blue", "grey", "white"});
        data.folder("02 second", {"c0", "c1", "c2"});
        data.folder("_Recordings", {});
        // Two images give layer 7 a list of two, which the image-key cases wrap through.
        data.image("one.png", "color=c=red:s=32x32");
        data.image("two.png", "color=c=blue:s=32x32");
        addLanguageFiles(data);
        m.reset(new Mixer(data));
        m->frames(1);   // the panels, which show pushed values
    }
    void TearDown() override { m.reset(); }
    testApp& a() { return m->app(); }
    DataDir data;
    std::unique_ptr<Mixer> m;
};

}  // namespace

// RIGHT moves the speed 0.05 away from zero, caps positive speeds at 5 (4.98 gives 5), leaves 0 at
// 0, and in these cases has no floor for negatives (-6 gives -6.05); LEFT moves 0.05 toward zero
// and lands on 0 below a magnitude of 0.1 (0.08 and -0.09 give 0).
TEST_F(Keys, SpeedStepsAndTheirLimits) {
    struct Case { int key; float before, after; };
    const Case cases[] = {
        {RIGHT, 0, 0},      {RIGHT, 1, 1.05f},   {RIGHT, 4.98f, 5},  {RIGHT, 5, 5},
        {RIGHT, -1, -1.05f}, {RIGHT, -6, -6.05f},
        {LEFT, 0.08f, 0},   {LEFT, -0.09f, 0},   {LEFT, 0.1f, 0.05f}, {LEFT, 1, 0.95f},
        {LEFT, -0.3f, -0.25f}, {LEFT, -0.1f, -0.05f},
    };
    // speed holds an entry per layer 1 to 4, indexed layer - 1; each case writes it directly, then
    // checks the key's result in the array, the player and the slider.
    for (int layer : {1, 4}) {
        a().selectedLayer = layer;
        for (const Case& c : cases) {
            a().speed[layer - 1] = c.before;
            press(c.key);
            std::string what = "layer " + std::to_string(layer) + (c.key == RIGHT ? " right " : " left ") +
                               std::to_string(c.before);
            EXPECT_NEAR(a().speed[layer - 1], c.after, 1e-6) << what;
            ofVideoPlayer* p = a().LNcurrentPlayer(layer);
            ASSERT_NE(p, nullptr);
            EXPECT_NEAR(p->getSpeed(), c.after, 1e-6) << what;
            // The layer's speed slider has id 7 + layer and shows the magnitude, e.g. slider 11
            // shows 1.05 for layer 4 at -1.05.
            EXPECT_NEAR(sliderValue(a(), 7 + layer), std::fabs(c.after), 1e-4) << what << " on the slider";
        }
    }
    // Not a video layer: nothing changes.
    a().selectedLayer = 6;
    // Copies the first four speeds so memcmp can show the keys left them untouched on layer 6.
    float before[4];
    std::memcpy(before, a().speed, sizeof before);
    press(RIGHT);
    press(LEFT);
    EXPECT_EQ(std::memcmp(before, a().speed, sizeof before), 0);
}

TEST_F(Keys, CommandTable) {
    testApp& app = a();
    // The midpoint rule holds until a case replaces random.rule; the source is cleared when random
    // goes at the end of the test.
    ScriptedRandom random;
    struct Case {
        const char* name;
        std::function<void()> before;
        std::vector<int> keys;
        std::function<void()> after;
    };
    // Cases run in order on one app and build on each other: a case may rely on the state the one
    // before left, and some after blocks restore values for the cases that follow.
    const std::vector<Case> cases = {
        {"0 reverses the playing speed",
         [&] { app.selectedLayer = 2; app.LNcurrentPlayer(2)->setSpeed(1.5f); }, {'0'},
         [&] { EXPECT_FLOAT_EQ(app.speed[1], -1.5f); EXPECT_FLOAT_EQ(app.LNcurrentPlayer(2)->getSpeed(), -1.5f); }},
        {"up stops at layer 1", [&] { app.selectedLayer = 1; }, {UP}, [&] { EXPECT_EQ(app.selectedLayer, 1); }},
        {"down stops at layer 8", [&] { app.selectedLayer = 7; }, {DOWN, DOWN}, [&] { EXPECT_EQ(app.selectedLayer, 8); }},
        {"digits select", [&] { app.selectedLayer = 1; }, {'6', UP}, [&] { EXPECT_EQ(app.selectedLayer, 5); }},
        {"page up wraps to page 3",
         [&] { app.selectedLayer = 1; app.currentPage[0] = 0; app.LNslotPlayer(12)->setPaused(true); }, {PGUP},
         [&] {
             // From page 0 page up wraps to page 3, so there are four pages; with slots at 4 ×
             // page + (layer - 1), slot 12 is layer 1 on page 3.
             EXPECT_EQ(app.currentPage[0], 3);
             // The clip of the page left is paused and the one of the page entered plays again.
             EXPECT_TRUE(app.LNslotPlayer(0)->isPaused());
             EXPECT_FALSE(app.LNslotPlayer(12)->isPaused());
         }},
        {"page down wraps to page 0", [&] { app.selectedLayer = 2; app.currentPage[1] = 3; }, {PGDN},
         [&] { EXPECT_EQ(app.currentPage[1], 0); }},
        {"image keys wrap on layer 7", [&] { app.selectedLayer = 7; app.currentImage = 0; }, {PGUP},
         [&] { EXPECT_EQ(app.imageCount, 2); EXPECT_EQ(app.currentImage, 1); }},
        {"image keys wrap forward", [&] { app.selectedLayer = 7; app.currentImage = 1; }, {PGDN},
         [&] { EXPECT_EQ(app.currentImage, 0); }},
        {"image keys on an empty list", [&] { app.selectedLayer = 7; app.imageCount = 0; }, {PGUP, PGDN},
         [&] { EXPECT_EQ(app.currentImage, 0); app.imageCount = 2; }},
        {"delete shows a video layer and resumes it",
         [&] { app.selectedLayer = 3; app.visibility[2] = -1; app.LNcurrentPlayer(3)->setPaused(true); }, {DEL},
         [&] { EXPECT_EQ(app.visibility[2], 1); EXPECT_FALSE(app.LNcurrentPlayer(3)->isPaused()); }},
        {"delete hides it and pauses it", [&] { app.selectedLayer = 3; }, {DEL},
         [&] {
             // Relies on the case before having shown layer 3.
             EXPECT_EQ(app.visibility[2], -1);
             EXPECT_TRUE(app.LNcurrentPlayer(3)->isPaused());
             // Frames are drawn through the callback while the paused picture is checked.
             EXPECT_TRUE(holds::pictureHolds(*app.LNcurrentPlayer(3), std::chrono::milliseconds(300),
                                             [&] { m->frames(1); }));
         }},
        {"delete shows the camera and opens it",
         [&] { app.selectedLayer = 5; app.feedbackOffsetX = 4; }, {DEL},
         [&] { EXPECT_EQ(app.visibility[4], 1); EXPECT_TRUE(app.cameraReady); EXPECT_EQ(app.feedbackOffsetX, 0); }},
        {"a cycles the mode and 6 wraps to 0", [&] { app.selectedLayer = 1; app.composite[0] = 6; }, {'a'},
         [&] { EXPECT_EQ(app.composite[0], 0); }},
        {"a keeps the camera within three modes", [&] { app.selectedLayer = 5; app.composite[4] = 2; }, {'a'},
         [&] { EXPECT_EQ(app.composite[4], 0); }},
        {"a on another layer also mends the camera",
         [&] { app.selectedLayer = 2; app.composite[1] = 0; app.composite[4] = 5; }, {'a'},
         [&] { EXPECT_EQ(app.composite[1], 1); EXPECT_EQ(app.composite[4], 0); }},
        {"i inverts the selected layer", [&] { app.selectedLayer = 8; app.invert[7] = -1; }, {'i'},
         [&] { EXPECT_EQ(app.invert[7], 1); }},
        {"Enter toggles auto-advance", [&] { app.selectedLayer = 4; app.autoAdvance[3] = -1; }, {ENTER},
         [&] { EXPECT_EQ(app.autoAdvance[3], 1); app.autoAdvance[3] = -1; }},
        {"space pauses a playing clip",
         [&] { app.selectedLayer = 1; app.LNcurrentPlayer(1)->setSpeed(1); app.LNcurrentPlayer(1)->play(); }, {' '},
         [&] { EXPECT_TRUE(app.LNcurrentPlayer(1)->isPaused()); }},
        {"r jumps the playhead and shows it",
         [&] { app.selectedLayer = 3; random.rule = [](float lo, float hi) { return lo == 0.01f && hi == 0.99f ? 0.5f : lo; }; },
         {'r'},
         [&] { EXPECT_NEAR(app.LNcurrentPlayer(3)->getPosition(), 0.5, 0.03); EXPECT_NEAR(sliderValue(app, 26), 0.5, 1e-3); }},
        {"g stays at the first clip", [&] { app.selectedLayer = 1; app.LNloadClipIntoSlot(app.currentPage[0] * 4, 0); }, {'g'},
         [&] { EXPECT_EQ(app.clipIndex[app.currentPage[0] * 4], 0); }},
        {"h moves to the next clip", [&] { app.selectedLayer = 1; }, {'h'},
         [&] { EXPECT_EQ(app.clipIndex[app.currentPage[0] * 4], 1); EXPECT_TRUE(app.LNcurrentPlayer(1)->isLoaded()); }},
        {"h stays at the last clip",
         [&] { app.selectedLayer = 1; app.LNloadClipIntoSlot(app.currentPage[0] * 4, app.clipCount - 1); }, {'h'},
         [&] { EXPECT_EQ(app.clipIndex[app.currentPage[0] * 4], app.clipCount - 1); }},
        {"R picks a random clip",
         [&] { app.selectedLayer = 2; random.rule = [&](float lo, float hi) { return hi == float(app.clipCount) ? 2.7f : lo; }; },
         {'R'},
         [&] {
             // Layer 2's slot on its page; the rule answers 2.7 when the upper bound is clipCount,
             // and the clip chosen is 2, so the draw is cut to a whole index.
             int s = app.currentPage[1] * 4 + 1;
             EXPECT_EQ(app.clipIndex[s], 2);
             // The name loses its last four characters, the extension, to give the colour name.
             EXPECT_EQ(playerColour(*app.LNslotPlayer(s)), clipColour(app.clipList.getName(2).substr(0, app.clipList.getName(2).size() - 4)));
         }},
        {"d shows the folder list", [&] { app.showFolderList = -1; app.showThumbs = 1; }, {'d'},
         [&] { EXPECT_EQ(app.showFolderList, 1); EXPECT_EQ(app.showThumbs, -1); }},
        {"e wraps to the first folder", [&] { app.openFolder = app.folderCount - 1; }, {'e'},
         [&] { EXPECT_EQ(app.openFolder, 0); EXPECT_EQ(app.thumbLoading, 1); EXPECT_EQ(app.thumbLoadCount, 0); }},
        {"w wraps to the last folder", [&] { app.openFolder = 0; }, {'w'},
         [&] { EXPECT_EQ(app.openFolder, app.folderCount - 1); }},
        {"folder keys do nothing without folders",
         [&] { app.openFolder = 0; app.folderCount = 0; app.thumbLoading = 0; }, {'e', 'w', 'D'},
         [&] { EXPECT_EQ(app.openFolder, 0); EXPECT_EQ(app.thumbLoading, 0); app.folderCount = 3; }},
        {"toggles", [&] { app.lightPaint = false; app.cameraMirror = false; app.showPreview = 1; app.fullPreview = 0;
                          // Each toggle starts from a known value, so every key in the list is
                          // seen to flip it once.
                          app.showDurations = true; app.snapshotRequest = false; },
         {'l', 'M', 'p', 'P', 'T', 's'},
         [&] {
             EXPECT_TRUE(app.lightPaint); EXPECT_TRUE(app.cameraMirror); EXPECT_EQ(app.showPreview, 0);
             EXPECT_EQ(app.fullPreview, 1); EXPECT_FALSE(app.showDurations); EXPECT_TRUE(app.snapshotRequest);
         }},
        {"s twice cancels the snapshot", [&] { app.snapshotRequest = false; }, {'s', 's'},
         [&] { EXPECT_FALSE(app.snapshotRequest); app.lightPaint = false; app.fullPreview = 0; app.cameraMirror = false;
               // Restores the values the toggles case changed.
               app.showPreview = 1; app.showDurations = true; }},
        {"feedback off clears the offsets", [&] { app.feedback = true; app.feedbackOffsetX = 3; app.feedbackOffsetY = 4; }, {'F'},
         [&] { EXPECT_FALSE(app.feedback); EXPECT_EQ(app.feedbackOffsetX, 0); EXPECT_EQ(app.feedbackOffsetY, 0); }},
        {"F12 toggles help", [&] { app.screenState = SCREEN_NORMAL; }, {F12},
         [&] { EXPECT_EQ(app.screenState, SCREEN_HELP); }},
        {"F12 again ends it", [] {}, {F12}, [&] { EXPECT_EQ(app.screenState, SCREEN_NORMAL); }},
        {"F11 then F12 before a frame keeps help", [&] { app.language = 'P'; }, {F11, F12},
         [&] { EXPECT_EQ(app.language, 'E'); EXPECT_EQ(app.screenState, SCREEN_HELP); }},
        {"F11 back", [] {}, {F11}, [&] { EXPECT_EQ(app.language, 'P'); EXPECT_EQ(app.screenState, SCREEN_REBUILD_GUI); }},
        {"F1 at size 1 goes to 4", [&] { app.interfaceSizeIndex = 1; }, {F1},
         [&] { EXPECT_EQ(app.interfaceSizeIndex, 4); EXPECT_EQ(app.faceWidth, 1680); }},
        {"F4 at size 15 goes to 1", [&] { app.outputSizeIndex = 15; }, {F4},
         [&] { EXPECT_EQ(app.outputSizeIndex, 1); EXPECT_EQ(app.outWidth, 180); EXPECT_EQ(ofGetWidth(), 1680 + 180);
               // Puts the sizes back to 5 and 3 and rebuilds the layout for the cases after.
               app.outputSizeIndex = 5; app.interfaceSizeIndex = 3; app.LNchangeResolution(); }},
        {"End with 45 clips reaches an empty page 2",
         [&] { app.showThumbs = 1; app.showFolderList = -1; app.thumbPage = 1; app.clipCount = 45; }, {END},
         [&] { EXPECT_EQ(app.thumbPage, 2); EXPECT_EQ(app.clipsOnPage, 0); EXPECT_EQ(app.pageChangeRequest, 1); }},
        {"Home goes back to page 1", [] {}, {HOME, HOME},
         [&] { EXPECT_EQ(app.thumbPage, 1); EXPECT_EQ(app.clipsOnPage, 45); }},
        {"End with 44 clips stays", [&] { app.clipCount = 44; app.pageChangeRequest = 0; }, {END},
         [&] { EXPECT_EQ(app.thumbPage, 1); EXPECT_EQ(app.pageChangeRequest, 0); app.clipCount = 4; app.clipsOnPage = 4; }},
        {"End on the folder list with 22 folders",
         [&] { app.showThumbs = -1; app.showFolderList = 1; app.folderPage = 1; app.folderCount = 22; }, {END, END},
         [&] { EXPECT_EQ(app.folderPage, 2); app.folderCount = 3; app.folderPage = 1; app.showThumbs = 1; app.showFolderList = -1; }},
    };
    // SCOPED_TRACE tags any failure inside with the case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        // All keys of a case go in before its after check, with no frame drawn between them unless
        // a check draws one.
        for (int k : c.keys) press(k);
        c.after();
    }
}

TEST_F(Keys, RecordingKeys) {
    const std::string folder = data.path("_videos/_Recordings");
    // n starts a recording; the second n below closes that file and opens another, so two files
    // end up in the folder.
    press('n');
    EXPECT_TRUE(a().recording);
    m->frames(2);
    press('n');   // finishes that file and starts another
    EXPECT_TRUE(a().recording);
    m->frames(2);
    // The open folder is the recordings folder: stopping lists it again.
    for (int i = 0; i < a().folderCount; i++)
        if (a().LNfolderName(i) == "_Recordings") a().openFolder = i;
    ASSERT_EQ(a().LNfolderName(a().openFolder), "_Recordings");
    press('m');
    EXPECT_FALSE(a().recording);
    // filesIn counts the two files on disk, and clipCount the same two once the folder is listed
    // again.
    EXPECT_EQ(filesIn(folder), 2);
    EXPECT_EQ(a().clipCount, 2);
    EXPECT_EQ(a().thumbLoading, 1);
}

TEST_F(Keys, Typing) {
    testApp& app = a();
    struct Case { const char* name; std::vector<int> keys; const char* buffer; int cursor; int typing; };
    // t starts typing and is not typed itself; the next 25 characters fill positions 0 to 19, each
    // one after that overwrites position 20, so B ends there, position 21 keeps its dot and the
    // cursor stays at 20.
    const Case cases[] = {
        {"25 characters (no set-up keys among them)", {'t', 'a', 'b', 'c', 'd', 'e', 'g', 'h', 'i', 'j', 'k', 'l', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', 'A', 'B'},
         "abcdeghijklopqrstuvwB.", 20, 1},
        {"delete clears", {DEL}, "                      ", 0, 1},
        {"after delete, position 21 keeps its space",
         {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'X', 'Y'},
         "12345678901234567890Y ", 20, 1},
        {"Enter ends typing and types nothing", {DEL, 'o', 'k', ENTER}, "ok                    ", 2, -1},
        {"keys are commands again", {'2'}, "ok                    ", 2, -1},
        {"special keys type nothing", {'t', F12, UP, 'k'}, "okk                   ", 3, 1},
    };
    for (const Case& c : cases) {
        int layer = app.selectedLayer;
        for (int k : c.keys) press(k);
        // These strings have 22 characters, so a match means the whole buffer, TEXT_LENGTH long,
        // was compared.
        EXPECT_EQ(std::string(app.textBuffer, TEXT_LENGTH), c.buffer) << c.name;
        EXPECT_EQ(app.textCursor, c.cursor) << c.name;
        EXPECT_EQ(app.typing, c.typing) << c.name;
        // While typing, digits and arrow keys are typed or dropped, so the selected layer must not
        // move.
        if (c.typing == 1) {
            EXPECT_EQ(app.selectedLayer, layer) << c.name << ": no command while typing";
        }
    }
    // Layer 2 comes from the '2' pressed after Enter, when keys were commands again.
    EXPECT_EQ(app.selectedLayer, 2);
    EXPECT_EQ(app.screenState, SCREEN_NORMAL) << "F12 while typing is typed, not obeyed";

    // Set-up keys act and are typed: f toggles full screen, n records.
    press(DEL);
    bool full = app.fullscreen;
    for (int k : {'f', 'u', 'n'}) press(k);
    EXPECT_EQ(std::string(app.textBuffer, 3), "fun");
    // f flips fullscreen as well as being typed, and n starts a recording.
    EXPECT_NE(app.fullscreen, full);
    EXPECT_TRUE(app.recording);
    EXPECT_EQ(app.showFolderList, -1) << "u is typed, not obeyed";
    // After Enter, f flips fullscreen back and m stops the recording, so both end where they
    // began.
    press(ENTER);
    press('f');
    press('m');
    EXPECT_EQ(app.fullscreen, full);
    EXPECT_FALSE(app.recording);
}

TEST_F(Keys, CameraSettingsWithoutACamera) {
    // Captures stdout so the message v prints with no camera open can be searched.
    testing::internal::CaptureStdout();
    press('v');
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no camera is open"), std::string::npos) << out;
}
