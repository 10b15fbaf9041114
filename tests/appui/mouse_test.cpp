// Mouse regions, pressed through the window's own button path: click points
// on and just off the edges of every region.
#include <gtest/gtest.h>

#include "GuiPanel.h"
#include "GuiSlider.h"
#include "appui_support.h"
#include "picture_holds.h"

using namespace apptest;
using namespace appui;

namespace {

// Presses and then releases button 0 at the same point with no frame in between, so the click
// reaches a handler whether it acts on the press or on the release.
void click(int x, int y) {
    ofInjectMouseButton(0, true, x, y);
    ofInjectMouseButton(0, false, x, y);
}

// Walks every panel's widgets and returns the value of the first slider with this id, or -1 when
// no slider has it. A check expecting another value then fails instead of reading an unrelated
// widget.
float sliderValue(testApp& a, int id) {
    for (GuiObject* p : a.gui->panels)
        for (GuiObject* w : static_cast<GuiPanel*>(p)->widgets)
            if (w->id == id && w->type == kGui_Type_Slider) return static_cast<GuiSlider*>(w)->value;
    return -1;
}

// Four clips in the first folder, three in the second, one in the third, and two still images. One
// frame after the mixer is built lets the interface settle before any click.
class Mouse : public ::testing::Test {
protected:
    void SetUp() override {
        data.folder("first", {"red", "blue", "grey", "white"});
        data.folder("second", {"c0", "c1", "c2"});
        data.folder("third", {"green"});
        data.image("one.png", "color=c=red:s=32x32");
        data.image("two.png", "color=c=blue:s=32x32");
        addLanguageFiles(data);
        m.reset(new Mixer(data));
        m->frames(1);
    }
    void TearDown() override { m.reset(); }
    testApp& a() { return m->app(); }
    DataDir data;
    std::unique_ptr<Mixer> m;
};

// One click of a table: before sets the state, the press lands at x, y, and after checks what it
// changed.
struct Case {
    const char* name;
    std::function<void()> before;
    int x, y;
    std::function<void()> after;
};

// Runs the cases in order without resetting anything between them. A case with an empty before
// starts from the state the previous case left, which is how the toggle cases below chain. The
// trace names the case and its point in any failure.
void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        c.before();
        click(c.x, c.y);
        c.after();
    }
}

}  // namespace

TEST_F(Mouse, ThumbnailCells) {
    testApp& app = a();
    ASSERT_EQ(app.clipCount, 4);
    // Slot of the selected layer's current page: page times 4 plus layer index. For example, layer
    // 2 on page 0 gives slot 1, and layer 3 on page 2 gives 2*4+2 = 10.
    auto slot = [&] { return app.currentPage[app.selectedLayer - 1] * 4 + app.selectedLayer - 1; };
    // Puts clip 3 in layer 2's slot, so a click that hits no cell leaves clip 3, and any other
    // index proves that a cell was hit.
    auto reset = [&] { app.selectedLayer = 2; app.LNloadClipIntoSlot(slot(), 3); };
    // slot is captured by value because the returned check outlives this call.
    auto loaded = [&](int n) {
        return [&app, slot, n] {
            EXPECT_EQ(app.clipIndex[slot()], n);
            ofVideoPlayer* p = app.LNslotPlayer(slot());
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(p->isLoaded());
            // Clip 3 was loaded by reset and may have played on, so only a clip the click loaded
            // must sit near its start, between -0.02 and 0.022.
            if (n != 3) {
                EXPECT_NEAR(p->getPosition(), 0.001, 0.021);
            }
        };
    };
    // Cell 0 takes x 11 to 79 and y 201 to 253. The column line at x 80, the row line at y 254 and
    // the top edge at y 200 hit no cell. Cell 1 still takes x 149 and cell 2 starts by 151. A cell
    // lower in the grid past the fourth clip, a layer that is not a video layer, or a hidden grid
    // loads nothing. Those cases restore layer 2 and the grid in their after step.
    run({
        {"inside cell 0", reset, 11, 201, loaded(0)},
        {"inside cell 0, far corner", reset, 79, 253, loaded(0)},
        {"column line", reset, 80, 230, loaded(3)},
        {"row line", reset, 40, 254, loaded(3)},
        {"grid top edge", reset, 40, 200, loaded(3)},
        {"cell 2", reset, 151, 201, loaded(2)},
        {"cell 1 of row 0", reset, 149, 220, loaded(1)},
        {"a cell past the last clip", reset, 30, 320, loaded(3)},
        {"not a video layer",
         [&] { reset(); app.selectedLayer = 6; }, 11, 201,
         [&] { app.selectedLayer = 2; loaded(3)(); }},
        {"grid hidden", [&] { reset(); app.showThumbs = -1; }, 11, 201, [&] { app.showThumbs = 1; loaded(3)(); }},
    });
}

