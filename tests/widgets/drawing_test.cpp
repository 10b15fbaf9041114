// What the widgets draw, read back from the real window: every text (the
// label line of each widget, the knob's centred texts, the file name, the
// panel title) compared pixel for pixel with the same texts drawn directly
// where they belong, and the placed shapes (knob arc ends, matrix pads,
// the scope's and the curve's cursors) probed where they must and must not be.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "GuiFiles.h"
#include "GuiKnob.h"
#include "GuiMatrix.h"
#include "GuiPoints.h"
#include "GuiScope.h"
#include "GuiSwitch.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "widget_support.h"

namespace {

constexpr int kW = 1000, kH = 520;

class DrawApp : public ofBaseApp {
public:
    std::function<void()> onDraw;
    void draw() override {
        if (onDraw) onDraw();
    }
};

DrawApp* app() {
    static DrawApp* a = [] {
        wt::gui();
        static ofAppGlutWindow window;
        ofSetupOpenGL(&window, kW, kH, OF_WINDOW);
        auto* made = new DrawApp;
        ofAppStart(made);
        return made;
    }();
    return a;
}

struct Frame {
    std::vector<unsigned char> rgb;
    const unsigned char* px(int x, int y) const { return &rgb[(size_t(y) * kW + size_t(x)) * 3]; }
    bool is(int x, int y, int r, int g, int b) const {
        const unsigned char* p = px(x, y);
        return std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2;
    }
};

// One frame on black: the toolkit's panels, or whatever `draw` draws instead.
Frame frame(const std::function<void()>& draw = nullptr) {
    app()->onDraw = [draw] {
        ofBackground(0, 0, 0);
        if (draw)
            draw();
        else
            Gui::Instance(nullptr)->draw();
    };
    ofAppStep(1);
    Frame f;
    f.rgb.resize(size_t(kW) * kH * 3);
    ofReadFramePixels(0, 0, kW, kH, f.rgb.data());
    return f;
}

std::string panelAt(int x, int y, const std::string& inside, const std::string& extra = "") {
    return "<OBJECT><TYPE>PANEL</TYPE><LEFT>" + std::to_string(x) + "</LEFT><TOP>" + std::to_string(y) + "</TOP>" +
           extra + inside + "</OBJECT>";
}

bool build(const std::string& style, const std::string& panels) {
    app();
    wt::writeFile("drawing.xml", "<UI><ISACTIVE>1</ISACTIVE>" + style + panels + "</UI>");
    testing::internal::CaptureStdout();
    const bool ok = Gui::Instance(nullptr)->buildFromXml("drawing.xml");
    testing::internal::GetCapturedStdout();
    return ok;
}

GuiPanel* panel(size_t i) { return static_cast<GuiPanel*>(Gui::Instance(nullptr)->panels.at(i)); }

// ------------------------------------------------------------------ texts

// Every colour but the text's is transparent, so a frame holds texts alone.
const char* kTextsOnly =
    "<STYLE><PARAMSIZE>11</PARAMSIZE><PARAMHEIGHT>16</PARAMHEIGHT><HEADSIZE>13</HEADSIZE>"
    "<COVERCOLOR>00000000</COVERCOLOR><TEXTCOLOR>FFFFFFFF</TEXTCOLOR><BORDERCOLOR>00000000</BORDERCOLOR>"
    "<FRAMECOLOR>00000000</FRAMECOLOR><SLIDERCOLOR>00000000</SLIDERCOLOR><AXISCOLOR>00000000</AXISCOLOR>"
    "<HANDLECOLOR>00000000</HANDLECOLOR><BUTTONCOLOR>00000000</BUTTONCOLOR><CURVECOLOR>00000000</CURVECOLOR>"
    "<SCOPECOLOR>00000000</SCOPECOLOR><ACTIVECOLOR>00000000</ACTIVECOLOR></STYLE>";

struct Text {
    bool head;          // head font (panel titles), else the param font
    std::string text;
    float x, y;         // where the text is drawn, offsets and centring applied
};

// Where drawParamString / drawHeadString put a text given at (x, y) in the
// widget's coordinates: offsets when not centred, half the width (rounded)
// to the left and only the y offset when centred.
Text placed(bool head, const std::string& text, float originX, float originY, float x, float y, bool centre) {
    GuiGlobals* g = GuiGlobals::Instance();
    ofTrueTypeFont& font = head ? g->headFont : g->paramFont;
    const float xoff = float(head ? g->HEADXOFF : g->PARAMXOFF), yoff = float(head ? g->HEADYOFF : g->PARAMYOFF);
    const float dx = centre ? -float(int(font.stringWidth(text) * 0.5f + 0.5f)) : xoff;
    return {head, text, originX + x + dx, originY + y + yoff};
}

struct TextCase {
    const char* what;
    std::string widget;                       // a widget element
    std::function<void()> before;             // pointer events or pushes before the frame
    std::function<std::vector<Text>(GuiPanel*, GuiObject*)> texts;
};

std::vector<Text> line(GuiPanel* p, GuiObject* w, const std::string& text) {
    return {placed(false, text, p->left + w->left, p->top + w->top, 0, 0, false)};
}

// Panels on a grid, one widget each, drawn with `style`; each panel's cell of
// the grid must match the reference texts pixel for pixel.
void expectTexts(const std::string& style, std::vector<TextCase> cases) {
    const int cellW = 240, cellH = 120, columns = 4;
    std::string panels;
    for (size_t i = 0; i < cases.size(); ++i)
        panels += panelAt(10 + cellW * int(i % columns), 10 + cellH * int(i / columns), cases[i].widget);
    ASSERT_TRUE(build(style, panels));
    for (const TextCase& c : cases)
        if (c.before) c.before();
    const Frame drawn = frame();
    std::vector<Text> wanted;
    for (size_t i = 0; i < cases.size(); ++i) {
        GuiPanel* p = panel(i);
        ASSERT_EQ(p->widgets.size(), 1u) << cases[i].what;
        for (const Text& t : cases[i].texts(p, p->widgets[0])) wanted.push_back(t);
    }
    const Frame reference = frame([&] {
        GuiGlobals* g = GuiGlobals::Instance();
        for (const Text& t : wanted) {
            GuiGlobals::setColor(g->TEXTCOLOR);
            (t.head ? g->headFont : g->paramFont).drawString(t.text, t.x, t.y);
        }
    });
    for (size_t i = 0; i < cases.size(); ++i) {
        const int x0 = 10 + cellW * int(i % columns) - 8, y0 = 10 + cellH * int(i / columns) - 8;
        int differing = 0, lit = 0;
        for (int y = std::max(0, y0); y < std::min(kH, y0 + cellH); ++y)
            for (int x = std::max(0, x0); x < std::min(kW, x0 + cellW); ++x) {
                const unsigned char *a = drawn.px(x, y), *b = reference.px(x, y);
                if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) ++differing;
                if (b[0] > 128) ++lit;
            }
        EXPECT_GT(lit, 10) << cases[i].what << ": the reference shows its text";
        EXPECT_EQ(differing, 0) << cases[i].what;
    }
}

