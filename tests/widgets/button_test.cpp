/*
 * Tests GuiButton through the wt helpers. Each test builds a panel from XML text, drives it with
 * presses, drags, releases or pushes, and checks the bool reports and widget fields.
 * BuildReportsTheFileValueOnce expects exactly one report straight after each buildPanel, so a
 * build starts from an empty report list.
 */
#include <gtest/gtest.h>

#include "GuiButton.h"
#include "GuiKnob.h"
#include "widget_support.h"

namespace {

// A 20 x 20 button; an empty name gives it no label.
std::string buttonXml(int mode, int value, const std::string& name = "", int id = 7) {
    return "<OBJECT><TYPE>BUTTON</TYPE><ID>" + std::to_string(id) + "</ID><NAME>" + name +
           "</NAME><WIDTH>20</WIDTH><HEIGHT>20</HEIGHT><MODE>" + std::to_string(mode) +
           "</MODE><VALUE>" + std::to_string(value) + "</VALUE></OBJECT>";
}

enum Op { Press, Drag, Release };
struct Step {
    Op op;
    int x, y;
    std::vector<bool> reports;   // bools reported by this step
};
struct SequenceCase {
    const char* what;
    int mode;
    std::vector<Step> steps;
};

// Modes 0 and 1 toggle and mode 3 is momentary. A press at (20,20) is inside while one at (21,10)
// is outside, so the 20-wide hit area includes x = 20 and excludes x = 21.
TEST(Button, PressAndReleaseSequences) {
    const SequenceCase cases[] = {
        {"toggle flips on each press",
         0,
         {{Press, 10, 10, {true}}, {Release, 10, 10, {}}, {Press, 10, 10, {false}}, {Release, 0, 0, {}}}},
        {"other modes toggle too", 1, {{Press, 0, 0, {true}}, {Release, 0, 0, {}}}},
        {"momentary is on while held, released anywhere",
         3,
         {{Press, 20, 20, {true}}, {Drag, 300, 300, {}}, {Release, 300, 300, {false}}}},
        {"momentary press outside does nothing", 3, {{Press, 21, 10, {}}, {Release, 10, 10, {}}}},
        {"momentary reports true again when already on",
         3,
         {{Press, 5, 5, {true}}, {Press, 5, 5, {true}}, {Release, 5, 5, {false}}}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh panel with the button off.
        ASSERT_TRUE(wt::buildPanel(buttonXml(c.mode, 0)));
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            // Reports are cleared before each step, so a Step lists only its own reports.
            wt::clearReports();
            if (s.op == Press) wt::press(s.x, s.y);
            if (s.op == Drag) wt::drag(s.x, s.y);
            if (s.op == Release) wt::release(s.x, s.y);
            ASSERT_EQ(wt::reports().size(), s.reports.size()) << "step " << i;
            for (size_t k = 0; k < s.reports.size(); ++k) {
                EXPECT_EQ(wt::reports()[k].kind, kGui_Value_Bool);
                EXPECT_EQ(wt::reports()[k].length, 1);
                EXPECT_EQ(wt::reports()[k].b, s.reports[k]) << "step " << i;
            }
        }
    }
}

TEST(Button, TakesPushesByLengthOneOnly) {
    // The knob behind it shares the id: a float of length 4 goes on to it.
    ASSERT_TRUE(wt::buildPanel(buttonXml(0, 0) +
                               "<OBJECT><TYPE>KNOB</TYPE><ID>7</ID><WIDTH>30</WIDTH><HEIGHT>30</HEIGHT>"
                               "<MIN>0</MIN><MAX>1</MAX></OBJECT>"));
    GuiButton* button = wt::widget<GuiButton>(0);
    GuiKnob* knob = wt::widget<GuiKnob>(1);
    ASSERT_TRUE(button && knob);
    wt::clearReports();
    unsigned char on = 1;
    // A push of length 1 reaches the button whatever its kind; the float of length 4 passes the
    // button by and sets the knob.
    wt::push(7, kGui_Value_Int, &on, 1);   // the kind is not looked at
    EXPECT_TRUE(button->value);
    float f = 0.4f;
    wt::push(7, kGui_Value_Float, &f, 4);
    EXPECT_TRUE(button->value);
    EXPECT_FLOAT_EQ(knob->value, 0.4f);
    unsigned char off = 0;
    // update() returns false for another id and true for its own. None of these pushes or updates
    // produces a report.
    EXPECT_FALSE(button->update(8, kGui_Value_Bool, &off, 1));
    EXPECT_TRUE(button->update(7, kGui_Value_Bool, &off, 1));
    EXPECT_FALSE(button->value);
    EXPECT_TRUE(wt::reports().empty());
}

TEST(Button, LabelSpaceIsMeasuredInTheHeadFont) {
    ASSERT_TRUE(wt::buildPanel(buttonXml(0, 0, "Loop") + buttonXml(0, 0, "", 8)));
    GuiButton* named = wt::widget<GuiButton>(0);
    GuiButton* unnamed = wt::widget<GuiButton>(1);
    ASSERT_TRUE(named && unnamed);
    const float w = named->globals->headFont.stringWidth("Loop");
    // Width is 20 + BUTTONXTEXT + the label width rounded to the nearest integer; a 27.4 px label
    // adds 27.
    EXPECT_FLOAT_EQ(named->width, 20.0f + named->globals->BUTTONXTEXT + int(w + 0.5f));
    EXPECT_FLOAT_EQ(named->controlWidth, 20.0f);
    EXPECT_FLOAT_EQ(named->height, 20.0f) << "no text line above a button";
    EXPECT_FLOAT_EQ(unnamed->width, 20.0f);
    // The label does not react to the pointer.
    wt::clearReports();
    // x = 21 is just right of the 20 px control, in the label's area.
    wt::press(21, 5);
    EXPECT_TRUE(wt::reports().empty());
}

TEST(Button, BuildReportsTheFileValueOnce) {
    // Any non-zero file value is reported as true, in mode 3 as well: 5 gives true and 0 gives
    // false.
    struct { int mode, value; bool reported; } cases[] = {{0, 5, true}, {0, 0, false}, {3, 1, true}};
    for (auto c : cases) {
        ASSERT_TRUE(wt::buildPanel(buttonXml(c.mode, c.value)));
        ASSERT_EQ(wt::reports().size(), 1u);
        EXPECT_EQ(wt::reports()[0].id, 7);
        EXPECT_EQ(wt::reports()[0].kind, kGui_Value_Bool);
        EXPECT_EQ(wt::reports()[0].b, c.reported);
    }
}

}  // namespace