TEST_F(Mouse, PageStripsAndFolderList) {
    testApp& app = a();
    // Scripted draws for the random buttons, set through rule further down.
    ScriptedRandom random;
    // Browser on page 1 with the given number of clips. A page holds at most 45, so 46 clips give
    // a second page of 1.
    auto thumbs = [&](int clips) {
        return [&app, clips] {
            app.showThumbs = 1; app.showFolderList = -1; app.thumbPage = 1;
            app.clipCount = clips; app.clipsOnPage = std::min(clips, 45); app.pageChangeRequest = 0;
        };
    };
    // Folder list shown on its first page with nothing open and nothing loading.
    auto folders = [&](int count) {
        return [&app, count] {
            app.showThumbs = -1; app.showFolderList = 1; app.folderPage = 1; app.folderCount = count;
            app.thumbLoading = 0; app.openFolder = 0;
        };
    };
    auto page = [&](int p, int onPage, int request) {
        return [&app, p, onPage, request] {
            EXPECT_EQ(app.thumbPage, p);
            EXPECT_EQ(app.clipsOnPage, onPage);
            EXPECT_EQ(app.pageChangeRequest, request);
        };
    };
    // A negative folder means the click must leave the list up and start no loading.
    auto opened = [&](int folder) {
        return [&app, folder] {
            if (folder < 0) {
                EXPECT_EQ(app.showFolderList, 1);
                EXPECT_EQ(app.thumbLoading, 0);
                return;
            }
            EXPECT_EQ(app.openFolder, folder);
            EXPECT_EQ(app.showThumbs, 1);
            EXPECT_EQ(app.showFolderList, -1);
            EXPECT_EQ(app.thumbLoading, 1);
        };
    };
    // Page buttons lie between y 716 and 733, with button 2 from x 39 to 68. It turns the page
    // only when there is a page 2. With 45 clips the press only asks for a reload, and with 46 it
    // moves to page 2 holding 46-45 = 1 clip. Button 9 with 361 clips gives page 9 holding
    // 361-8*45 = 1. Folder rows reach x 359. Row 0 also takes y 174. Row 3 with three folders
    // opens nothing. With 3 folders the folder page stays 1, and with 22 it moves to 2.
    run({
        {"thumb button 1", thumbs(4), 9, 716, page(1, 4, 1)},
        {"thumb button 2 with 45 clips", thumbs(45), 39, 720, page(1, 45, 1)},
        {"thumb button 2 with 46 clips", thumbs(46), 39, 720, page(2, 1, 1)},
        {"thumb button 2, right edge", thumbs(46), 68, 733, page(2, 1, 1)},
        {"above the strip", thumbs(46), 39, 715, page(1, 45, 0)},
        {"below the strip", thumbs(46), 39, 734, page(1, 45, 0)},
        {"right of button 9 only reloads", thumbs(500), 300, 720, page(1, 45, 1)},
        {"button 9 with 361 clips", thumbs(361), 278, 720, page(9, 1, 1)},
        {"folder page 2 with 3 folders", folders(3), 39, 720, [&] { EXPECT_EQ(app.folderPage, 1); }},
        {"folder page 2 with 22 folders", folders(22), 39, 720,
         [&] { EXPECT_EQ(app.folderPage, 2); EXPECT_EQ(app.showFolderList, 1); }},
        {"folder row 0", folders(3), 100, 200, opened(0)},
        {"above row 0 still counts as row 0", folders(3), 100, 174, opened(0)},
        {"folder row 1", folders(3), 100, 217, opened(1)},
        {"folder row 2 at the right edge", folders(3), 359, 239, opened(2)},
        {"right of the list", folders(3), 360, 239, opened(-1)},
        {"a row without a folder", folders(3), 100, 261, opened(-1)},
        {"the list covers the small random button", folders(3), 340, 700, opened(-1)},
        {"the list covers the list button, which still acts", folders(3), 40, 700,
         [&] { EXPECT_EQ(app.showFolderList, 1); EXPECT_EQ(app.showThumbs, -1); EXPECT_EQ(app.thumbLoading, 0); }},
    });
    // The cases above changed these counts, so the random-button cases start from three folders
    // and four clips.
    app.folderCount = 3;
    app.clipCount = 4;
    app.clipsOnPage = 4;

    // A draw over a range ending at 3, the three folders, returns 2.5, and the cases expect it to
    // open folder 2. Any other range returns its lower bound.
    random.rule = [](float lo, float hi) { return hi == 3.0f ? 2.5f : lo; };
    auto browser = [&] { app.showThumbs = 1; app.showFolderList = -1; app.openFolder = 0; app.thumbLoading = 0; };
    auto random2 = [&] { EXPECT_EQ(app.openFolder, 2); EXPECT_EQ(app.thumbLoading, 1); };
    auto untouched = [&] { EXPECT_EQ(app.openFolder, 0); EXPECT_EQ(app.thumbLoading, 0); };
    // The small random button takes x 331 to 350 and y 691 to 710, and x 330 misses it. The large
    // one takes x 8 to 30 and y 689 to 711. The folder-list button answers at x 33 but not at 57.
    run({
        {"small random button", browser, 331, 691, random2},
        {"small random button, far corner", browser, 350, 710, random2},
        {"left of the small random button", browser, 330, 700, untouched},
        {"random button", browser, 8, 689, random2},
        {"random button, far corner", browser, 30, 711, random2},
        {"folder-list button", browser, 33, 689, [&] { EXPECT_EQ(app.showFolderList, 1); EXPECT_EQ(app.showThumbs, -1); }},
        {"right of the folder-list button", browser, 57, 700, [&] { EXPECT_EQ(app.showFolderList, -1); }},
    });
    // With no folders the random button has nothing to choose, so nothing opens or loads. The
    // count is restored for later tests.
    app.folderCount = 0;
    run({{"random button without folders", browser, 20, 700, untouched}});
    app.folderCount = 3;
}