TEST(Drawing, EveryTextIsDrawnWhereItBelongs) {
    wt::writeFile("drawclips/a.mov", "");
    wt::writeFile("drawclips/b.mov", "");
    wt::writeFile("drawclips/c.mov", "");
    auto obj = [](const std::string& type, const std::string& name, int w, int h, const std::string& tags) {
        return "<OBJECT><TYPE>" + type + "</TYPE><ID>1</ID><NAME>" + name + "</NAME><WIDTH>" + std::to_string(w) +
               "</WIDTH><HEIGHT>" + std::to_string(h) + "</HEIGHT>" + tags + "</OBJECT>";
    };
    std::vector<TextCase> cases = {
        {"slider", obj("SLIDER", "Level", 100, 10, "<MAX>1</MAX><VALUE>0.25</VALUE><DISPLAY>2</DISPLAY>"), nullptr,
         [](GuiPanel* p, GuiObject* w) { return line(p, w, "Level: 0.25"); }},
        {"knob: name and value centred", obj("KNOB", "Gains", 60, 60, "<MAX>10</MAX><VALUE>7.5</VALUE><DISPLAY>2</DISPLAY>"),
         nullptr,
         [](GuiPanel* p, GuiObject* w) {
             const float cx = w->controlX + w->controlWidth * 0.5f, cy = w->controlY + w->controlHeight * 0.5f;
             Text value = placed(false, "7.50", p->left + w->left, p->top + w->top, cx, cy, true);
             value.y -= float(GuiGlobals::Instance()->PARAMYOFF);   // the value text takes no offset at all
             return std::vector<Text>{placed(false, "Gains", p->left + w->left, p->top + w->top, cx, 0, true), value};
         }},
        {"knob: an odd width", obj("KNOB", "", 61, 41, "<MIN>-1</MIN><MAX>1</MAX><VALUE>-1</VALUE><DISPLAY>2</DISPLAY>"),
         nullptr,
         [](GuiPanel* p, GuiObject* w) {
             const float cx = w->controlX + w->controlWidth * 0.5f, cy = w->controlY + w->controlHeight * 0.5f;
             Text value = placed(false, "-1.00", p->left + w->left, p->top + w->top, cx, cy, true);
             value.y -= float(GuiGlobals::Instance()->PARAMYOFF);
             return std::vector<Text>{value};
         }},
        {"button: label right of the box", obj("BUTTON", "Mute", 20, 20, "<VALUE>1</VALUE>"), nullptr,
         [](GuiPanel* p, GuiObject* w) {
             GuiGlobals* g = GuiGlobals::Instance();
             return std::vector<Text>{placed(false, "Mute", p->left + w->left, p->top + w->top,
                                             float(g->BUTTONXTEXT) + w->controlWidth, float(g->BUTTONYTEXT), false)};
         }},
        {"switch: a label", obj("SWITCH", "Mode", 100, 20, "<MAX>3</MAX><VALUE>1</VALUE><STRING><TEXT>a</TEXT></STRING>"
                                                            "<STRING><TEXT>b b</TEXT></STRING>"),
         nullptr, [](GuiPanel* p, GuiObject* w) { return line(p, w, "Mode: b b"); }},
        {"switch: the position just past the labels", obj("SWITCH", "Mode", 100, 20, "<MAX>3</MAX><VALUE>1</VALUE>"
                                                                                     "<STRING><TEXT>a</TEXT></STRING>"),
         nullptr, [](GuiPanel* p, GuiObject* w) { return line(p, w, "Mode: 1"); }},
        {"switch: a pushed position below MIN", obj("SWITCH", "Mode", 100, 20, "<MIN>2</MIN><MAX>3</MAX><VALUE>2</VALUE>"
                                                                            "<STRING><TEXT>a</TEXT></STRING>"),
         [] {
             GuiSwitch* sw = dynamic_cast<GuiSwitch*>(panel(6)->widgets[0]);
             int v = -2147483647 - 1;
             sw->update(sw->id, kGui_Value_Int, &v, 4);
         },
         [](GuiPanel* p, GuiObject* w) { return line(p, w, "Mode: -2147483648"); }},
        {"scope", obj("SCOPE", "Scope", 200, 60, "<LENGTH>50</LENGTH><VALUE_X>12.7</VALUE_X><VALUE_Y>0.25</VALUE_Y>"), nullptr,
         [](GuiPanel* p, GuiObject* w) { return line(p, w, "Scope: sample 12 value 0.2500"); }},
        {"matrix", obj("MATRIX", "Pads", 100, 50, "<XGRID>4</XGRID><YGRID>2</YGRID><VALUE>5</VALUE>"), nullptr,
         [](GuiPanel* p, GuiObject* w) { return line(p, w, "Pads: 5"); }},
        // One pixel wide: channels below one half draw no bar, only the text.
        {"colour", obj("COLOR", "Tint", 1, 40, "<VALUE>1A334D73</VALUE><MODE>1</MODE>"), nullptr,
         [](GuiPanel* p, GuiObject* w) { return line(p, w, "Tint: 1A334D73"); }},
        {"xy pad", obj("XYPAD", "Pos", 100, 60, "<MAX_X>1</MAX_X><MAX_Y>1</MAX_Y><VALUE_X>0.5</VALUE_X><VALUE_Y>0.25</VALUE_Y>"
                                                "<DISPLAY>2</DISPLAY>"),
         nullptr, [](GuiPanel* p, GuiObject* w) { return line(p, w, "Pos: 0.50 0.25"); }},
        {"points: the value", obj("POINTS", "Curve", 100, 60, "<MAX_X>1</MAX_X><MAX_Y>2</MAX_Y><VALUE_X>0.25</VALUE_X>"
                                                            "<DISPLAY>3</DISPLAY>"),
         nullptr, [](GuiPanel* p, GuiObject* w) { return line(p, w, "Curve: 0.2500 0.0000"); }},
        {"points: the output while a point is held",
         obj("POINTS", "Curve", 100, 60, "<MAX_X>1</MAX_X><MAX_Y>2</MAX_Y><DISPLAY>3</DISPLAY><POINT><X>0</X><Y>0</Y></POINT>"
                                         "<POINT><X>0.5</X><Y>1</Y></POINT><POINT><X>0.5</X><Y>1.5</Y></POINT>"
                                         "<POINT><X>1</X><Y>2</Y></POINT>"),
         [] {
             // Holds the upper point of a vertical step: the value is that
             // point, the curve's height there is the lower one's.
             GuiPanel* p = panel(12);
             GuiObject* w = p->widgets[0];
             Gui::Instance(nullptr)->mousePressed(int(p->left + w->left + 50), int(p->top + w->top + w->controlY + 45), 0);
         },
         [](GuiPanel* p, GuiObject* w) {
             EXPECT_EQ(dynamic_cast<GuiPoints*>(w)->selected, 2);
             return line(p, w, "Curve: 0.5000 1.0000");
         }},
        {"files: counts and the name", obj("FILES", "Clips", 120, 20, "<SUBPATH>drawclips</SUBPATH><SUFFIX>mov</SUFFIX>"),
         nullptr,
         [](GuiPanel* p, GuiObject* w) {
             GuiGlobals* g = GuiGlobals::Instance();
             auto* f = dynamic_cast<GuiFiles*>(w);
             EXPECT_EQ(f->value, f->fileNames.at(0));
             EXPECT_EQ(f->value.size(), 5u);
             std::vector<Text> t = line(p, w, "Clips: 3/1");
             t.push_back(placed(false, f->value, p->left + w->left, p->top + w->top, w->controlX + float(g->FILESXTEXT),
                                w->controlY + float(g->FILESYTEXT), false));
             return t;
         }},
    };
    // An outline face at a size with fractional widths, and a bitmap face
    // whose widths are whole (odd ones show how centring rounds).
    std::string bitmapFace = kTextsOnly;
    bitmapFace.replace(bitmapFace.find("<PARAMSIZE>11</PARAMSIZE>"), 25,
                       "<PARAMFONT>/usr/share/fonts/X11/misc/spleen-5x8.pcf.gz</PARAMFONT>");
    for (const std::string& style : {std::string(kTextsOnly), bitmapFace}) {
        SCOPED_TRACE(style.substr(0, 80));
        expectTexts(style, cases);
        Gui::Instance(nullptr)->mouseReleased(0, 0, 0);
    }
}

