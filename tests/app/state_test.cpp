// The mixer after start-up, its clip library and its window sizes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

#include "app_support.h"
#include "udp_port.h"

using namespace apptest;

namespace {

// Which fixture clip a loaded player shows, by its colour.
std::string clipShown(ofVideoPlayer& p, const std::vector<std::string>& candidates) {
    // The fixture clips are solid colours, so the player's colour names the clip. It returns the
    // first matching candidate, or "?" when none match.
    Rgb c = playerColour(p);
    for (const std::string& name : candidates)
        if (clipColour(name) == c) return name;
    return "?";
}

// The names of a folder in the order the mixer lists them.
std::vector<std::string> listing(const DataDir& data, const std::string& folder) {
    // Lists the folder the way the mixer does and drops the last four characters of each name, the
    // ".mov" extension.
    ofxDirList list;
    int n = list.listDir(data.path("_videos/" + folder));
    std::vector<std::string> names;
    for (int i = 0; i < n; i++) names.push_back(list.getName(i).substr(0, list.getName(i).size() - 4));
    return names;
}

// Files this process holds open whose path ends in name.
int openFilesNamed(const std::string& name) {
    // Counts this process's descriptors whose link target ends in name. It reads /proc/self/fd, so
    // it needs Linux, and links it cannot read are skipped.
    int n = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (!error && target.size() >= name.size() &&
            target.compare(target.size() - name.size(), name.size(), name) == 0)
            n++;
    }
    return n;
}

// Every page slot must have a player array, at least one entry and a clip index inside it. Layers
// 1 to 4 must have a current player, and 5 to 8 must have none. A failed ASSERT returns from this
// helper only, not from the calling test.
void expectSlotsSound(testApp& app) {
    for (int s = 0; s < PAGE_SLOT_COUNT; s++) {
        ASSERT_TRUE(app.pagePlayers[s]) << "slot " << s;
        EXPECT_GE(app.pagePlayerCount[s], 1) << "slot " << s;
        EXPECT_GE(app.clipIndex[s], 0) << "slot " << s;
        EXPECT_LT(app.clipIndex[s], app.pagePlayerCount[s]) << "slot " << s;
        EXPECT_NE(app.LNslotPlayer(s), nullptr) << "slot " << s;
    }
    for (int L = 1; L <= 4; L++) EXPECT_NE(app.LNcurrentPlayer(L), nullptr);
    for (int L = 5; L <= 8; L++) EXPECT_EQ(app.LNcurrentPlayer(L), nullptr);
}

}  // namespace

