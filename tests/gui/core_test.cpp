// Geometry, number formatting, style, slider and panel rules of the toolkit core.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "gui_test_support.h"

namespace {

// A default-built object is expected to hold these field values; the globals pointer is compared
// with whatever GuiGlobals::Instance() returns once guitest::gui() has run.
TEST(GuiObjectTest, FreshObjectHasConstructionValues) {
    guitest::gui();
    GuiObject o;
    EXPECT_EQ(o.id, -1);
    EXPECT_EQ(o.type, 0);
    EXPECT_EQ(o.display, kGui_Format_Decimals2);
    EXPECT_EQ(o.steps, 0);
    EXPECT_TRUE(o.name.empty());
    for (float v : {o.left, o.top, o.width, o.height, o.controlX, o.controlY, o.controlWidth,
                    o.controlHeight, o.controlRight, o.controlBottom})
        EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(o.pressed);
    EXPECT_EQ(o.globals, GuiGlobals::Instance());
}

TEST(GuiObjectTest, HitTestIncludesEdgesOnly) {
    guitest::gui();
    GuiObject o;
    // setControlRegion takes x, y, width and height and derives the far edges: 10 + 30 gives
    // controlRight 40, and 20 + 40 gives controlBottom 60.
    o.setControlRegion(10, 20, 30, 40);
    EXPECT_EQ(o.controlRight, 40.0f);
    EXPECT_EQ(o.controlBottom, 60.0f);
    // Both far edges count as inside, while anything 0.001 past any edge does not; a NaN
    // coordinate fails every comparison, so it is reported outside.
    struct Case { float x, y; bool inside; } cases[] = {
        {10, 20, true},   {40, 60, true},        {25, 40, true},
        {40.001f, 60, false}, {40, 60.001f, false}, {9.999f, 30, false},
        {20, 19.999f, false}, {NAN, 30, false},     {20, NAN, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(o.isPointInsideMe(ofxVec2f(c.x, c.y)), c.inside) << c.x << "," << c.y;
}

TEST(GuiObjectTest, FractionClampsAndStaysFiniteForEmptyRegions) {
    guitest::gui();
    // Each axis maps the pointer onto 0..1 across the control and clamps, so -5 gives 0, 500 gives
    // 1 and 25 of 100 gives 0.25; an axis of zero size yields 0 rather than dividing by zero.
    struct Case { int w, h; float px, py, fx, fy; } cases[] = {
        {100, 50, -5, -5, 0, 0},      {100, 50, 500, 500, 1, 1},
        {100, 50, 25, 10, 0.25f, 0.2f},
        {0, 50, 3, 10, 0, 0.2f},      {100, 0, 50, 99, 0.5f, 0},
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        GuiObject o;
        o.setControlRegion(0, 0, c.w, c.h);
        ofxVec2f f = o.mouseToFraction(ofxVec2f(c.px, c.py));
        EXPECT_FLOAT_EQ(f.x, c.fx) << c.w << "x" << c.h << " at " << c.px;
        EXPECT_FLOAT_EQ(f.y, c.fy) << c.w << "x" << c.h << " at " << c.py;
    }
    GuiObject o;
    o.left = 7;
    o.top = 3;
    o.setControlRegion(2, 4, 10, 20);
    // mouseToLocal subtracts the object's left and top, (17 - 7, 13 - 3) = (10, 10);
    // fractionToLocal scales by the control size and adds its origin: 2 + 0.5 × 10 = 7 and 4 +
    // 0.25 × 20 = 9.
    ofxVec2f l = o.mouseToLocal(17, 13);
    EXPECT_EQ(l, ofxVec2f(10, 10));
    EXPECT_EQ(o.fractionToLocal(ofxVec2f(0.5f, 0.25f)), ofxVec2f(7, 9));
}

TEST(GuiObjectTest, NumberFormatting) {
    // Code 0 prints the value truncated to int in upper-case hex, so -1.5 becomes -1 and prints
    // FFFFFFFF; code 1 prints the truncated decimal, so -0.5 gives 0; code 2 gives two decimals,
    // code 3 four, and every other code shown gives seven.
    struct Case { float v; int code; const char* text; } cases[] = {
        {-1.5f, 0, "FFFFFFFF"}, {255.9f, 0, "FF"},    {2.7f, 1, "2"},
        {-2.7f, 1, "-2"},       {-0.5f, 1, "0"},      {0.5f, 2, "0.50"},
        {0.5f, 3, "0.5000"},    {0.5f, -1, "0.5000000"}, {0.5f, 9, "0.5000000"},
        {0.5f, 4, "0.5000000"},
        // Beyond the int range the integer codes saturate.
        {1e20f, 0, "7FFFFFFF"}, {-1e20f, 0, "80000000"}, {3e9f, 1, "2147483647"},
        {NAN, 1, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuiObject::floatToString(c.v, c.code), c.text) << c.v << " code " << c.code;
    // Each coordinate is formatted with the same code and the two are joined by a space: 3.9
    // truncates to 3 and -0.2 to 0.
    EXPECT_EQ(GuiObject::pointToString(ofxVec2f(3.9f, -0.2f), 1), "3 0");
}

TEST(GuiGlobalsTest, ColourTexts) {
    // The text is read as one 32-bit hex number whose bytes, high to low, are red, green, blue and
    // alpha, each over 255: "00000088" gives alpha 136 / 255, and a short "FF" lands in alpha
    // alone; the second argument supplies the colour when the first fails.
    struct Case { const char* text; float r, g, b, a; } cases[] = {
        {"00000088", 0, 0, 0, 0.53333336f}, {"ff9900ff", 1, 0.6f, 0, 1},
        {"FF", 0, 0, 0, 1},                 {"0xFFFFFFFF", 1, 1, 1, 1},
        {"80", 0, 0, 0, 128 / 255.0f},      {"FF0000FF", 1, 0, 0, 1},
        // No number, or more than 32 bits: the fallback (opaque blue here).
        {"green", 0, 0, 1, 1},              {"", 0, 0, 1, 1},
        {"1FFFFFFFF", 0, 0, 1, 1},
        // Signs as "%x" takes them: a minus negates in 32 bits.
        {"-1", 1, 1, 1, 1},                 {"+FF", 0, 0, 0, 1},
        {"-0x100", 1, 1, 1, 0},             {" -2", 1, 1, 1, 254 / 255.0f},
        {"-FFFFFFFF", 0, 0, 0, 1 / 255.0f}, {"-0", 0, 0, 0, 0},
        {"-", 0, 0, 1, 1},                  {"+-1", 0, 0, 1, 1},
        {"- 1", 0, 0, 1, 1},                {"-1FFFFFFFF", 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        // Worked sign cases: -0x100 negates to FFFFFF00, white with alpha 0, and -FFFFFFFF wraps
        // to 00000001, alpha 1 / 255.
        ofRGBA k = GuiGlobals::parseColor(c.text, "0000FFFF");
        EXPECT_FLOAT_EQ(k.r, c.r) << c.text;
        EXPECT_FLOAT_EQ(k.g, c.g) << c.text;
        EXPECT_FLOAT_EQ(k.b, c.b) << c.text;
        EXPECT_FLOAT_EQ(k.a, c.a) << c.text;
    }
}

// Compares every style value except KNOBSIZE with the built-in defaults, so a style that set only
// the knob can be seen to have reset everything else.
void expectDefaultStyleExceptKnob(const GuiGlobals* g) {
    EXPECT_EQ(g->HEADFONT, "interface/fonts/verdana.ttf");
    EXPECT_EQ(g->PARAMFONT, "interface/fonts/automat.ttf");
    const int ints[] = {g->HEADSIZE,    g->HEADXOFF,    g->HEADYOFF,   g->HEADHEIGHT,
                        g->PARAMSIZE,   g->PARAMXOFF,   g->PARAMYOFF,  g->PARAMHEIGHT,
                        g->BUTTONXTEXT, g->BUTTONYTEXT, g->FILESXTEXT, g->FILESYTEXT,
                        g->POINTSIZE};
    const int want[] = {10, -2, 8, 12, 6, -2, 6, 12, 4, 0, 3, 3, 6};
    // The ints and want arrays run in step; a mismatch is reported by its index.
    for (size_t i = 0; i < sizeof want / sizeof want[0]; ++i) EXPECT_EQ(ints[i], want[i]) << i;
    const ofRGBA* colours[] = {&g->COVERCOLOR,  &g->TEXTCOLOR,   &g->BORDERCOLOR,
                               &g->FRAMECOLOR,  &g->SLIDERCOLOR, &g->AXISCOLOR,
                               &g->HANDLECOLOR, &g->BUTTONCOLOR, &g->CURVECOLOR,
                               &g->SCOPECOLOR,  &g->ACTIVECOLOR};
    // The expected colours come from parseColor on the default texts, so the check does not hang
    // on how a hex text becomes floats; both arrays hold 11 entries, the loop bound below.
    const char* texts[] = {"00000088", "FFFFFFFF", "FFFFFFFF", "FFFFFFFF", "0099FFFF", "00FF00FF",
                           "FFFFFFFF", "FFDD00FF", "FF9900FF", "FF9900FF", "FF0000FF"};
    for (size_t i = 0; i < 11; ++i) {
        ofRGBA w = GuiGlobals::parseColor(texts[i], texts[i]);
        EXPECT_FLOAT_EQ(colours[i]->r, w.r) << texts[i];
        EXPECT_FLOAT_EQ(colours[i]->g, w.g) << texts[i];
        EXPECT_FLOAT_EQ(colours[i]->b, w.b) << texts[i];
        EXPECT_FLOAT_EQ(colours[i]->a, w.a) << texts[i];
    }
}

TEST(GuiGlobalsTest, StyleElementReplacesEveryValueOrNothing) {
    guitest::gui();
    GuiGlobals* g = GuiGlobals::Instance();
    ASSERT_TRUE(g->headFont.isLoaded());
    // The width at the default HEADSIZE of 10 is the yardstick for seeing whether the head font
    // was reloaded at another size.
    const float width10 = g->headFont.stringWidth("Opacity");

    // "0x20" is read as hex, giving PARAMHEIGHT 32, and the TEXTCOLOR alpha byte 0x80 gives 128 /
    // 255.
    ASSERT_TRUE(buildText("<UI><STYLE><HEADSIZE>30</HEADSIZE><PARAMHEIGHT>0x20</PARAMHEIGHT>"
                          "<KNOBSIZE>3</KNOBSIZE><TEXTCOLOR>ff000080</TEXTCOLOR></STYLE></UI>"));
    EXPECT_EQ(g->HEADSIZE, 30);
    EXPECT_EQ(g->PARAMHEIGHT, 32);
    EXPECT_FLOAT_EQ(g->TEXTCOLOR.a, 128 / 255.0f);
    const float width30 = g->headFont.stringWidth("Opacity");
    // At size 30 the same word must measure more than twice its width at size 10, which holds only
    // once the font has been reloaded.
    EXPECT_GT(width30, width10 * 2);

    // None, or two, STYLE elements: everything stays, fonts included.
    for (const char* text : {"<UI/>", "<UI><STYLE><HEADSIZE>12</HEADSIZE></STYLE>"
                                      "<STYLE><KNOBSIZE>1</KNOBSIZE></STYLE></UI>"}) {
        ASSERT_TRUE(buildText(text));
        EXPECT_EQ(g->HEADSIZE, 30) << text;
        EXPECT_EQ(g->KNOBSIZE, 3) << text;
        EXPECT_FLOAT_EQ(g->headFont.stringWidth("Opacity"), width30) << text;
    }

    // A STYLE with one tag resets the others to the built-in defaults and reloads.
    ASSERT_TRUE(buildText("<UI><STYLE><KNOBSIZE>20</KNOBSIZE></STYLE></UI>"));
    EXPECT_EQ(g->KNOBSIZE, 20);
    expectDefaultStyleExceptKnob(g);
    // With HEADSIZE back at 10 the measured width matches the first measurement exactly.
    EXPECT_FLOAT_EQ(g->headFont.stringWidth("Opacity"), width10);
}

TEST(GuiGlobalsTest, MissingFontGivesOneLineAndTextlessPanels) {
    guitest::gui();
    const std::string style =
        "<UI><ISACTIVE>1</ISACTIVE><STYLE><HEADFONT>interface/fonts/nothere.ttf</HEADFONT></STYLE>"
        "<OBJECT><TYPE>PANEL</TYPE><NAME>Title</NAME><BORDER>2</BORDER></OBJECT></UI>";
    // Each load that fails is one console line naming the file.
    for (int round = 0; round < 2; ++round) {
        // Two rounds show that the missing font is retried and reported on each build, not just
        // the first.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(buildText(style));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("nothere.ttf"), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
    GuiGlobals* g = GuiGlobals::Instance();
    EXPECT_FALSE(g->headFont.isLoaded());
    ASSERT_NE(panelAt(0), nullptr);
    // Border 2 on both sides makes 4; the title adds no width because the head font is not loaded.
    EXPECT_EQ(panelAt(0)->width, 4.0f);   // no measurable title
    // An empty STYLE restores the default head font, which loads again.
    ASSERT_TRUE(buildText("<UI><STYLE/></UI>"));
    EXPECT_TRUE(g->headFont.isLoaded());
}

TEST(GuiSliderTest, QuantisationTable) {
    // quantise(v, min, range, steps) snaps to steps evenly spaced positions, spacing range /
    // (steps - 1), by adding 0.5 to the position and truncating toward zero: 0.3 / 0.25 = 1.2,
    // plus 0.5 is 1.7, giving 1 and 0.25; -0.3 gives -0.7, so 0, while -0.4 gives -1.1, so -0.25.
    // Values are not clamped, steps of 1 or fewer leave the value as is, and a negative range
    // works: (2 - 10) / -5 = 1.6, giving 2 and 0.
    struct Case { float v, min, max; int steps; float want; } cases[] = {
        {0.3f, 0, 1, 5, 0.25f},  {0.31f, 0, 1, 5, 0.25f}, {0.4f, 0, 1, 5, 0.5f},
        {-0.3f, 0, 1, 5, 0},     {-0.4f, 0, 1, 5, -0.25f}, {1.3f, 0, 1, 0, 1.3f},
        {0.37f, 0, 1, 1, 0.37f}, {0.37f, 0, 1, -4, 0.37f}, {2.0f, 10, 0, 3, 0},
        // An empty range snaps to min rather than NaN.
        {5, 2, 2, 4, 2},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GuiSlider::quantise(c.v, c.min, c.max - c.min, c.steps), c.want)
            << c.v << " in " << c.min << ".." << c.max << " steps " << c.steps;
    // Far outside the int range the position saturates and stays finite.
    float far = GuiSlider::quantise(1e30f, 0, 1, 5);
    EXPECT_TRUE(std::isfinite(far));
    EXPECT_FLOAT_EQ(far, static_cast<float>(INT_MAX) / 4.0f);
}

// One step: the pointer x, whether exactly one report is expected, and the slider value
// afterwards.
struct Drag { int x; bool reported; float value; };

// Press at the first x, drag through the rest; each step's report and value.
void runDrags(GuiSlider* s, const std::vector<Drag>& steps) {
    RecordingListener& l = guitest::listener();
    for (size_t i = 0; i < steps.size(); ++i) {
        l.reports.clear();
        // One pixel below the control's top edge, so every step lands inside the control whatever
        // the label height.
        const int y = static_cast<int>(s->top + s->controlY) + 1;
        const bool taken = i == 0 ? s->mousePressed(steps[i].x, y, 0)
                                  : s->mouseDragged(steps[i].x, y, 0);
        EXPECT_TRUE(taken) << "step " << i;
        // ASSERT ends the step before reports[0] is read when no report arrived.
        ASSERT_EQ(l.reports.size(), steps[i].reported ? 1u : 0u) << "step " << i;
        EXPECT_FLOAT_EQ(s->value, steps[i].value) << "step " << i;
        if (steps[i].reported) {
            EXPECT_EQ(l.reports[0].id, s->id);
            EXPECT_EQ(l.reports[0].kind, kGui_Value_Float);
            // Length 4 is the byte size of the float carried.
            EXPECT_EQ(l.reports[0].length, 4);
            EXPECT_FLOAT_EQ(l.reports[0].f, steps[i].value);
        }
    }
    // Only the first release is taken because it clears the pressed state; a drag afterwards is
    // refused.
    EXPECT_TRUE(s->mouseReleased(0, 0, 0));
    EXPECT_FALSE(s->mouseReleased(0, 0, 0));
    EXPECT_FALSE(s->mouseDragged(steps.back().x, 0, 0));
}

TEST(GuiSliderTest, PointerMapsOntoRange) {
    guitest::gui();
    // The control spans 100 pixels, so x maps to min + (x / 100) × (max - min), clamped: x 180
    // stays at 1 and, with nothing changed, gives no report. With five steps x 31 still reports
    // although the snapped value stays 0.25. A reversed range maps x 0 to 10; an empty range
    // reports only when the value moves to min.
    struct Case { float min, max, value; int steps; std::vector<Drag> drags; } cases[] = {
        {0, 1, 0.5f, 0, {{0, true, 0}, {100, true, 1}, {180, false, 1}, {50, true, 0.5f}}},
        {0, 1, 0, 5, {{30, true, 0.25f}, {31, true, 0.25f}, {40, true, 0.5f}}},
        {0, 1, 0, 1, {{37, true, 0.37f}}},
        {10, 0, 0, 0, {{0, true, 10}, {100, true, 0}}},
        // An empty range: value min, no NaN anywhere.
        {3, 3, 3, 0, {{60, false, 3}}},
        {3, 3, 7, 0, {{60, true, 3}, {80, false, 3}}},
    };
    for (const Case& c : cases) {
        GuiSlider s;
        // After id and name come left, top, width and height, then min, max, starting value,
        // display code and steps.
        s.init(5, "S", 10, 20, 100, 8, c.min, c.max, c.value, 2, c.steps);
        // Pointer x in the panel's coordinates: the control starts at left 10.
        std::vector<Drag> shifted = c.drags;
        for (Drag& d : shifted) d.x += 10;
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " steps " << c.steps);
        runDrags(&s, shifted);
    }
}

TEST(GuiSliderTest, InitLayoutAndPressOutside) {
    guitest::gui();
    GuiSlider named, plain, flat;
    // A name adds a 12-pixel label line above the control: height 10 + 12 = 22, control from y 12
    // to 22.
    named.init(1, "Speed", 4, 6, 80, 10, 0, 2, 1.5f, 2, 0);
    EXPECT_EQ(named.height, 22.0f);
    EXPECT_EQ(named.controlY, 12.0f);
    EXPECT_EQ(named.controlBottom, 22.0f);
    EXPECT_EQ(named.name + ": " + GuiObject::floatToString(named.value, named.display),
              "Speed: 1.50");
    // Three steps over 0..2 space positions 1 apart: 4.7 + 0.5 = 5.2 truncates to 5.
    plain.init(1, "", 4, 6, 80, 10, 0, 2, 4.7f, 0, 3);
    EXPECT_EQ(plain.height, 10.0f);
    EXPECT_EQ(plain.controlY, 0.0f);
    EXPECT_FLOAT_EQ(plain.value, 5);   // quantised, not clamped
    // Local y 11 lies on the label line above controlY 12, so the press is refused and leaves the
    // slider unpressed.
    EXPECT_FALSE(named.mousePressed(4, 6 + 11, 0));   // on the label line
    EXPECT_FALSE(named.pressed);
    // A control of zero width still takes a press on its one column.
    flat.init(1, "", 0, 0, 0, 10, 0, 1, 0.5f, 2, 0);
    guitest::listener().reports.clear();
    // x 0 is on both edges of the zero-width region; an empty axis gives fraction 0, so the value
    // becomes min 0 and the report stays finite.
    EXPECT_TRUE(flat.mousePressed(0, 5, 0));
    EXPECT_FLOAT_EQ(flat.value, 0);
    EXPECT_TRUE(std::isfinite(guitest::listener().reports.at(0).f));
}

TEST(GuiSliderTest, PushesTakeFloatsAndSwallowOtherKinds) {
    guitest::gui();
    // A push reaches one slider with a matching id, the first added, so the second id 16 keeps
    // 0.5. Another kind returns true but changes nothing, the stepped slider snaps -0.4 to -0.25,
    // an unknown id returns false, and no push produces a listener report.
    GuiPanel panel;
    panel.init(0, "", 0, 0, 0, 0);
    // addSlider takes id and name, then width and height, range, value, display code and steps;
    // the panel places the widget itself.
    GuiSlider* first = panel.addSlider(16, "", 100, 10, 0, 1, 0.5f, 2, 0);
    GuiSlider* second = panel.addSlider(16, "", 100, 10, 0, 1, 0.5f, 2, 0);
    GuiSlider* stepped = panel.addSlider(17, "", 100, 10, 0, 1, 0, 2, 5);
    guitest::listener().reports.clear();
    float f = 1.3f;
    int i = 1;
    EXPECT_TRUE(panel.update(16, kGui_Value_Float, &f, 4));
    EXPECT_FLOAT_EQ(first->value, 1.3f);
    EXPECT_FLOAT_EQ(second->value, 0.5f);
    EXPECT_TRUE(panel.update(16, kGui_Value_Int, &i, 4));
    EXPECT_FLOAT_EQ(first->value, 1.3f);
    EXPECT_FLOAT_EQ(second->value, 0.5f);
    f = -0.4f;
    EXPECT_TRUE(panel.update(17, kGui_Value_Float, &f, 0));   // length is not examined
    EXPECT_FLOAT_EQ(stepped->value, -0.25f);
    EXPECT_FALSE(panel.update(99, kGui_Value_Float, &f, 4));
    EXPECT_TRUE(guitest::listener().reports.empty());
}

// Records what the panel hands on; optionally takes the events.
class ProbeWidget : public GuiObject {
public:
    // Only the size is set; left and top keep their construction values.
    explicit ProbeWidget(bool takes, float w = 10, float h = 10) : takes_(takes) {
        width = w;
        height = h;
    }
    bool mousePressed(int x, int y, int) override { return note('p', x, y); }
    bool mouseDragged(int x, int y, int) override { return note('d', x, y); }
    bool mouseReleased(int x, int y, int) override { return note('r', x, y); }
    // Letters p, d and r in the order the events arrived.
    std::string events;
    int lastX = 0, lastY = 0;

private:
    // Returning takes_ decides whether the panel sees the event as taken.
    bool note(char c, int x, int y) {
        events += c;
        lastX = x;
        lastY = y;
        return takes_;
    }
    bool takes_;
};

TEST(GuiPanelTest, StackingLayout) {
    guitest::gui();
    GuiGlobals* g = GuiGlobals::Instance();
    // Style lives in the shared GuiGlobals, which earlier tests change; an empty STYLE restores
    // the defaults these numbers assume, such as the 12-pixel title line.
    ASSERT_TRUE(buildText("<UI><STYLE/></UI>"));   // default style
    {
        // The worked example: named, border 5, spacing 4.
        GuiPanel p;
        p.init(1, "P", 100, 50, 5, 4);
        // Border 5 above and below plus the 12-pixel title line give 22.
        EXPECT_EQ(p.height, 22.0f);
        GuiSlider* s = p.addSlider(1, "A", 60, 10, 0, 1, 0, 2, 0);
        EXPECT_EQ(s->left, 5.0f);
        // The slider sits at the border, 5, and at border 5 + title 12 + spacing 4 = 21.
        EXPECT_EQ(s->top, 21.0f);
        // The named slider is 10 + 12 = 22 tall: 21 + 22 + border 5 = 48, the next widget would
        // start one spacing below its bottom, 43 + 4 = 47, and width is 5 + 60 + 5 = 70.
        EXPECT_EQ(p.height, 48.0f);
        EXPECT_EQ(p.nextWidgetY(), 47);
        EXPECT_EQ(p.width, 70.0f);
        EXPECT_EQ(p.controlX, 5.0f);
        EXPECT_EQ(p.controlRight, 70.0f);
        EXPECT_EQ(p.controlBottom, 48.0f);
    }
    {
        // Unnamed, no border or spacing: widgets touch, panel hugs them.
        GuiPanel p;
        p.init(1, "", 0, 0, 0, 0);
        EXPECT_EQ(p.width, 0.0f);
        EXPECT_EQ(p.height, 0.0f);
        GuiSlider* a = p.addSlider(1, "", 40, 10, 0, 1, 0, 2, 0);
        GuiSlider* b = p.addSlider(2, "B", 70, 10, 0, 1, 0, 2, 0);
        EXPECT_EQ(a->top, 0.0f);
        // Zero spacing stacks b directly under a's 10 pixels; the panel takes the widest widget,
        // 70, and height 10 + (10 + 12) = 32.
        EXPECT_EQ(b->top, 10.0f);
        EXPECT_EQ(p.width, 70.0f);
        EXPECT_EQ(p.height, 32.0f);
    }
    {
        // A title wider than every widget sets the width.
        GuiPanel p;
        const std::string title = "A rather long panel title";
        p.init(1, title, 0, 0, 3, 2);
        // The title's measured width is rounded to the nearest pixel before border 3 is added on
        // both sides.
        const int tw = static_cast<int>(g->headFont.stringWidth(title) + 0.5f);
        ASSERT_GT(tw, 30);
        EXPECT_EQ(p.width, static_cast<float>(tw + 6));
        GuiSlider* s = p.addSlider(1, "", 20, 10, 0, 1, 0, 2, 0);
        EXPECT_EQ(s->width, 20.0f);
        EXPECT_EQ(p.width, static_cast<float>(tw + 6));
        // Border 3 top and bottom, title 12, one spacing of 2 before the slider and its 10 pixels;
        // no spacing follows the last widget.
        EXPECT_EQ(p.height, 6.0f + 12 + 2 + 10);
    }
}

TEST(GuiPanelTest, HugeBordersSaturate) {
    guitest::gui();
    ASSERT_TRUE(buildText("<UI><STYLE/></UI>"));
    struct Case {
        int border;
        float height;   // twice the border, saturated
    } cases[] = {{INT_MAX, 2147483647.0f}, {INT_MAX / 2 + 1, 2147483647.0f}, {INT_MIN, -2147483648.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.border);
        GuiPanel p;
        p.init(1, "", 0, 0, c.border, 0);
        EXPECT_EQ(p.height, c.height);
        GuiSlider* s = p.addSlider(1, "", 40, 10, 0, 1, 0, 2, 0);
        EXPECT_EQ(s->left, float(c.border));
        if (c.border > 0) {
            // A positive border saturates the width too, and controlRight must still not be NaN.
            EXPECT_EQ(p.width, 2147483647.0f);
        }
        EXPECT_FALSE(std::isnan(p.controlRight));
    }
    // Named: the title line adds to the saturated borders.
    GuiPanel named;
    // The title line adds 12 to twice INT_MAX, yet height and width stay saturated.
    named.init(1, "Title", 0, 0, INT_MAX, 0);
    EXPECT_EQ(named.height, 2147483647.0f);
    EXPECT_EQ(named.width, 2147483647.0f);
}

TEST(GuiPanelTest, PointerRouting) {
    guitest::gui();
    GuiPanel p;
    p.init(1, "Title", 100, 200, 4, 0);
    auto* refuses = new ProbeWidget(false, 30, 10);
    p.appendWidget(refuses);
    auto* takes = new ProbeWidget(true, 30, 10);
    p.appendWidget(takes);
    const float w = p.width, h = p.height;

    // Edges belong to the region; border - 1 does not.
    EXPECT_FALSE(p.mousePressed(100 + 3, 200 + 10, 0));
    EXPECT_FALSE(p.pressed);
    EXPECT_FALSE(p.mouseDragged(120, 230, 0));
    EXPECT_EQ(takes->events, "");
    // The far corner, local (w, h), counts as inside; both probes see the press, so the refusing
    // probe does not keep it from the taking one.
    EXPECT_TRUE(p.mousePressed(100 + static_cast<int>(w), 200 + static_cast<int>(h), 0));
    EXPECT_EQ(refuses->events, "p");
    EXPECT_EQ(takes->events, "p");
    EXPECT_TRUE(p.pressed);

    // Drags reach the widgets truncated toward zero.
    EXPECT_TRUE(p.mouseDragged(100, 204, 0));
    EXPECT_EQ(takes->lastX, 0);
    EXPECT_EQ(takes->lastY, 4);
    p.left = 100.5f;
    p.top = 199.3f;
    EXPECT_TRUE(p.mouseDragged(100, 203, 0));   // local (-0.5, 3.7)
    // Local x -0.5 truncates to 0, where flooring would give -1, and 3.7 to 3.
    EXPECT_EQ(takes->lastX, 0);
    EXPECT_EQ(takes->lastY, 3);
    p.left = 100;
    p.top = 200;

    // The release lies far outside the region yet is taken and clears pressed.
    EXPECT_TRUE(p.mouseReleased(5000, 5000, 0));
    EXPECT_FALSE(p.pressed);

    // A press on the title line that no widget takes: false, yet pressed.
    GuiPanel empty;
    empty.init(1, "Title", 0, 0, 4, 0);
    // Border 4 on both sides plus the 12-pixel title line.
    EXPECT_EQ(empty.height, 8.0f + 12);
    // (6, 6) is inside the control region but on the title line; no widget takes the press, so it
    // returns false while pressed is still set, and the later release returns false yet clears it.
    EXPECT_FALSE(empty.mousePressed(6, 6, 0));
    EXPECT_TRUE(empty.pressed);
    EXPECT_FALSE(empty.mouseDragged(6, 6, 0));
    EXPECT_FALSE(empty.mouseReleased(6, 6, 0));
    EXPECT_FALSE(empty.pressed);
}

}  // namespace