TEST(Drawing, PanelTitleInTheHeadFont) {
    ASSERT_TRUE(build(kTextsOnly, panelAt(40, 30, "", "<NAME>Mixer  one</NAME><BORDER>3</BORDER>")));
    const Frame drawn = frame();
    const Frame reference = frame([] {
        GuiGlobals* g = GuiGlobals::Instance();
        const Text t = placed(true, "Mixer  one", 40, 30, 3, 3, false);
        GuiGlobals::setColor(g->TEXTCOLOR);
        g->headFont.drawString(t.text, t.x, t.y);
    });
    int lit = 0;
    for (size_t i = 0; i < drawn.rgb.size(); i += 3) lit += reference.rgb[i] > 128;
    EXPECT_GT(lit, 20);
    EXPECT_EQ(drawn.rgb, reference.rgb);
}

// ----------------------------------------------------------------- shapes

// Opaque colours, one per role; texts transparent.
const char* kShapes =
    "<STYLE><COVERCOLOR>202020FF</COVERCOLOR><TEXTCOLOR>00000000</TEXTCOLOR><BORDERCOLOR>00000000</BORDERCOLOR>"
    "<FRAMECOLOR>404040FF</FRAMECOLOR><SLIDERCOLOR>0000FFFF</SLIDERCOLOR><AXISCOLOR>00FF00FF</AXISCOLOR>"
    "<HANDLECOLOR>808080FF</HANDLECOLOR><BUTTONCOLOR>FFFF00FF</BUTTONCOLOR><CURVECOLOR>FF8000FF</CURVECOLOR>"
    "<SCOPECOLOR>FF00FFFF</SCOPECOLOR><ACTIVECOLOR>FF0000FF</ACTIVECOLOR></STYLE>";