TEST(Setup, StateAfterStartUp) {
    DataDir data;
    data.folder("first", {"c0", "c1"});
    data.folder("second", {"c2", "c3", "c4"});
    Mixer m(data);
    testApp& a = m.app();

    struct Row { const char* what; double got, want; };
    // The window is the interface and output side by side: 1440 + 640 = 2080 wide and max(900,
    // 480) = 900 high.
    std::vector<Row> rows = {
        {"outWidth", double(a.outWidth), 640}, {"outHeight", double(a.outHeight), 480},
        {"faceWidth", double(a.faceWidth), 1440}, {"faceHeight", double(a.faceHeight), 900},
        {"window width", double(ofGetWidth()), 2080}, {"window height", double(ofGetHeight()), 900},
        {"capture width", a.outputCapture.getWidth(), 640}, {"capture height", a.outputCapture.getHeight(), 480},
        {"selectedLayer", double(a.selectedLayer), 1}, {"showPreview", double(a.showPreview), 1},
        {"fullPreview", double(a.fullPreview), 0}, {"screenState", double(a.screenState), SCREEN_REBUILD_GUI},
        {"thumbGridTop", double(a.thumbGridTop), 200}, {"thumbGridLeft", double(a.thumbGridLeft), 10},
        {"thumbPage", double(a.thumbPage), 1}, {"showFolderList", double(a.showFolderList), -1},
        {"showThumbs", double(a.showThumbs), 1}, {"folderPage", double(a.folderPage), 1},
        {"folderCount", double(a.folderCount), 2}, {"openFolder", double(a.openFolder), 0},
        {"clipCount", double(a.clipCount), 0 /* set below */}, {"textX", double(a.textX), 10},
        {"textY", double(a.textY), 300}, {"textFont", double(a.textFont), 1}, {"typing", double(a.typing), -1},
        {"textCursor", double(a.textCursor), 0}, {"masterFade", double(a.masterFade), 0},
        {"recording", double(a.recording), 0}, {"recordingAllowed", double(a.recordingAllowed), 1},
        {"cameraReady", double(a.cameraReady), 0}, {"lightPaint", double(a.lightPaint), 0},
        {"feedback", double(a.feedback), 0}, {"cameraMirror", double(a.cameraMirror), 0},
        {"scale3D", double(a.scale3D), 1}, {"angle3D", double(a.angle3D), 0},
        {"thumbLoading", double(a.thumbLoading), 0}, {"pageChangeRequest", double(a.pageChangeRequest), 0},
        {"snapshotCount", double(a.snapshotCount), 0}, {"videoPathPrefixLength", double(a.videoPathPrefixLength), 22},
    };
    // Entry 20 is the clipCount row. Its expected value is the size of the first listed folder,
    // whose order need not match the order of creation, so reordering the rows breaks this index.
    rows[20].want = double(listing(data, a.folderList.getName(0)).size());
    for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.what;

    EXPECT_EQ(a.language, 'P');
    EXPECT_TRUE(a.showDurations);
    EXPECT_TRUE(a.axis3D == 0 || a.axis3D == 1);
    EXPECT_STREQ(a.textBuffer, "......................");
    EXPECT_EQ(std::strlen(a.textBuffer), 22u);
    EXPECT_EQ(a.clipsOnPage, a.clipCount);
    EXPECT_EQ(a.thumbPlayerCount, a.clipCount);
    for (int L = 1; L <= 8; L++) {
        SCOPED_TRACE(L);
        // Only layer 1 starts visible, and -1 is the off value, as with invert and autoAdvance
        // below.
        EXPECT_EQ(a.visibility[L - 1], L == 1 ? 1 : -1);
        EXPECT_EQ(a.opacity[L - 1], 1.0f);
        EXPECT_EQ(a.colorR[L - 1], 1.0f);
        EXPECT_EQ(a.colorG[L - 1], 1.0f);
        EXPECT_EQ(a.colorB[L - 1], 1.0f);
        EXPECT_EQ(a.composite[L - 1], 0);
        EXPECT_EQ(a.invert[L - 1], -1);
        EXPECT_EQ(a.blinkPeriod[L - 1], 0u);
        EXPECT_EQ(a.colorPeriod[L - 1], 0u);
        EXPECT_EQ(a.invertPeriod[L - 1], 0u);
    }
    for (int L = 1; L <= 4; L++) {
        SCOPED_TRACE(L);
        EXPECT_EQ(a.currentPage[L - 1], 0);
        EXPECT_EQ(a.speed[L - 1], 1.0f);
        EXPECT_EQ(a.volume[L - 1], 256.0f);
        EXPECT_EQ(a.autoAdvance[L - 1], -1);
        EXPECT_EQ(a.stepPeriod[L - 1], 0u);
        EXPECT_EQ(a.playheadPeriod[L - 1], 0u);
    }
    EXPECT_EQ(a.scalePeriod3D, 0u);
    EXPECT_EQ(a.rotationPeriod3D, 0u);
    // Six learn pins. The sixth starts on layer 7's opacity, not layer 6's.
    const char* patches[6] = {"layerOpacity1", "layerOpacity2", "layerOpacity3",
                              "layerOpacity4", "layerOpacity5", "layerOpacity7"};
    for (int k = 0; k < 6; k++) {
        EXPECT_EQ(a.pinPatch[k], patches[k]);
        EXPECT_FALSE(a.learnPin[k]);
    }
    EXPECT_TRUE(a.model3D.isLoaded());
    EXPECT_TRUE(a.fonts[FONT_VERDANA_8].isLoaded());
    EXPECT_TRUE(a.fonts[FONT_TIMESBD_64].isLoaded());
    EXPECT_TRUE(a.interfaceImage.isAllocated());
    EXPECT_TRUE(a.interfaceNeutralLayers.isAllocated());
    EXPECT_EQ(a.imageCount, 0);
    expectSlotsSound(a);
}

