// The interface area: texts and colours by table, and what the window shows,
// read back pixel by pixel under Xvfb.
#include <gtest/gtest.h>

#include "appui_support.h"

using namespace apptest;
using namespace appui;

namespace {

// Cuts at the last dot, so a clip file name becomes the colour name clipColour takes; a name
// without a dot stays whole because rfind gives npos.
std::string bare(const std::string& name) { return name.substr(0, name.rfind('.')); }

// Centre of a thumbnail grid cell.
int cellX(int n) { return 10 + 70 * (n % 5) + 20; }
// Cells are 70 by 54 pixels, five to a row from (10, 200); the point is 20 pixels in from the
// cell's corner, e.g. cell 6 gives (100, 274).
int cellY(int n) { return 200 + 54 * (n / 5) + 20; }

}  // namespace

// Labels are whole minutes and seconds, seconds cut rather than rounded (59.9 gives 0:59), minutes
// never folded into hours (3600 gives 60:00), and negative times show 0:00.
TEST(Texts, DurationLabels) {
    struct Case { float seconds; const char* label; };
    const Case cases[] = {
        {0, "0:00"}, {7, "0:07"}, {59.9f, "0:59"}, {60, "1:00"}, {225, "3:45"},
        {599.99f, "9:59"}, {600, "10:00"}, {725, "12:05"}, {3599, "59:59"}, {3600, "60:00"},
        {-3, "0:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(testApp::LNdurationLabel(c.seconds), c.label) << c.seconds;
}

// Bands by frame rate: below 12 red, 12 to 29 orange, 30 to 44 green, 45 and up cyan; each band is
// probed at both ends.
TEST(Texts, FrameRateColours) {
    struct Case { int fps; int r, g, b; };
    const Case cases[] = {
        {0, 255, 0, 0},   {11, 255, 0, 0},  {12, 200, 128, 0}, {29, 200, 128, 0},
        {30, 0, 255, 0},  {44, 0, 255, 0},  {45, 0, 230, 230}, {60, 0, 230, 230},
    };
    for (const Case& c : cases) {
        int rgb[3];
        testApp::LNframeRateColour(c.fps, rgb);
        EXPECT_EQ((Rgb{rgb[0], rgb[1], rgb[2]}), (Rgb{c.r, c.g, c.b})) << c.fps << " fps";
    }
}

// Buttons are count over perPage rounded up, at least 1 even for an empty list and never more than
// 10: 91 at 45 a page gives 3, and 5000 still gives 10.
TEST(Texts, PageStripButtons) {
    struct Case { int count, perPage, buttons; };
    const Case cases[] = {
        {0, 45, 1}, {45, 45, 1}, {46, 45, 2}, {90, 45, 2}, {91, 45, 3}, {450, 45, 10},
        {451, 45, 10}, {5000, 45, 10}, {22, 22, 1}, {23, 22, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testApp::LNpageButtonCount(c.count, c.perPage), c.buttons) << c.count << "/" << c.perPage;
}

TEST(Texts, HelpInBothLanguages) {
    std::string en = testApp::LNhelpText('E'), pt = testApp::LNhelpText('P');
    // The title is the third line, the first one below the window's top.
    EXPECT_EQ(en.substr(0, 23), "\n\nLunarde 2 shortcuts\n\n");
    EXPECT_EQ(pt.substr(0, 23), "\n\nLunarde 2 - atalhos\n\n");
    EXPECT_NE(en.find("delete (backspace) \xD0 toggles"), std::string::npos);
    EXPECT_NE(pt.find("F2: aument\ta a resolucao"), std::string::npos);
    for (const std::string* t : {&en, &pt}) {
        EXPECT_NE(t->find("F12: "), std::string::npos);
        EXPECT_NE(t->find("shift P: toggles full screen preview on"), std::string::npos);
    }
    // A language letter other than E or P gives an empty help text.
    EXPECT_EQ(testApp::LNhelpText('X'), "");
}

class Screen : public ::testing::Test {
protected:
    void SetUp() override {
        data.folder("first", {"red", "blue", "grey", "white"});
        data.folder("second", {"c0", "c1", "c2"});
        addLanguageFiles(data);
        m.reset(new Mixer(data));
        m->frames(85);   // past the splash
    }
    void TearDown() override { m.reset(); }
    testApp& a() { return m->app(); }
    DataDir data;
    std::unique_ptr<Mixer> m;
};

TEST_F(Screen, SplashCoversTheFirst84Frames) {
    // Frames run again from 0 after a fresh start.
    m.reset();
    m.reset(new Mixer(data));
    const int x = 250, y = 10;
    Rgb splash = imagePixel(a().splashScreen, x, y), face = imagePixel(a().interfaceImage, x, y);
    ASSERT_FALSE(near(splash, face)) << "probe point must tell them apart";
    m->frames(1);
    EXPECT_TRUE(near(m->pixel(x, y), splash)) << "frame 0: " << str(m->pixel(x, y));
    m->frames(83);
    // 84 frames drawn so far, numbered 0 to 83, all showing the splash; the next one, frame 84, is
    // the first with the interface.
    EXPECT_EQ(ofGetFrameNum(), 84);
    EXPECT_TRUE(near(m->pixel(x, y), splash)) << "frame 83: " << str(m->pixel(x, y));
    m->frames(1);
    EXPECT_TRUE(near(m->pixel(x, y), face)) << "frame 84: " << str(m->pixel(x, y));
}

TEST_F(Screen, VisibilityLamps) {
    a().visibility[1] = 1;
    // visibility is indexed from 0, so index 1 is layer 2 and index 6 is layer 7.
    a().visibility[6] = 2;   // any value but -1 shows green
    m->frames(1);
    const Rgb red{255, 0, 0}, green{0, 255, 0};
    // Lamps of layers 1 to 4 sit at x 380 and of layers 5 to 8 at x 825, 192 pixels apart from y
    // 16; layer 1 is expected green without being set here.
    struct Case { int layer, x, y; Rgb want; };
    const Case cases[] = {
        {1, 380, 16, green}, {2, 380, 208, green}, {3, 380, 400, red}, {4, 380, 592, red},
        {5, 825, 16, red},   {6, 825, 208, red},   {7, 825, 400, green}, {8, 825, 592, red},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(m->pixel(c.x, c.y), c.want, 10)) << "layer " << c.layer << " " << str(m->pixel(c.x, c.y));
}

TEST_F(Screen, OutlineOfTheSelectedLayer) {
    // An opaque pixel of each outline image, on its left edge.
    auto opaqueEdge = [](ofImage& img, int row) {
        unsigned char* p = img.getPixels();
        int ch = img.bpp / 8;
        for (int x = 0; p && ch == 4 && x < img.getWidth(); x++)
            if (p[(size_t(row) * img.getWidth() + x) * 4 + 3] == 255) return x;
        return -1;
    };
    int ax = opaqueEdge(a().layerOutlineA, 94), bx = opaqueEdge(a().layerOutlineB, 94);
    ASSERT_GE(ax, 0);
    ASSERT_GE(bx, 0);
    Rgb colourA = imagePixel(a().layerOutlineA, ax, 94), colourB = imagePixel(a().layerOutlineB, bx, 94);

    // Outline A is drawn at x 366 for layers 1 to 4 and outline B at x 808 for layers 5 to 8, each
    // layer 192 pixels lower from y 3, e.g. layer 4 at 3 + 576 = 579.
    struct Case { int layer, x, y; Rgb colour; };
    const Case cases[] = {
        {1, 366 + ax, 3 + 94, colourA},   {4, 366 + ax, 579 + 94, colourA},
        {5, 808 + bx, 3 + 94, colourB},   {6, 808 + bx, 195 + 94, colourB},
        {8, 808 + bx, 579 + 94, colourB},
    };
    for (const Case& c : cases) {
        a().selectedLayer = c.layer;
        m->frames(1);
        EXPECT_TRUE(near(m->pixel(c.x, c.y), c.colour, 12)) << "layer " << c.layer << " selected";
        // Selecting another layer (2, or 1 when layer 1 was tested) must take the outline away
        // from the same point.
        a().selectedLayer = c.layer == 1 ? 2 : 1;
        m->frames(1);
        EXPECT_FALSE(near(m->pixel(c.x, c.y), c.colour, 12)) << "layer " << c.layer << " not selected";
    }
}

TEST_F(Screen, PageThumbnailsAndMarkers) {
    const char* names[4] = {"red", "blue", "grey", "white"};
    for (int k = 0; k < 4; k++) {
        int n = indexOf(a().clipList, names[k]);
        ASSERT_GE(n, 0);
        // Slots are numbered 4 × page + (layer - 1), so 4k + 2 is layer 3 on page k: slot 10 is
        // layer 3 on page 2.
        a().LNloadClipIntoSlot(4 * k + 2, n);   // layer 3, page k
    }
    a().currentPage[2] = 2;
    a().visibility[2] = -1;   // drawn whether shown or not
    m->frames(1);
    // Layer 3's row of page thumbnails is 384 pixels below layer 1's, thumbnails 70 apart from x
    // 395.
    for (int k = 0; k < 4; k++)
        EXPECT_TRUE(near(m->pixel(395 + 70 * k + 32, 10 + 384 + 24), clipColour(names[k])))
            << "page " << k << " " << str(m->pixel(395 + 70 * k + 32, 10 + 384 + 24));
    for (int k = 0; k < 4; k++) {
        Rgb marker = m->pixel(395 + 70 * k + 32, 58 + 384 + 3);
        EXPECT_EQ(near(marker, {0, 255, 0}, 10), k == 2) << "marker under page " << k << " " << str(marker);
    }
}

TEST_F(Screen, GridCellsDurationsAndHover) {
    ASSERT_EQ(a().clipCount, 4);
    m->frames(1);
    for (int n = 0; n < 45; n++) {
        // Cells past the last clip show a flat grey of 51, across all 45 cells of a page.
        Rgb want = n < 4 ? clipColour(bare(a().clipList.getName(n))) : Rgb{51, 51, 51};
        EXPECT_TRUE(near(m->pixel(cellX(n), cellY(n)), want)) << "cell " << n << " " << str(m->pixel(cellX(n), cellY(n)));
    }
    // Duration labels in green at the cell's lower right.
    int redCell = indexOf(a().clipList, "red");
    auto labelGreen = [&] {
        // Counts near-green pixels in a 28 by 11 box at the lower right of the red clip's cell.
        return countNear(*m, 10 + 70 * (redCell % 5) + 36, 200 + 54 * (redCell / 5) + 37, 28, 11, {0, 255, 0}, 60);
    };
    EXPECT_GT(labelGreen(), 0);
    a().showDurations = false;
    m->frames(1);
    EXPECT_EQ(labelGreen(), 0);
    a().showDurations = true;
    a().thumbLoading = 1;   // no labels while loading
    a().clipsOnPage = 4;
    a().thumbLoadCount = 0;
    // With ofRandom pinned to the bottom of its range, thumbLoading is still 1 when the labels are
    // checked; the lines after it clear the flag and restore the default source.
    ofSetRandomSource([](float lo, float) { return lo; });   // the loader never steps
    m->frames(1);
    EXPECT_EQ(labelGreen(), 0);
    a().thumbLoading = 0;
    ofSetRandomSource(nullptr);

    // Hover: the interior of cell 1 previews its clip; its border does not.
    Rgb clip1 = clipColour(bare(a().clipList.getName(1)));
    struct Case { int x, y; bool shows; };
    // Cell 1 spans x 80 to 150 and y 200 to 254; only points strictly inside show the preview, so
    // (81, 201) does and the edge points (80, 230), (110, 200), (150, 230) and (110, 254) do not.
    const Case cases[] = {{110, 230, true}, {81, 201, true}, {80, 230, false}, {110, 200, false},
                          {150, 230, false}, {110, 254, false}};
    for (const Case& c : cases) {
        ofInjectMouseMotion(c.x, c.y, false);
        m->frames(1);
        EXPECT_EQ(near(m->pixel(94, 121), clip1), c.shows) << c.x << "," << c.y << " " << str(m->pixel(94, 121));
    }
}

TEST_F(Screen, FolderListAndItsPageStrip) {
    a().showFolderList = 1;
    a().showThumbs = -1;
    m->frames(1);
    const Rgb text{200, 200, 200};
    // Folder names are listed in rows 22 pixels apart from y 196; with two folders the third row
    // has no text.
    EXPECT_GT(countNear(*m, 15, 196, 200, 18, text, 30), 0) << "folder 0";
    EXPECT_GT(countNear(*m, 15, 218, 200, 18, text, 30), 0) << "folder 1";
    EXPECT_EQ(countNear(*m, 15, 240, 200, 18, text, 30), 0) << "no folder 2";
    // One page of folders: one button, the active one, and none at the second place.
    Rgb active = imagePixel(a().iconPageActive, 14, 9);
    // Page buttons sit 30 pixels apart from x 9 at y 715, probed 14 and 9 pixels into the icon.
    EXPECT_TRUE(near(m->pixel(9 + 14, 715 + 9), active, 10));
    EXPECT_FALSE(near(m->pixel(39 + 14, 715 + 9), imagePixel(a().iconPageNotActive, 14, 9), 4));

    // 23 folders need a second button, as in PageStripButtons where 23 at 22 a page gives 2.
    a().folderCount = 23;   // a second page of folders
    m->frames(1);
    EXPECT_TRUE(near(m->pixel(39 + 14, 715 + 9), imagePixel(a().iconPageNotActive, 14, 9), 10));
}

TEST_F(Screen, HelpOverlayAndTextBox) {
    const int x = 1200, y = 500;   // interface area, nothing else drawn there
    EXPECT_TRUE(near(m->pixel(x, y), {0, 0, 0}));
    a().screenState = SCREEN_HELP;
    m->frames(1);
    EXPECT_TRUE(near(m->pixel(x, y), {178, 178, 178}, 8)) << str(m->pixel(x, y));
    // Dark text on the veil near the top left.
    EXPECT_GT(countNear(*m, 20, 20, 400, 40, {26, 26, 26}, 40), 20);
    ofInjectSpecialKey(12);   // F12
    m->frames(1);
    EXPECT_TRUE(near(m->pixel(x, y), {0, 0, 0}));

    // Text box: grey, green on a flicker frame while typing.
    ScriptedRandom random;
    // ofRandom(0, 4) answers 3.5 and every other range its lower bound; 3.5 gives the green frame
    // here and 3.0 below gives the grey one.
    random.rule = [](float lo, float hi) { return (lo == 0 && hi == 4) ? 3.5f : lo; };
    m->frames(1);
    EXPECT_TRUE(near(m->pixel(1010, 730), {54, 54, 54}, 4)) << "not typing";
    a().typing = 1;
    m->frames(1);
    EXPECT_TRUE(near(m->pixel(1010, 730), {0, 255, 0}, 4)) << "typing, flicker";
    random.rule = [](float lo, float hi) { return (lo == 0 && hi == 4) ? 3.0f : lo; };
    m->frames(1);
    EXPECT_TRUE(near(m->pixel(1010, 730), {54, 54, 54}, 4)) << "typing, no flicker";
}

TEST_F(Screen, StatusLine) {
    m->frames(1);
    EXPECT_GT(countNear(*m, 8, 740, 100, 12, {255, 255, 255}, 30), 0);
    EXPECT_EQ(countNear(*m, 8, 740, 100, 12, {0, 255, 0}, 30), 0);
    data.folder("_Recordings", {});
    ofInjectKey('n');   // a real recording into the test's data folder
    ASSERT_TRUE(a().recording);
    m->frames(1);
    // Green text appears in the status area while recording and goes again once m stops it.
    EXPECT_GT(countNear(*m, 8, 740, 100, 12, {0, 255, 0}, 30), 0);
    ofInjectKey('m');
    EXPECT_FALSE(a().recording);
    m->frames(1);
    EXPECT_EQ(countNear(*m, 8, 740, 100, 12, {0, 255, 0}, 30), 0);
}

// Folder names are UTF-8 on disk and the fonts Latin-1: a name is drawn as
// its Latin-1 characters, the same as a name written in Latin-1 itself, and
// not byte by byte.
TEST(Names, FolderNamesAreDrawnInLatin1) {
    DataDir data;
    // Three spellings of one name: its UTF-8 bytes, its Latin-1 bytes, and the text a byte-by-byte
    // reading of the UTF-8 would give, written out in UTF-8.
    const std::string utf8 = "Caf\xc3\xa9 S\xc3\xa3o", latin1 = "Caf\xe9 S\xe3o",
                      bytewise = "Caf\xc3\x83\xc2\xa9 S\xc3\x83\xc2\xa3o";
    data.folder(utf8, {"red"});
    data.folder(latin1, {"red"});
    data.folder(bytewise, {"red"});
    addLanguageFiles(data);
    Mixer m(data);
    testApp& a = m.app();
    m.frames(85);   // past the splash
    auto nameShown = [&](const std::string& folder) {
        int n = -1;
        for (int k = 0; k < a.folderCount; k++)
            if (a.folderList.getName(k) == folder) n = k;
        EXPECT_GE(n, 0) << folder;
        a.openFolder = n;
        m.frames(1);
        // The name is read from the 160 by 18 strip at (55, 692) after one frame with that folder
        // open.
        return m.rect(55, 692, 160, 18);
    };
    std::vector<unsigned char> fromUtf8 = nameShown(utf8), fromLatin1 = nameShown(latin1),
                               fromBytes = nameShown(bytewise);
    EXPECT_TRUE(fromUtf8 == fromLatin1) << "the UTF-8 name is not drawn as its Latin-1 characters";
    EXPECT_FALSE(fromUtf8 == fromBytes) << "the name is drawn byte by byte";
}