// The ring of a 100 x 100 knob at (x, y) (radius 50, 10 thick) runs from
// 130 degrees (lower left, the y axis pointing down) clockwise over the top,
// 280 degrees in all at the top of the range.
TEST(Drawing, KnobArcStartsAndEndsAtItsAngles) {
    struct Case {
        float value;
        float degrees;   // on the ring's middle, 45 from the centre
        bool arc;
    } cases[] = {
        {1, 127, false}, {1, 133, true}, {1, 200, true}, {1, 270, true}, {1, 407, true}, {1, 413, false}, {1, 90, false},
        {0.5f, 133, true}, {0.5f, 267, true}, {0.5f, 273, false}, {0.5f, 127, false},
        {0.25f, 133, true}, {0.25f, 197, true}, {0.25f, 203, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.value) + " at " + std::to_string(c.degrees) + " degrees");
        ASSERT_TRUE(build(kShapes, panelAt(100, 50, "<OBJECT><TYPE>KNOB</TYPE><ID>1</ID><WIDTH>100</WIDTH><HEIGHT>100</HEIGHT>"
                                                    "<MAX>1</MAX><VALUE>" + std::to_string(c.value) + "</VALUE></OBJECT>")));
        const Frame f = frame();
        const double a = c.degrees * M_PI / 180.0;
        const int x = int(std::floor(150 + 45 * std::cos(a))), y = int(std::floor(100 + 45 * std::sin(a)));
        if (c.arc)
            EXPECT_TRUE(f.is(x, y, 0, 0, 255)) << x << "," << y;
        else
            EXPECT_TRUE(f.is(x, y, 32, 32, 32)) << x << "," << y;
    }
}