// The slots start on clips of the second folder entry; the thumbnails show the first.
TEST(Setup, StartClipsComeFromTheSecondFolderAndNeverTheLast) {
    DataDir data;
    data.folder("first", {"red", "green"});
    data.folder("second", {"c0", "c1", "c2", "c3", "c4"});
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run);
        // Run 0: a generator at the top of its range; run 1: the real one.
        if (run == 0) ofSetRandomSource([](float lo, float hi) { return std::nextafter(hi, lo); });
        Mixer m(data);
        testApp& a = m.app();
        std::vector<std::string> second = listing(data, a.folderList.getName(1));
        std::vector<std::string> first = listing(data, a.folderList.getName(0));
        // Two clips plus five: both folders are listed in full whichever comes first.
        ASSERT_EQ(second.size() + first.size(), 7u);
        std::set<std::string> seen;
        for (int s = 0; s < PAGE_SLOT_COUNT; s++) {
            SCOPED_TRACE(s);
            ofVideoPlayer* p = a.LNslotPlayer(s);
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(p->isLoaded());
            EXPECT_EQ(a.pagePlayerCount[s], int(second.size()));
            int r = a.clipIndex[s];
            // The start index stays below count - 1, so with five clips it is at most 3.
            ASSERT_LT(r, int(second.size()) - 1) << "the last clip is never a start clip";
            // The entry at clipIndex holds clip clipIndex, so stepping starts from what is shown.
            EXPECT_EQ(clipShown(*p, second), second[r]);
            seen.insert(second[r]);
            // Every entry of the slot other than the current one must hold no loaded movie.
            for (int i = 0; i < a.pagePlayerCount[s]; i++)
                if (i != r) {
                    EXPECT_FALSE(a.pagePlayers[s][i].isLoaded()) << "only the current entry has a movie";
                }
        }
        if (run == 0) {
            // With every draw at the top, all slots land on the second-to-last clip.
            EXPECT_EQ(seen, std::set<std::string>{second[second.size() - 2]});
        }
        // The thumbnails show the first folder's clips in list order.
        ASSERT_EQ(a.thumbPlayerCount, int(first.size()));
        for (int k = 0; k < a.thumbPlayerCount; k++)
            EXPECT_EQ(clipShown(a.thumbPlayers[k], first), first[k]);
    }
}

// With one clip, index 0 is the only choice, so every slot shows it.
TEST(Setup, OneClipInTheSecondFolderGivesEverySlotThatClip) {
    DataDir data;
    data.folder("first", {"red", "green"});
    data.folder("second", {"blue"});
    Mixer m(data);
    testApp& a = m.app();
    std::string secondName = a.folderList.getName(1);
    std::string expected = listing(data, secondName).at(0);
    for (int s = 0; s < PAGE_SLOT_COUNT; s++) {
        ofVideoPlayer* p = a.LNslotPlayer(s);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(a.clipIndex[s], 0);
        EXPECT_EQ(clipShown(*p, {"red", "green", "blue"}), expected);
    }
}

// Folder layouts that leave the lists short or empty.
struct Layout {
    const char* name;
    void (*make)(DataDir&);
    // The expected folderCount.
    int folders;            // entries of _videos
    // Whether layer 1 is loaded and lights the output centre.
    bool layerOneShows;     // a clip reaches the output
};

// Lets gtest print a layout by its name instead of its bytes.
void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

class DegenerateLayout : public ::testing::TestWithParam<Layout> {};

