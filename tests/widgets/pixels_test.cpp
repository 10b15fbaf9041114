// Pixels read back from the real window: every widget of one definition file
// drawn by the toolkit, each probed where its colours belong.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "GuiFiles.h"
#include "GuiScope.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "widget_support.h"

namespace {

// Window size. The frame is read back as kW * kH RGB triples, one row after another.
constexpr int kW = 640, kH = 400;

// One pixel read back, with each channel from 0 to 255.
struct Rgb {
    int r, g, b;
};

// Opaque style colours, one per role, so that each probe sees exactly one.
const char* kStyle =
    "<STYLE><COVERCOLOR>000000FF</COVERCOLOR><TEXTCOLOR>FFFFFFFF</TEXTCOLOR>"
    "<BORDERCOLOR>202020FF</BORDERCOLOR><FRAMECOLOR>404040FF</FRAMECOLOR>"
    "<SLIDERCOLOR>0000FFFF</SLIDERCOLOR><AXISCOLOR>00FF00FF</AXISCOLOR>"
    "<HANDLECOLOR>808080FF</HANDLECOLOR><BUTTONCOLOR>FFFF00FF</BUTTONCOLOR>"
    "<CURVECOLOR>FF8000FF</CURVECOLOR><SCOPECOLOR>FF00FFFF</SCOPECOLOR>"
    "<ACTIVECOLOR>FF0000FF</ACTIVECOLOR></STYLE>";

// Wraps a widget in a panel placed at (x, y). The probes below add their offsets to these corners.
std::string panel(int x, int y, const std::string& widget) {
    return "<OBJECT><TYPE>PANEL</TYPE><LEFT>" + std::to_string(x) + "</LEFT><TOP>" + std::to_string(y) +
           "</TOP>" + widget + "</OBJECT>";
}

// Minimal app: a black background, so untouched pixels read as kBlack, and each frame draws the
// Gui singleton.
class ProbeApp : public ofBaseApp {
public:
    void setup() override { ofBackground(0, 0, 0); }
    void draw() override { Gui::Instance(nullptr)->draw(); }
};

// Builds the file, draws two frames and keeps the window's pixels.
const std::vector<unsigned char>& frame() {
    // The panel is built and drawn once, on the first call. Every test then probes the same
    // pixels, whatever order the tests run in.
    static std::vector<unsigned char> pixels = [] {
        wt::gui();
        // Gives the first chooser one matching file, and gives the second a folder with nothing
        // ending in mov.
        wt::writeFile("probe/clip.mov", "");
        wt::writeFile("empty/readme.txt", "");
        // The scope's listener fills its samples with 0.5 as soon as it gets them.
        wt::listener().hook = [](const Report& r) {
            if (r.kind == kGui_Buffer_Samples)
                for (int i = 0; i < r.length; ++i) static_cast<float*>(r.data)[i] = 0.5f;
        };
        const std::string ui =
            std::string("<UI><ISACTIVE>1</ISACTIVE>") + kStyle +
            panel(10, 10, "<OBJECT><TYPE>BUTTON</TYPE><ID>1</ID><WIDTH>20</WIDTH><HEIGHT>20</HEIGHT><VALUE>1</VALUE></OBJECT>"
                          "<OBJECT><TYPE>BUTTON</TYPE><ID>2</ID><WIDTH>20</WIDTH><HEIGHT>20</HEIGHT></OBJECT>") +
            panel(50, 10, "<OBJECT><TYPE>KNOB</TYPE><ID>3</ID><WIDTH>100</WIDTH><HEIGHT>100</HEIGHT>"
                          "<MIN>0</MIN><MAX>1</MAX><VALUE>1</VALUE></OBJECT>") +
            panel(170, 10, "<OBJECT><TYPE>SWITCH</TYPE><ID>4</ID><WIDTH>100</WIDTH><HEIGHT>20</HEIGHT>"
                           "<MIN>0</MIN><MAX>3</MAX><VALUE>2</VALUE></OBJECT>") +
            panel(290, 10, "<OBJECT><TYPE>SCOPE</TYPE><ID>5</ID><WIDTH>200</WIDTH><HEIGHT>100</HEIGHT>"
                           "<LENGTH>101</LENGTH></OBJECT>") +
            panel(10, 130, "<OBJECT><TYPE>MATRIX</TYPE><ID>6</ID><WIDTH>100</WIDTH><HEIGHT>100</HEIGHT>"
                           "<XGRID>4</XGRID><YGRID>4</YGRID><SPACING>4</SPACING><VALUE>99</VALUE>"
                           "<PAD><INDEX>3</INDEX><VALUE>1</VALUE></PAD>"
                           "<PAD><INDEX>5</INDEX><VALUE>2</VALUE></PAD></OBJECT>") +
            panel(130, 130, "<OBJECT><TYPE>COLOR</TYPE><ID>7</ID><WIDTH>100</WIDTH><HEIGHT>50</HEIGHT>"
                            "<VALUE>FF0000FF</VALUE></OBJECT>") +
            panel(250, 130, "<OBJECT><TYPE>XYPAD</TYPE><ID>8</ID><WIDTH>100</WIDTH><HEIGHT>100</HEIGHT>"
                            "<MAX_X>1</MAX_X><MAX_Y>1</MAX_Y><VALUE_X>0.5</VALUE_X><VALUE_Y>0.5</VALUE_Y></OBJECT>") +
            panel(370, 130, "<OBJECT><TYPE>POINTS</TYPE><ID>9</ID><WIDTH>100</WIDTH><HEIGHT>100</HEIGHT>"
                            "<MAX_X>1</MAX_X><MAX_Y>1</MAX_Y></OBJECT>") +
            panel(10, 250, "<OBJECT><TYPE>FILES</TYPE><ID>10</ID><WIDTH>200</WIDTH><HEIGHT>20</HEIGHT>"
                           "<SUBPATH>probe</SUBPATH><SUFFIX>mov</SUFFIX></OBJECT>"
                           "<OBJECT><TYPE>FILES</TYPE><ID>11</ID><WIDTH>200</WIDTH><HEIGHT>20</HEIGHT>"
                           "<SUBPATH>empty</SUBPATH><SUFFIX>mov</SUFFIX></OBJECT>") +
            "</UI>";
        wt::writeFile("probe.xml", ui);
        ofAppGlutWindow window;
        // The window opens before buildFromXml, and the hook is cleared right after it, so only
        // the buffers handed over during the build are filled with 0.5.
        ofSetupOpenGL(&window, kW, kH, OF_WINDOW);
        ofAppStart(new ProbeApp);
        const bool built = Gui::Instance(nullptr)->buildFromXml("probe.xml");
        wt::listener().hook = nullptr;
        EXPECT_TRUE(built);
        ofAppStep(2);
        std::vector<unsigned char> rgb(size_t(kW) * kH * 3);
        ofReadFramePixels(0, 0, kW, kH, rgb.data());
        return rgb;
    }();
    return pixels;
}

// Three bytes per pixel, row by row: (20, 20) starts at byte (20 * 640 + 20) * 3 = 38460.
Rgb at(int x, int y) {
    const unsigned char* p = &frame()[(size_t(y) * kW + x) * 3];
    return {p[0], p[1], p[2]};
}

// True when each channel differs by no more than the tolerance, 3 by default.
bool near(Rgb a, Rgb b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Number of pixels of that colour in the window rectangle.
int count(int x0, int y0, int x1, int y1, Rgb c) {
    // Both corners are inclusive, so (95, 100) to (105, 108) covers 11 by 9 pixels.
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (near(at(x, y), c)) ++n;
    return n;
}

// Formats a colour as "r,g,b" for failure messages.
std::string show(Rgb c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The style colours as pixels: blue is SLIDERCOLOR, yellow BUTTONCOLOR, green AXISCOLOR, magenta
// SCOPECOLOR, orange CURVECOLOR and red ACTIVECOLOR.
const Rgb kBlack{0, 0, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0}, kGreen{0, 255, 0},
    kMagenta{255, 0, 255}, kOrange{255, 128, 0}, kRed{255, 0, 0};

TEST(Pixels, ButtonFillsItsBoxWhenOn) {
    // The first button, with VALUE 1, sits at the panel corner (10, 10) and is 20 pixels wide. The
    // second button has no value and sits below it.
    EXPECT_TRUE(near(at(20, 20), kYellow)) << show(at(20, 20));
    EXPECT_TRUE(near(at(20, 40), kBlack)) << show(at(20, 40));   // the second, off
}

TEST(Pixels, KnobArcSweepsFromLowerLeftOverTheTop) {
    // Centre (100, 60), radii 50, ring 10 thick: its middle lies 45 from the centre.
    EXPECT_TRUE(near(at(100, 15), kBlue)) << "top " << show(at(100, 15));
    // Going 32 pixels in both directions from the centre puts the probe 32 * sqrt(2) ≈ 45.3 from
    // it, on the ring's middle.
    EXPECT_TRUE(near(at(100 - 32, 60 - 32), kBlue)) << "upper left";
    // Rows 100 to 108 lie 40 to 48 pixels below the centre at y 60, inside the ring, where the
    // sweep leaves its gap.
    EXPECT_EQ(count(95, 100, 105, 108, kBlue), 0) << "the gap at the bottom";
}

TEST(Pixels, SwitchHighlightsTheCurrentCell) {
    // Four values, 0 to 3, across 100 pixels give cells 25 wide. Value 2 is the third cell, x 50
    // to 75 within the panel, probed at 62, while 12 and 88 fall in cells 0 and 3.
    EXPECT_TRUE(near(at(170 + 62, 20), kBlue)) << show(at(232, 20));
    EXPECT_TRUE(near(at(170 + 12, 20), kBlack));
    EXPECT_TRUE(near(at(170 + 88, 20), kBlack));
}

TEST(Pixels, ScopeDrawsWhatTheListenerWrote) {
    // Samples of 0.5 lie a quarter of the height below the middle line.
    EXPECT_GT(count(380, 83, 400, 87, kMagenta), 0);
    // The bands above and below that line must hold no scope colour.
    EXPECT_EQ(count(300, 20, 480, 80, kMagenta), 0);
    EXPECT_EQ(count(300, 90, 480, 105, kMagenta), 0);
}

TEST(Pixels, MatrixFillsOnPadsAndOutlinesActiveOnes) {
    // With 25-pixel columns, pad 3 is the top-right cell, x 75 to 100 within the panel. Pad 5, at
    // row 1 and column 1, starts at x 25, and its outline is sought at x 28 and 29. Pad 3's value
    // 1 sets bit 0 and pad 5's value 2 sets bit 1, the bits the toggle test treats as on and
    // active.
    EXPECT_TRUE(near(at(10 + 86, 130 + 14), kYellow)) << show(at(96, 144));   // pad 3 on
    EXPECT_TRUE(near(at(10 + 14, 130 + 14), kBlack));                         // pad 0 off
    EXPECT_GT(count(10 + 28, 130 + 27, 10 + 29, 130 + 49, kRed), 0) << "pad 5 outlined as active";
}

TEST(Pixels, ColorDrawsItsChannelBars) {
    const Rgb red = at(180, 139);
    // Row 139 is 9 pixels below the panel top and row 155 is 25 below. The test expects the red
    // bar in the first and a black green bar in the second.
    EXPECT_TRUE(near(red, {204, 0, 0}, 4)) << show(red);   // 0.8 red over the black cover
    EXPECT_TRUE(near(at(180, 155), kBlack)) << "green is 0";
}

TEST(Pixels, XYPadCrossHairGoesThroughTheValue) {
    // The value (0.5, 0.5) on a 100 by 100 pad at (250, 130) puts the cross at x 300 and y 180.
    // The vertical line is sought at x 299 to 301 on row 150, and the horizontal one in rows 179
    // to 181 at x 270.
    EXPECT_GT(count(249 + 50, 150, 251 + 50, 150, kGreen), 0) << "vertical line";
    EXPECT_GT(count(270, 130 + 49, 270, 130 + 51, kGreen), 0) << "horizontal line";
    // This square lies off both lines of the cross.
    EXPECT_EQ(count(260, 140, 290, 170, kGreen), 0);
}

TEST(Pixels, PointsDrawTheirCurve) {
    // With no POINT entries the curve is flat at mid height, y 130 + 50, checked at x 395.
    EXPECT_GT(count(370 + 25, 130 + 49, 370 + 25, 130 + 51, kOrange), 0);
    EXPECT_EQ(count(380, 140, 460, 170, kOrange), 0);
}

TEST(Pixels, FilesShowTheSelectedName) {
    // Only the chooser with an entry draws text (antialiased white) into its box.
    auto bright = [](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const Rgb c = at(x, y);
                // Bright means all three channels above 150, which still counts antialiased white
                // text at partial coverage.
                if (c.r > 150 && c.g > 150 && c.b > 150) ++n;
            }
        return n;
    };
    // The first chooser, at y 250 to 270, lists probe/clip.mov. The second, at y 270 to 290, has
    // no mov file in its folder and draws no name.
    EXPECT_GT(bright(12, 251, 100, 268), 5);
    EXPECT_EQ(bright(12, 271, 100, 288), 0);
}

}  // namespace

namespace {

// Absurd values from a file draw without failing (the window keeps running).
TEST(Pixels, AbsurdWidgetsDrawWithoutFailing) {
    // Makes sure the window and app from frame() exist before these builds step it.
    frame();
    const char* types[] = {"KNOB", "BUTTON", "SWITCH", "SCOPE", "MATRIX", "COLOR", "XYPAD", "POINTS", "FILES"};
    // One tag set serves every type: negative width, a huge height, empty ranges, 1e30, nan, and a
    // length and grid width at the int maximum.
    const std::string tags =
        "<WIDTH>-50</WIDTH><HEIGHT>100000</HEIGHT><MIN>5</MIN><MAX>5</MAX><VALUE>1e30</VALUE>"
        "<MIN_X>1</MIN_X><MAX_X>1</MAX_X><VALUE_X>nan</VALUE_X><LENGTH>2147483647</LENGTH>"
        "<XGRID>2147483647</XGRID><YGRID>3</YGRID><SPACING>-9</SPACING><MODE>1</MODE><NAME>n</NAME>";
    for (const char* type : types) {
        SCOPED_TRACE(type);
        // Whatever the build prints is captured and discarded.
        testing::internal::CaptureStdout();
        wt::writeFile("absurd.xml", std::string("<UI><ISACTIVE>1</ISACTIVE><OBJECT><TYPE>PANEL</TYPE>"
                                                "<OBJECT><TYPE>") + type + "</TYPE>" + tags +
                                        "</OBJECT></OBJECT></UI>");
        ASSERT_TRUE(Gui::Instance(nullptr)->buildFromXml("absurd.xml"));
        // A press, a drawn frame, a release and another frame follow. The test passes if the build
        // succeeds and the run keeps going through all four.
        wt::press(0, 0);
        ofAppStep(1);
        wt::release(0, 0);
        ofAppStep(1);
        testing::internal::GetCapturedStdout();
    }
}

}  // namespace