// Pads of a grid: pitch (size - spacing) / cells, each pad pitch - spacing
// wide, starting at twice half the spacing (rounded down): every pixel of
// the control is a pad's or the cover's, as its centre lies.
TEST(Drawing, MatrixPadsFillTheirPlaces) {
    struct Case {
        int width, height, columns, rows, spacing;
    } cases[] = {{100, 100, 4, 4, 4}, {100, 60, 5, 3, 5}, {90, 40, 3, 2, 0}, {120, 50, 6, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows) + " spacing " + std::to_string(c.spacing));
        std::string pads;
        for (int i = 0; i < c.columns * c.rows; ++i)
            pads += "<PAD><INDEX>" + std::to_string(i) + "</INDEX><VALUE>1</VALUE></PAD>";
        // Outlines transparent here: the fills alone show where the pads are.
        std::string style = kShapes;
        style.replace(style.find("404040FF"), 8, "00000000");
        style.replace(style.find("00FF00FF"), 8, "00000000");
        ASSERT_TRUE(build(style, panelAt(50, 40, "<OBJECT><TYPE>MATRIX</TYPE><ID>1</ID><WIDTH>" + std::to_string(c.width) +
                                                     "</WIDTH><HEIGHT>" + std::to_string(c.height) + "</HEIGHT><XGRID>" +
                                                     std::to_string(c.columns) + "</XGRID><YGRID>" + std::to_string(c.rows) +
                                                     "</YGRID><SPACING>" + std::to_string(c.spacing) + "</SPACING>" + pads +
                                                     "</OBJECT>")));
        const Frame f = frame();
        const float s = float(c.spacing), start = float(2 * (c.spacing / 2));
        const float pitchW = (float(c.width) - s) / float(c.columns), pitchH = (float(c.height) - s) / float(c.rows);
        int wrong = 0, ambiguous = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
                bool onPad = false, onEdge = false;
                for (int r = 0; r < c.rows; ++r)
                    for (int col = 0; col < c.columns; ++col) {
                        const float x0 = start + float(col) * pitchW, y0 = start + float(r) * pitchH;
                        const float x1 = x0 + pitchW - s, y1 = y0 + pitchH - s;
                        if (cx > x0 && cx < x1 && cy > y0 && cy < y1) onPad = true;
                        if (std::fabs(cx - x0) < 0.01f || std::fabs(cx - x1) < 0.01f || std::fabs(cy - y0) < 0.01f ||
                            std::fabs(cy - y1) < 0.01f)
                            onEdge = true;
                    }
                if (onEdge) {
                    ++ambiguous;
                    continue;
                }
                const bool yellow = f.is(50 + x, 40 + y, 255, 255, 0);
                if (yellow != onPad) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << ambiguous << " pixels on an edge not judged";
    }
}