// Each layout must start, draw, load and open folders with every list index kept inside its list.
TEST_P(DegenerateLayout, StartsDrawsAndLoadsWithoutGoingPastAList) {
    const Layout& layout = GetParam();
    DataDir data;
    layout.make(data);
    Mixer m(data);
    testApp& a = m.app();
    EXPECT_EQ(a.folderCount, layout.folders);
    expectSlotsSound(a);
    a.showPreview = 1;
    m.frames(3);
    // The output's centre at its start size of 640 by 480.
    Rgb centre = m.out(320, 240);
    if (layout.layerOneShows) {
        EXPECT_TRUE(a.LNcurrentPlayer(1)->isLoaded());
        EXPECT_GT(centre[0] + centre[1] + centre[2], 0);
    } else {
        // An empty slot draws nothing and pushes nothing.
        EXPECT_FALSE(a.LNcurrentPlayer(1)->isLoaded());
        EXPECT_EQ(centre, (Rgb{0, 0, 0}));
    }
    // Loading a clip and opening folders stay inside the lists.
    for (int i : {-1, 0, 1, a.clipCount, 1000}) a.LNclickChangeMovie(i);
    expectSlotsSound(a);
    // Folder numbers below 0, at folderCount and far past it.
    for (int folder : {-3, 0, 1, a.folderCount, 99}) {
        a.openFolder = folder;
        a.LNchangeFolderStepPrepare();
        EXPECT_LE(a.clipsOnPage, a.clipCount);
        EXPECT_EQ(a.thumbPlayerCount, a.clipsOnPage);
        // Top-of-range draws keep loading steps from being skipped. The loops stop at 50 steps, so
        // a stuck state fails the checks instead of hanging.
        ofSetRandomSource([](float, float hi) { return std::nextafter(hi, 0.0f); });
        for (int k = 0; k < 50 && a.thumbLoading; k++) a.LNchangeFolderStep();
        EXPECT_EQ(a.thumbLoading, 0);
        a.pageChangeRequest = 1;
        // The load count is cleared so the page change counts only its own loads.
        a.thumbLoadCount = 0;
        for (int k = 0; k < 50 && a.pageChangeRequest; k++) a.LNchangePageStep();
        EXPECT_EQ(a.pageChangeRequest, 0);
        // Passing nullptr restores the default source before the next frame.
        ofSetRandomSource(nullptr);
        m.frames(1);
    }
    // An out-of-range folder leaves no clips and gives no folder name.
    a.openFolder = 99;
    a.LNchangeFolderStepPrepare();
    EXPECT_EQ(a.clipCount, 0);
    EXPECT_EQ(a.LNfolderName(99), "");
}