TEST_F(Mouse, LayerButtonsRowsAndPages) {
    testApp& app = a();
    // Each returned check copies its arguments, so it can run after this lambda's call has ended.
    auto vis = [&](int layer, int v) { return [&app, layer, v] { EXPECT_EQ(app.visibility[layer - 1], v); }; };
    auto selected = [&](int layer) { return [&app, layer] { EXPECT_EQ(app.selectedLayer, layer); }; };
    // The visibility button of layer 2 takes x 371 to 389 and y 199 to 216. Each press toggles it,
    // so the chain goes -1, 1, -1, 1, and y 217 changes nothing. Row 1 ends at y 191 and row 2
    // starts at 192. From x 804 and y 384 the press selects row 7. A press on the output area
    // keeps the previous selection.
    run({
        {"visibility 2", [&] { app.visibility[1] = -1; }, 380, 205,
         [&] { vis(2, 1)(); selected(2)(); }},
        {"visibility 2, top left corner", [] {}, 371, 199, vis(2, -1)},
        {"visibility 2, far corner", [] {}, 389, 216, vis(2, 1)},
        {"under the button", [] {}, 389, 217, vis(2, 1)},
        {"left of the button selects nothing", [&] { app.selectedLayer = 4; }, 360, 205,
         [&] { vis(2, 1)(); selected(4)(); }},
        {"hiding layer 1 stops its clip", [&] { app.visibility[0] = 1; app.speed[0] = 1.5f; }, 380, 16,
         [&] {
             // Hiding pauses the layer's player, and its picture must not move over 300 ms while
             // frames keep running.
             vis(1, -1)();
             EXPECT_TRUE(app.LNcurrentPlayer(1)->isPaused());
             EXPECT_TRUE(holds::pictureHolds(*app.LNcurrentPlayer(1), std::chrono::milliseconds(300),
                                             [&] { m->frames(1); }));
         }},
        {"showing it plays at its speed", [] {}, 380, 16,
         [&] {
             // Showing the layer again resumes it at the 1.5 speed set before it was hidden.
             vis(1, 1)();
             EXPECT_FALSE(app.LNcurrentPlayer(1)->isPaused());
             EXPECT_FLOAT_EQ(app.LNcurrentPlayer(1)->getSpeed(), 1.5f);
         }},
        {"visibility 8", [&] { app.visibility[7] = -1; }, 834, 600, [&] { vis(8, 1)(); selected(8)(); }},
        {"visibility 6 edge", [&] { app.visibility[5] = -1; }, 815, 199, vis(6, 1)},
        {"row 1 bottom", [] {}, 361, 191, selected(1)},
        {"row 2 top", [] {}, 361, 192, selected(2)},
        {"row 2 right edge", [] {}, 803, 383, selected(2)},
        {"row 7", [] {}, 804, 384, selected(7)},
        {"on the output area", [] {}, 1500, 700, selected(8)},
        {"page 2 of layer 3", [&] { app.currentPage[2] = 0; app.speed[2] = 0.5f; }, 560, 430,
         [&] {
             // Page strip of layer 3: page 0 takes x 394 to 460 and page 1 starts at 461, so x 560
             // falls on page 2. The line at y 392 is outside, and x 668 is past page 3.
             selected(3)();
             EXPECT_EQ(app.currentPage[2], 2);
             // Slot 2 is layer 3's page 0 player, which the page change pauses. The page 2 player
             // runs at the layer's 0.5 speed, and element 10's slider shows that speed.
             EXPECT_TRUE(app.LNslotPlayer(2)->isPaused());
             EXPECT_FALSE(app.LNcurrentPlayer(3)->isPaused());
             EXPECT_FLOAT_EQ(app.LNcurrentPlayer(3)->getSpeed(), 0.5f);
             EXPECT_NEAR(sliderValue(app, 10), 0.5f, 1e-4);
         }},
        {"page 0, corner", [] {}, 394, 393, [&] { EXPECT_EQ(app.currentPage[2], 0); }},
        {"on the line above the pages", [] {}, 470, 392, [&] { EXPECT_EQ(app.currentPage[2], 0); }},
        {"page 0 right edge", [&] { app.currentPage[2] = 3; }, 460, 420, [&] { EXPECT_EQ(app.currentPage[2], 0); }},
        {"page 1 left edge", [] {}, 461, 420, [&] { EXPECT_EQ(app.currentPage[2], 1); }},
        {"page 3 right edge", [] {}, 667, 420, [&] { EXPECT_EQ(app.currentPage[2], 3); }},
        {"right of page 3", [] {}, 668, 420, [&] { EXPECT_EQ(app.currentPage[2], 3); }},
        {"full preview ends at any press", [&] { app.fullPreview = 1; }, 1500, 100,
         [&] { EXPECT_EQ(app.fullPreview, 0); }},
    });
}