int greenIn(const Frame& f, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += f.is(x, y, 0, 255, 0);
    return n;
}

// The scope's cross-hair shows only while the scope is pressed, through the cursor.
TEST(Drawing, ScopeCursorShowsWhilePressed) {
    ASSERT_TRUE(build(kShapes, panelAt(100, 50, "<OBJECT><TYPE>SCOPE</TYPE><ID>1</ID><WIDTH>200</WIDTH><HEIGHT>100</HEIGHT>"
                                                "<LENGTH>20</LENGTH><VALUE_X>10</VALUE_X><VALUE_Y>0.5</VALUE_Y></OBJECT>")));
    EXPECT_EQ(greenIn(frame(), 100, 50, 300, 150), 0) << "not pressed";
    Gui::Instance(nullptr)->mousePressed(100 + 60, 50 + 25, 0);   // local (60, 25): sample 6, value 0.25
    const Frame held = frame();
    EXPECT_GT(greenIn(held, 160, 52, 160, 148), 90) << "vertical line through x 60";
    EXPECT_GT(greenIn(held, 102, 75, 298, 75), 190) << "horizontal line through y 25";
    // Nothing green beside the two lines.
    EXPECT_EQ(greenIn(held, 102, 52, 298, 148) - greenIn(held, 160, 52, 160, 148) - greenIn(held, 102, 75, 298, 75) +
                  greenIn(held, 160, 75, 160, 75),
              0);
    Gui::Instance(nullptr)->mouseReleased(160, 75, 0);
    EXPECT_EQ(greenIn(frame(), 100, 50, 300, 150), 0) << "released";
}

// The curve's vertical cursor always shows at the value; the horizontal one
// only while a point is held.
TEST(Drawing, PointsCursorsShowWhenTheyShould) {
    ASSERT_TRUE(build(kShapes, panelAt(100, 50, "<OBJECT><TYPE>POINTS</TYPE><ID>1</ID><WIDTH>200</WIDTH><HEIGHT>100</HEIGHT>"
                                                "<MAX_X>1</MAX_X><MAX_Y>1</MAX_Y><VALUE_X>0.25</VALUE_X><VALUE_Y>0.8</VALUE_Y>"
                                                "</OBJECT>")));
    const Frame idle = frame();
    EXPECT_GT(greenIn(idle, 150, 52, 150, 148), 90) << "vertical line at 0.25";
    EXPECT_EQ(greenIn(idle, 102, 52, 298, 148) - greenIn(idle, 150, 52, 150, 148), 0) << "nothing else green";
    // A press off the points moves the value but holds no point.
    Gui::Instance(nullptr)->mousePressed(100 + 100, 50 + 30, 0);
    const Frame free = frame();
    EXPECT_GT(greenIn(free, 200, 52, 200, 148), 90);
    EXPECT_EQ(greenIn(free, 102, 52, 198, 148) + greenIn(free, 202, 52, 298, 148), 0) << "no horizontal line";
    Gui::Instance(nullptr)->mouseReleased(200, 80, 0);
    // Holding the right end point (at mid height) draws the horizontal line through it.
    Gui::Instance(nullptr)->mousePressed(100 + 200, 50 + 50, 0);
    const Frame held = frame();
    EXPECT_GT(greenIn(held, 102, 100, 290, 100), 180) << "horizontal line at the held point";
    EXPECT_EQ(greenIn(held, 102, 98, 290, 98) + greenIn(held, 102, 102, 290, 102), 0);
    Gui::Instance(nullptr)->mouseReleased(300, 100, 0);
    EXPECT_EQ(greenIn(frame(), 102, 100, 290, 100), 0) << "released";
}

}  // namespace