// The name generator makes each case's test name its layout name. NotAMovie folders hold one
// unreadable file each, and none of those reaches the output.
INSTANTIATE_TEST_SUITE_P(
    Folders, DegenerateLayout,
    ::testing::Values(
        Layout{"NoVideosFolder", [](DataDir&) {}, 0, false},
        Layout{"EmptyVideosFolder", [](DataDir& d) { d.emptyVideos(); }, 0, false},
        Layout{"OneFolder", [](DataDir& d) { d.folder("only", {"red", "green"}); }, 1, true},
        Layout{"SecondFolderEmpty",
               [](DataDir& d) {
                   d.folder("a", {"red"});
                   d.folder("b", {});
               },
               2, true},
        Layout{"BothFoldersEmpty",
               [](DataDir& d) {
                   d.folder("a", {});
                   d.folder("b", {});
               },
               2, false},
        Layout{"NotAMovie",
               [](DataDir& d) {
                   d.folder("a", {});
                   d.folder("b", {});
                   d.file("_videos/a/broken.mov", "not a movie");
                   d.file("_videos/b/broken.mov", "not a movie");
               },
               2, false}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

TEST(Library, ClickChangeMovieLoadsIntoTheSelectedLayersCurrentPage) {
    DataDir data;
    data.folder("first", {"c0", "c1", "c2"});
    data.folder("second", {"red", "green"});
    Mixer m(data);
    testApp& a = m.app();
    std::vector<std::string> clips = listing(data, a.folderList.getName(0));
    ASSERT_EQ(a.clipCount, 3);

    // Layers above 4 have no pages, so those rows must load nothing. Clip 3 equals clipCount and
    // is refused.
    struct Row { int layer, page, clip; bool loads; };
    const Row rows[] = {
        {2, 2, 1, true},  {1, 0, 0, true},  {4, 3, 2, true},
        {2, 1, 3, false},  // i == clipCount
        {2, 1, -1, false}, {5, 0, 0, false}, {8, 0, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "layer " << r.layer << " clip " << r.clip);
        a.selectedLayer = r.layer;
        // Only layers 1 to 4 have a current page and a speed to set.
        if (r.layer <= 4) a.currentPage[r.layer - 1] = r.page;
        // A negative speed shows that the newly loaded player takes the layer's speed.
        if (r.layer <= 4) a.speed[r.layer - 1] = -1.5f;
        // The slot is page * 4 + layer - 1: layer 2 on page 2 is slot 9, and layer 4 on page 3 is
        // slot 15. Rows for layers 5 to 8 check slot 0 for changes.
        int slot = r.layer <= 4 ? r.page * 4 + r.layer - 1 : 0;
        ofVideoPlayer* before = a.pagePlayers[slot].get();
        int indexBefore = a.clipIndex[slot];
        testing::internal::CaptureStdout();
        a.LNclickChangeMovie(r.clip);
        std::string printed = testing::internal::GetCapturedStdout();
        // The call prints its index without a newline, including indexes it refuses.
        EXPECT_EQ(printed, std::to_string(r.clip));
        if (!r.loads) {
            EXPECT_EQ(a.pagePlayers[slot].get(), before);
            EXPECT_EQ(a.clipIndex[slot], indexBefore);
            continue;
        }
        EXPECT_EQ(a.clipIndex[slot], r.clip);
        EXPECT_EQ(a.pagePlayerCount[slot], 3);
        ofVideoPlayer* p = a.LNcurrentPlayer(r.layer);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->isLoaded());
        EXPECT_FLOAT_EQ(p->getSpeed(), -1.5f);
        EXPECT_EQ(clipShown(*p, clips), clips[r.clip]);
    }
    // Two calls print their numbers run together.
    testing::internal::CaptureStdout();
    a.LNclickChangeMovie(7);
    a.LNclickChangeMovie(8);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "78");
}