// The light paint icon takes x 896 to 916 and y 9 to 28, and turning it on selects layer 5. The
// feedback icon starts at x 920, and turning it off zeroes both offsets. The text button takes x
// 816 to 839 and selects layer 8. The font button reaches x 873 and wraps from 6 to 1. Image
// buttons select layer 7, and with two images previous goes from 0 to 1 and next goes from 1 to 0.
// With no images both buttons do nothing, and that case restores the count.
TEST_F(Mouse, IconsTextAndImages) {
    testApp& app = a();
    run({
        {"light paint icon", [&] { app.lightPaint = false; }, 896, 9,
         [&] { EXPECT_TRUE(app.lightPaint); EXPECT_EQ(app.selectedLayer, 5); }},
        {"light paint icon, far corner", [] {}, 916, 28, [&] { EXPECT_FALSE(app.lightPaint); }},
        {"between the icons", [] {}, 918, 20, [&] { EXPECT_FALSE(app.lightPaint); EXPECT_FALSE(app.feedback); }},
        {"feedback icon", [] {}, 920, 9, [&] { EXPECT_TRUE(app.feedback); }},
        {"feedback off clears the offsets", [&] { app.feedbackOffsetX = 2; app.feedbackOffsetY = 3; }, 941, 28,
         [&] { EXPECT_FALSE(app.feedback); EXPECT_EQ(app.feedbackOffsetX, 0); EXPECT_EQ(app.feedbackOffsetY, 0); }},
        {"mirror icon", [&] { app.cameraMirror = false; }, 964, 28, [&] { EXPECT_TRUE(app.cameraMirror); }},
        {"under the icons", [] {}, 944, 29, [&] { EXPECT_TRUE(app.cameraMirror); }},
        {"text button", [&] { app.typing = -1; }, 816, 604,
         [&] { EXPECT_EQ(app.typing, 1); EXPECT_EQ(app.selectedLayer, 8); }},
        {"text button again", [] {}, 839, 626, [&] { EXPECT_EQ(app.typing, -1); }},
        {"font button wraps 6 to 1", [&] { app.textFont = 6; }, 873, 626, [&] { EXPECT_EQ(app.textFont, 1); }},
        {"font button", [] {}, 850, 604, [&] { EXPECT_EQ(app.textFont, 2); }},
        {"between text and font buttons", [] {}, 845, 610, [&] { EXPECT_EQ(app.textFont, 2); EXPECT_EQ(app.typing, -1); }},
        {"previous image wraps", [&] { app.currentImage = 0; }, 819, 467,
         [&] { EXPECT_EQ(app.currentImage, 1); EXPECT_EQ(app.selectedLayer, 7); }},
        {"next image wraps", [] {}, 877, 490, [&] { EXPECT_EQ(app.currentImage, 0); }},
        {"next image", [] {}, 855, 467, [&] { EXPECT_EQ(app.currentImage, 1); }},
        {"right of next image", [] {}, 878, 480, [&] { EXPECT_EQ(app.currentImage, 1); }},
        {"image buttons without images", [&] { app.imageCount = 0; app.currentImage = 0; }, 860, 480,
         [&] { EXPECT_EQ(app.currentImage, 0); app.imageCount = 2; }},
    });
}

