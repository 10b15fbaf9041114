// The thumbnail browser as a performer uses it: pages of a big folder, then
// another folder opened by key, whether or not a page was still loading.
// Read back from the grid in the window and from the players a click loads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include "appui_support.h"

using namespace apptest;
using namespace appui;

namespace {

const char* kCycle[] = {"c0", "c1", "c2", "c3", "c4"};

class Browser : public ::testing::Test {
protected:
    void SetUp() override {
        // 47 clips: page 2 holds two of them.
        data.folder("01 many", {});
        for (int i = 0; i < 47; i++) {
            std::string src = std::string(LUNARDE_APP_FIXTURES) + "/clips/" + kCycle[i % 5] + ".mov";
            std::string dst = data.path("_videos/01 many/clip" + std::to_string(100 + i) + ".mov");
            ASSERT_EQ(symlink(src.c_str(), dst.c_str()), 0);
        }
        data.folder("02 other", {"red", "blue", "green"});
        addLanguageFiles(data);
        m.reset(new Mixer(data));
        m->frames(85);   // past the splash, so the grid can be read back
        ASSERT_EQ(a().LNfolderName(a().openFolder), "01 many");
        ASSERT_EQ(a().clipCount, 47);
        a().showThumbs = 1;
        a().showFolderList = -1;
    }
    void TearDown() override {
        ofSetRandomSource(nullptr);
        m.reset();
    }
    testApp& a() { return m->app(); }

    static void click(int x, int y) {
        ofInjectMouseButton(0, true, x, y);
        ofInjectMouseButton(0, false, x, y);
    }
    // The page strip's button N.
    void clickPage(int n) {
        click(9 + 30 * (n - 1) + 15, 725);
        m->frames(1);
    }
    // Frames until both loaders are done; each draw of the loaders loads.
    void loadAll() {
        ofSetRandomSource([](float, float hi) { return std::nextafter(hi, 0.0f); });
        for (int k = 0; k < 200 && (a().thumbLoading || a().pageChangeRequest); k++) m->frames(1);
        ofSetRandomSource(nullptr);
        ASSERT_EQ(a().thumbLoading, 0);
        ASSERT_EQ(a().pageChangeRequest, 0);
        m->frames(1);
    }
    // Centre of grid cell k.
    Rgb cell(int k) { return m->pixel(10 + 70 * (k % 5) + 35, 200 + 54 * (k / 5) + 27); }
    static std::string bare(const std::string& name) { return name.substr(0, name.size() - 4); }

    // What a performer sees after opening "02 other": its clips in the first
    // cells, and a click on each loads that clip into layer 1.
    void expectOtherFolderShown() {
        testApp& app = a();
        ASSERT_EQ(app.LNfolderName(app.openFolder), "02 other");
        EXPECT_EQ(app.thumbPage, 1) << "the new folder opens on its first page";
        ASSERT_EQ(app.clipCount, 3);
        for (int k = 0; k < 3; k++) {
            const Rgb want = clipColour(bare(app.clipList.getName(k)));
            EXPECT_TRUE(near(cell(k), want, 8)) << "cell " << k << " shows " << str(cell(k)) << ", wants " << str(want);
        }
        app.selectedLayer = 1;
        for (int k : {2, 0, 1}) {
            click(10 + 70 * k + 35, 200 + 27);
            m->frames(1);
            ofVideoPlayer* p = app.LNcurrentPlayer(1);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(playerColour(*p), clipColour(bare(app.clipList.getName(k)))) << "a click on cell " << k;
        }
    }

    DataDir data;
    std::unique_ptr<Mixer> m;
};

}  // namespace

// Seen on page 2 of a big folder, another folder opens on its own first page.
TEST_F(Browser, AnotherFolderOpensOnItsFirstPage) {
    loadAll();
    clickPage(2);
    loadAll();
    ASSERT_EQ(a().thumbPage, 2);
    const Rgb second = clipColour(kCycle[46 % 5]);
    ASSERT_TRUE(near(cell(1), second, 8)) << str(cell(1));
    ofInjectKey('e');   // the next folder
    m->frames(1);
    loadAll();
    expectOtherFolderShown();
}

// A folder opened while a page of the old one is still loading: the two
// loaders share one count of thumbnails loaded, and the new folder's page
// ends up whole.
TEST_F(Browser, AnotherFolderOpenedWhileAPageLoads) {
    loadAll();
    clickPage(2);
    loadAll();
    clickPage(1);   // 45 thumbnails to load again
    ofSetRandomSource([](float, float hi) { return std::nextafter(hi, 0.0f); });
    for (int k = 0; k < 100 && a().thumbLoadCount < 20; k++) m->frames(1);
    ofSetRandomSource(nullptr);
    ASSERT_EQ(a().pageChangeRequest, 1);
    ASSERT_GE(a().thumbLoadCount, 20);
    ofInjectKey('e');
    m->frames(1);
    EXPECT_EQ(a().pageChangeRequest, 1) << "the page load was still going";
    loadAll();
    expectOtherFolderShown();
}