TEST(Library, FolderOfManyClipsPagesAndFiller) {
    DataDir data;
    std::vector<std::string> many;
    // 47 entries: page 2 holds two clips.
    const char* names[] = {"c0", "c1", "c2", "c3", "c4"};
    data.folder("many", {});
    // 47 links that cycle through the five fixture clips.
    for (int i = 0; i < 47; i++) {
        std::string src = std::string(LUNARDE_APP_FIXTURES) + "/clips/" + names[i % 5] + ".mov";
        std::string dst = data.path("_videos/many/clip" + std::to_string(i) + ".mov");
        ASSERT_EQ(symlink(src.c_str(), dst.c_str()), 0);
    }
    data.folder("other", {"red"});
    Mixer m(data);
    testApp& a = m.app();
    // 85 frames take the display past the splash screen.
    m.frames(85);   // past the splash, so the grid can be read back
    // Folders may be listed in either order.
    a.openFolder = a.folderList.getName(0) == "many" ? 0 : 1;
    a.LNchangeFolderStepPrepare();
    EXPECT_EQ(a.clipCount, 47);
    // A page holds 45 thumbnails, so 47 clips fill page 1 and leave 2 for page 2.
    EXPECT_EQ(a.thumbPlayerCount, 45);
    EXPECT_EQ(a.thumbLoading, 1);
    // Only draws above 1 load a thumbnail.
    std::vector<float> draws = {0.5f, 1.0f, 1.5f};
    size_t next = 0;
    // The three draws 0.5, 1.0 and 1.5 repeat. Three steps load one thumbnail, since only 1.5 is
    // above 1.
    ofSetRandomSource([&](float, float) { return draws[next++ % draws.size()]; });
    for (int k = 0; k < 3; k++) a.LNchangeFolderStep();
    EXPECT_EQ(a.thumbLoadCount, 1);
    ofSetRandomSource([](float, float hi) { return std::nextafter(hi, 0.0f); });
    for (int k = 0; k < 100 && a.thumbLoading; k++) a.LNchangeFolderStep();
    EXPECT_EQ(a.thumbLoading, 0);
    EXPECT_EQ(a.thumbLoadCount, 45);
    // Page 2: two clips, then the filler in every later entry.
    a.thumbPage = 2;
    // Page 2 holds min(47 - 45, 45) = 2 clips.
    a.clipsOnPage = std::min(a.clipCount - 45, 45);
    a.thumbLoadCount = 0;
    a.pageChangeRequest = 1;
    // Steps until the page's two clips have loaded, stopping before the step that completes the
    // page.
    for (int k = 0; k < 100 && a.pageChangeRequest && a.thumbLoadCount < 2; k++) a.LNchangePageStep();
    ASSERT_EQ(a.thumbLoadCount, 2);
    // The step that completes the page opens no movie: its cells share one filler.
    const int fillerFiles = openFilesNamed("null.mov");
    for (int k = 0; k < 100 && a.pageChangeRequest; k++) a.LNchangePageStep();
    EXPECT_EQ(a.pageChangeRequest, 0);
    EXPECT_EQ(openFilesNamed("null.mov"), fillerFiles) << "filler movies opened by the last step";
    EXPECT_LE(fillerFiles, 1);
    // What the grid shows: the page's two clips, then the filler in every later cell.
    a.showThumbs = 1;
    m.frames(1);
    Rgb filler = clipColour("dark");
    // The grid starts at left 10 and top 200 and has five columns 70 px apart and rows 54 px
    // apart, sampled 20 px inside each cell. Cell 7 is column 2, row 1, at (170, 274).
    auto cell = [&](int k) { return m.pixel(10 + 70 * (k % 5) + 20, 200 + 54 * (k / 5) + 20); };
    for (int k = 2; k < 45; k++) EXPECT_EQ(cell(k), filler) << "cell " << k;
    for (int k = 0; k < 2; k++) EXPECT_NE(cell(k), filler) << "cell " << k;
    // The folder's name is its own entry name.
    EXPECT_EQ(a.LNfolderName(a.openFolder), "many");
}

TEST(Sizes, WindowFollowsTheIndexes) {
    DataDir data;
    data.folder("a", {"red"});
    Mixer m(data);
    testApp& a = m.app();
    // One case: interface size index, output size index, then the sizes expected after the change.
    struct Row { int face, out, faceW, faceH, outW, outH; };
    const Row rows[] = {
        {3, 5, 1440, 900, 640, 480},   {1, 9, 1024, 768, 1920, 1080}, {4, 15, 1680, 1050, 3072, 768},
        {1, 1, 1024, 768, 180, 120},   {2, 14, 1280, 800, 2048, 768}, {2, 10, 1280, 800, 1280, 480},
        // Indexes outside the tables keep the sizes they had.
        {0, 16, 1280, 800, 1280, 480}, {5, 0, 1280, 800, 1280, 480}, {-1, 6, 1280, 800, 800, 600},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.face << " / " << r.out);
        a.interfaceSizeIndex = r.face;
        a.outputSizeIndex = r.out;
        // The flag is set with no recorder opened. The change must clear it.
        a.recording = true;   // a recorder that never opened: only the flag goes
        a.LNchangeResolution();
        m.frames(1);
        EXPECT_EQ(a.faceWidth, r.faceW);
        EXPECT_EQ(a.faceHeight, r.faceH);
        EXPECT_EQ(a.outWidth, r.outW);
        EXPECT_EQ(a.outHeight, r.outH);
        EXPECT_EQ(ofGetWidth(), r.faceW + r.outW);
        EXPECT_EQ(ofGetHeight(), std::max(r.faceH, r.outH));
        EXPECT_EQ(a.outputCapture.getWidth(), r.outW);
        EXPECT_EQ(a.outputCapture.getHeight(), r.outH);
        EXPECT_FALSE(a.recording);
        // Layer 1 fills the output area at its new size.
        Rgb red = clipColour("red");
        // Opposite corners of the output must both show layer 1's clip at the new size.
        EXPECT_EQ(m.out(1, 1), red);
        EXPECT_EQ(m.out(r.outW - 2, r.outH - 2), red);
    }
}

