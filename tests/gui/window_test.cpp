// Builds a small definition file in a real window, reads the slider back
// from the frame and drags it through the root's pointer operations.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "gui_test_support.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"

// Mesa and freeglut keep allocations to the end of the process.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

class GuiApp : public ofBaseApp {
public:
    void setup() override { ofBackground(0, 0, 0); }
    void draw() override { Gui::Instance(nullptr)->draw(); }
};

struct Rgb { int r, g, b; };

class Frame {
public:
    Frame(int w, int h) : w_(w), h_(h), px_(size_t(w) * h * 3) {
        ofReadFramePixels(0, 0, w, h, px_.data());
    }
    Rgb at(int x, int y) const {
        const unsigned char* p = &px_[(size_t(y) * w_ + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // Brightest red channel in a rectangle: text is drawn white.
    int maxRed(int x0, int y0, int x1, int y1) const {
        int m = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) m = std::max(m, at(x, y).r);
        return m;
    }

private:
    int w_, h_;
    std::vector<unsigned char> px_;
};

::testing::AssertionResult near(Rgb got, Rgb want) {
    const int tol = 3;
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
        std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.r << "," << got.g << "," << got.b
                                         << ") wanted (" << want.r << "," << want.g << ","
                                         << want.b << ")";
}

const Rgb kBar{0, 153, 255}, kCover{32, 32, 32}, kHandle{255, 0, 0}, kBlack{0, 0, 0};

const int W = 400, H = 300;

// One window for the whole process.
void ensureWindow() {
    static bool started = false;
    if (started) return;
    started = true;
    guitest::gui();
    static ofAppGlutWindow window;
    ofSetupOpenGL(&window, W, H, OF_WINDOW);
    ofAppStart(new GuiApp);
}

TEST(GuiWindowTest, SliderDrawsAndDrags) {
    Gui* gui = guitest::gui();
    ensureWindow();
    ASSERT_TRUE(gui->buildFromXml(fixture("window.xml")));
    ASSERT_EQ(guitest::listener().reports.size(), 1u);
    guitest::listener().reports.clear();

    // Panel at (20, 30), border 5, title line 12: the slider sits at (25, 51)
    // in the window, its 200 x 20 control from y 63 to 83.
    const int x0 = 25, row = 73;
    ofAppStep(2);
    {
        Frame f(W, H);
        EXPECT_TRUE(near(f.at(x0 + 10, row), kBar));
        EXPECT_TRUE(near(f.at(x0 + 49, row), kBar));
        EXPECT_TRUE(near(f.at(x0 + 50, row), kHandle));   // 0.25 of 200
        EXPECT_TRUE(near(f.at(x0 + 120, row), kCover));
        EXPECT_TRUE(near(f.at(300, row), kBlack));          // outside the panel
        EXPECT_GT(f.maxRed(x0, 52, x0 + 60, 62), 120);     // "Level: 0.25" label
        EXPECT_GT(f.maxRed(x0, 33, x0 + 40, 48), 120);     // "Mix" title
        bool outline = false;
        for (int x = 19; x <= 21; ++x)
            outline = outline || near(f.at(x, 70), Rgb{0, 255, 0});
        EXPECT_TRUE(outline);
    }

    // Press at 150 of 200, drag past the right end, then back past the left.
    gui->mousePressed(x0 + 150, row, 0);
    ofAppStep(1);
    {
        Frame f(W, H);
        EXPECT_TRUE(near(f.at(x0 + 120, row), kBar));
        EXPECT_TRUE(near(f.at(x0 + 150, row), kHandle));
        EXPECT_TRUE(near(f.at(x0 + 180, row), kCover));
    }
    gui->mouseDragged(380, row + 40, 0);
    ofAppStep(1);
    EXPECT_TRUE(near(Frame(W, H).at(x0 + 195, row), kBar));
    gui->mouseDragged(2, row, 0);
    gui->mouseReleased(2, row, 0);
    gui->mouseDragged(x0 + 100, row, 0);   // released: no effect
    ofAppStep(1);
    EXPECT_TRUE(near(Frame(W, H).at(x0 + 10, row), kCover));

    const std::vector<Report>& r = guitest::listener().reports;
    ASSERT_EQ(r.size(), 3u);
    const float want[] = {0.75f, 1.0f, 0.0f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r[i].id, 16);
        EXPECT_FLOAT_EQ(r[i].f, want[i]) << i;
    }

    // A pushed value shows at the next frame; an inactive toolkit draws nothing.
    float v = 0.5f;
    gui->update(16, kGui_Value_Float, &v, 4);
    ofAppStep(1);
    EXPECT_TRUE(near(Frame(W, H).at(x0 + 100, row), kHandle));
    gui->isActive = false;
    ofAppStep(1);
    EXPECT_TRUE(near(Frame(W, H).at(x0 + 10, row), kBlack));
}

// The mixer's own definition files: they build, draw, and every widget takes
// a press, drag and release at its centre without a non-finite report.
TEST(GuiWindowTest, RepoDefinitionFilesDrawAndOperate) {
    Gui* gui = guitest::gui();
    ensureWindow();
    int built = 0;
    for (const char* name : {"gui.xml", "interface/gui_LN_Eng.xml", "interface/gui_LN_Port.xml"}) {
        const std::string path = std::string(GUI_TEST_REPO_DATA) + "/" + name;
        if (!std::ifstream(path).good()) continue;
        SCOPED_TRACE(name);
        guitest::listener().reports.clear();
        ASSERT_TRUE(gui->buildFromXml(path));
        ++built;
        size_t widgets = 0;
        for (size_t p = 0; p < gui->panels.size(); ++p) widgets += panelAt(p)->widgets.size();
        EXPECT_GE(guitest::listener().reports.size(), widgets);
        gui->isActive = true;
        ofAppStep(1);
        for (size_t p = 0; p < gui->panels.size(); ++p) {
            GuiPanel* panel = panelAt(p);
            for (GuiObject* w : panel->widgets) {
                const int cx = int(panel->left + w->left + (w->controlX + w->controlRight) / 2);
                const int cy = int(panel->top + w->top + (w->controlY + w->controlBottom) / 2);
                gui->mousePressed(cx, cy, 0);
                gui->mouseDragged(cx + 7, cy - 5, 0);
                gui->mouseDragged(cx - 3000, cy + 3000, 0);
                gui->mouseReleased(cx, cy, 0);
            }
        }
        ofAppStep(1);
        for (const Report& r : guitest::listener().reports)
            if (r.kind == kGui_Value_Float) {
                EXPECT_TRUE(std::isfinite(r.f)) << "id " << r.id;
            }
    }
    if (built == 0) GTEST_SKIP() << "no definition files in " << GUI_TEST_REPO_DATA;
}

}  // namespace