// The help button takes x 338 to 361 and y 719 to 741. Pressed again while help shows, it keeps
// help. Any other press ends help, and from then on x 337 is outside the button.
TEST_F(Mouse, HelpAndCamera) {
    testApp& app = a();
    run({
        {"help button", [&] { app.screenState = SCREEN_NORMAL; }, 338, 719,
         [&] { EXPECT_EQ(app.screenState, SCREEN_HELP); }},
        {"help button while help shows", [] {}, 361, 741, [&] { EXPECT_EQ(app.screenState, SCREEN_HELP); }},
        {"any other press ends it", [] {}, 200, 100, [&] { EXPECT_EQ(app.screenState, SCREEN_NORMAL); }},
        {"left of the help button", [] {}, 337, 730, [&] { EXPECT_EQ(app.screenState, SCREEN_NORMAL); }},
    });
    // Stdout is captured so the camera's open message can be counted.
    testing::internal::CaptureStdout();
    for (int k = 0; k < 3; k++) click(825, 16);   // show, hide, show the camera
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(app.visibility[4], 1);
    EXPECT_TRUE(app.cameraReady);
    // Three presses show, hide and show the camera, yet the open message must appear exactly once.
    size_t first = out.find("Lunarde asked for");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find("Lunarde asked for", first + 1), std::string::npos) << "opened once";
}