TEST(Setup, CameraBufferFollowsTheDeliveredFrameSize) {
    DataDir data;
    data.folder("a", {"red"});
    // The camera source delivers 320 by 240 frames.
    testsupport::ScopedEnv camera("LUNARDE_CAMERA", "lavfi:color=c=0x3070b0:s=320x240:r=25");
    Mixer m(data);
    testApp& a = m.app();
    testing::internal::CaptureStdout();
    a.LNinitWebcam();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Lunarde asked for 800 x 600 - actual size is 320 by 240"), std::string::npos) << printed;
    EXPECT_TRUE(a.cameraReady);
    // The width keeps the 800 asked for, while the inversion buffer is sized from the delivered
    // frame at 3 bytes a pixel: 320 * 240 * 3.
    EXPECT_EQ(a.cameraWidth, 800);
    EXPECT_EQ(a.cameraInvertPixels.size(), size_t(320 * 240 * 3));
    EXPECT_EQ(a.cameraInvertTexture.getWidth(), 320);
}

// A device path that opens nothing still prints its size line and marks the camera ready.
TEST(Setup, NoCameraStillPrintsAndIsReady) {
    DataDir data;
    data.folder("a", {"red"});
    testsupport::ScopedEnv camera("LUNARDE_CAMERA", "/dev/lunarde-no-such-camera");
    Mixer m(data);
    testApp& a = m.app();
    m.frames(2);
    // The output before the camera is shown, used as the reference.
    const Rgb without = m.out(a.outWidth / 2, a.outHeight / 2);
    ASSERT_GT(without[0] + without[1] + without[2], 0) << "layer 1 shows its clip";
    testing::internal::CaptureStdout();
    a.LNinitWebcam();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("actual size is 0 by 0"), std::string::npos) << printed;
    EXPECT_TRUE(a.cameraReady);
    // Shown, in every mode: a camera without frames draws nothing over the
    // output, and the mixer goes on with its frames.
    a.visibility[LAYER_CAMERA - 1] = 1;
    // Modes 0 to 2. Each must let frames advance by two and leave both sampled pixels as they
    // were.
    for (int mode = 0; mode < 3; mode++) {
        a.composite[LAYER_CAMERA - 1] = mode;
        const int before = ofGetFrameNum();
        m.frames(2);
        EXPECT_EQ(ofGetFrameNum(), before + 2);
        EXPECT_EQ(m.out(a.outWidth / 2, a.outHeight / 2), without) << "mode " << mode;
        EXPECT_EQ(m.out(3, 3), without) << "mode " << mode;
    }
    // Inverted, it has no frame to invert: its buffer stays as it was made.
    a.invert[LAYER_CAMERA - 1] = 1;
    // A copy of the buffer taken before inverting, for comparison.
    const std::vector<unsigned char> made = a.cameraInvertPixels;
    a.LNinvertCameraFrame();
    const int before = ofGetFrameNum();
    m.frames(2);
    EXPECT_EQ(ofGetFrameNum(), before + 2);
    EXPECT_EQ(a.cameraInvertPixels, made);
    EXPECT_EQ(a.camera.getWidth(), 0);
}

// The port comes from the setting; a taken port leaves the mixer running without OSC.
TEST(Setup, OscPortSettingAndATakenPort) {
    struct Row { const char* setting; int port; };
    // A valid number is used as the port. A non-number, 70000 (above the 65535 limit of UDP ports)
    // and an empty setting fall back to the default.
    for (Row r : {Row{"23999", 23999}, Row{"not-a-port", LUNARDE_DEFAULT_OSC_PORT},
                  Row{"70000", LUNARDE_DEFAULT_OSC_PORT}, Row{"", LUNARDE_DEFAULT_OSC_PORT}}) {
        testsupport::ScopedEnv setting("LUNARDE_OSC_PORT", r.setting);
        // The setting is read when the app is constructed, so each row builds its own.
        testApp probe;   // the setting is read at construction
        EXPECT_EQ(probe.oscPort, r.port) << r.setting;
    }

    DataDir data;
    data.folder("a", {"red"});
    testsupport::UdpPort held;   // kept bound to the end: the mixer finds it taken
    int taken = held.number();
    testing::internal::CaptureStdout();
    // The mixer is started on the port that the held socket keeps bound.
    Mixer m(data, taken);
    std::string printed = testing::internal::GetCapturedStdout();
    // Only the line that says the port is taken, not one that claims it listens.
    EXPECT_EQ(printed.find("listening for osc messages"), std::string::npos) << printed;
    EXPECT_NE(printed.find("cannot listen on UDP port " + std::to_string(taken)), std::string::npos) << printed;
    // With no listener the mixer still draws its frames.
    EXPECT_FALSE(m->oscListening);
    m.frames(3);
    EXPECT_EQ(m.out(320, 240), clipColour("red")) << "the mixer runs on";
}

// What the start-up panel reports during setup: opacities stay, the text
// position and the timers are set again by later steps.
TEST(Setup, StartUpPanelValuesAndTheirFate) {
    DataDir data;
    data.folder("a", {"red"});
    // The panel reports opacity 0.5, text x 50, a blink value of 120 and stretch x 0.5 during
    // setup.
    data.file("gui.xml", R"(<UI><ISACTIVE>0</ISACTIVE><DOUPDATE>0</DOUPDATE>
  <OBJECT><ID>1</ID><TYPE>PANEL</TYPE><LEFT>0</LEFT><TOP>0</TOP>
    <OBJECT><ID>16</ID><TYPE>SLIDER</TYPE><WIDTH>100</WIDTH><HEIGHT>10</HEIGHT><MIN>0</MIN><MAX>1</MAX><VALUE>0.5</VALUE></OBJECT>
    <OBJECT><ID>83</ID><TYPE>SLIDER</TYPE><WIDTH>100</WIDTH><HEIGHT>10</HEIGHT><MIN>0</MIN><MAX>100</MAX><VALUE>50</VALUE></OBJECT>
    <OBJECT><ID>56</ID><TYPE>SLIDER</TYPE><WIDTH>100</WIDTH><HEIGHT>10</HEIGHT><MIN>0</MIN><MAX>480</MAX><VALUE>120</VALUE></OBJECT>
    <OBJECT><ID>97</ID><TYPE>SLIDER</TYPE><WIDTH>100</WIDTH><HEIGHT>10</HEIGHT><MIN>0</MIN><MAX>1</MAX><VALUE>0.5</VALUE></OBJECT>
  </OBJECT></UI>)");
    Mixer m(data);
    // Opacity keeps the reported value, while text x, the blink period and stretch x are set again
    // by later start-up steps.
    EXPECT_FLOAT_EQ(m->opacity[0], 0.5f);
    EXPECT_EQ(m->textX, 10);
    EXPECT_EQ(m->blinkPeriod[0], 0u);
    EXPECT_EQ(m->stretchX, 0.0f);
}

// The repo's own start-up panel builds and reports the start values.
TEST(Setup, RepoStartUpPanelKeepsTheStartValues) {
    DataDir data;
    data.folder("a", {"red"});
    // The repo's gui.xml is linked into the data directory, where start-up reads it.
    ASSERT_EQ(symlink(LUNARDE_REPO_DATA "/gui.xml", data.path("gui.xml").c_str()), 0);
    Mixer m(data);
    ASSERT_FALSE(m->gui->panels.empty()) << "gui.xml builds";
    for (int L = 1; L <= 8; L++) EXPECT_EQ(m->opacity[L - 1], 1.0f) << L;
    for (int L = 1; L <= 4; L++) {
        EXPECT_EQ(m->speed[L - 1], 1.0f) << L;
        EXPECT_EQ(m->volume[L - 1], 256.0f) << L;
    }
    EXPECT_EQ(m->masterFade, 0.0f);
    // The repo panel starts inactive.
    EXPECT_FALSE(m->gui->isActive);
}
