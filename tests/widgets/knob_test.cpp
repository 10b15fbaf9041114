/*
 * Tests for the knob widget. Each test builds one knob from XML, clears the reports the build
 * made, then presses, drags, releases or pushes. The drag table checks that a drag is measured
 * from the press point, clamped to the range and quantised by STEPS. The other tests cover pushes,
 * the build report, the layout under a name and presses outside the box.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GuiKnob.h"
#include "GuiSlider.h"
#include "widget_support.h"

namespace {

// Floats are written by std::to_string, so 0.5 becomes "0.500000". In the cases below, one pixel
// of drag on this 100 by 100 knob is worth a hundredth of a 0..1 range.
std::string knobXml(float min, float max, float value, int steps, int id = 5) {
    return "<OBJECT><TYPE>KNOB</TYPE><ID>" + std::to_string(id) +
           "</ID><WIDTH>100</WIDTH><HEIGHT>100</HEIGHT><DISPLAY>2</DISPLAY><STEPS>" +
           std::to_string(steps) + "</STEPS><MIN>" + std::to_string(min) + "</MIN><MAX>" +
           std::to_string(max) + "</MAX><VALUE>" + std::to_string(value) + "</VALUE></OBJECT>";
}

// Fails the test for any report that is not a four-byte float, and returns the values in order so
// a case can compare the whole sequence.
std::vector<float> floats(const std::vector<Report>& rs) {
    std::vector<float> out;
    for (const Report& r : rs) {
        EXPECT_EQ(r.kind, kGui_Value_Float);
        EXPECT_EQ(r.length, 4);
        out.push_back(r.f);
    }
    return out;
}

struct DragCase {
    const char* what;
    float min, max, start;
    int steps;
    std::vector<std::pair<int, int>> path;   // drag positions after a press at (50, 50)
    std::vector<float> reports;              // from the press on
};

// Each drag counts from the press at (50, 50), not from the last position. In "past max and back",
// x 80 and x 60 give values above 1 that clamp to the unchanged 1.0 and report nothing, while x 45
// gives 1.0 - 0.05 = 0.95. Rightward and upward motion both add, so (60, 60) nets zero. With STEPS
// 5 the value snaps to quarters: 0.25 + 0.13 = 0.38 rounds to 0.5, while 0.30 to 0.40 snap back to
// 0.25 and are still reported on each drag.
TEST(Knob, RelativeDragsTurnTheValue) {
    const DragCase cases[] = {
        {"25 px right", 0, 1, 0.5f, 0, {{75, 50}}, {0.75f}},
        {"right and down cancel", 0, 1, 0.5f, 0, {{60, 60}}, {}},
        {"right and up add", 0, 1, 0.5f, 0, {{60, 40}}, {0.7f}},
        {"past max and back", 0, 1, 1.0f, 0, {{80, 50}, {60, 50}, {45, 50}}, {0.95f}},
        {"small steps repeat", 0, 1, 0.25f, 5, {{55, 50}, {60, 50}, {65, 50}}, {0.25f, 0.25f, 0.25f}},
        {"one big step", 0, 1, 0.25f, 5, {{63, 50}}, {0.5f}},
        {"min above max: the press clamps to min", 1, 0, 0.5f, 0, {{60, 50}, {20, 10}}, {1.0f}},
        {"empty range never moves", 2, 2, 2.0f, 0, {{70, 50}, {10, 90}}, {}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(wt::buildPanel(knobXml(c.min, c.max, c.start, c.steps)));
        wt::clearReports();
        wt::press(50, 50);
        for (auto [x, y] : c.path) wt::drag(x, y);
        wt::release(50, 50);
        const std::vector<float> got = floats(wt::reports());
        ASSERT_EQ(got.size(), c.reports.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // Even an empty range, min equal to max, must never yield NaN.
            EXPECT_FALSE(std::isnan(got[i]));
            EXPECT_NEAR(got[i], c.reports[i], 1e-5f) << "report " << i;
        }
    }
}

// A pushed value outside the range is kept as it is and is not echoed to the listener. Only the
// next press clamps it, here 1.5 to the max 1.0, and reports that.
TEST(Knob, PushedValueStaysUntilThePressClampsIt) {
    ASSERT_TRUE(wt::buildPanel(knobXml(0, 1, 0.5f, 0)));
    wt::clearReports();
    float v = 1.5f;
    wt::push(5, kGui_Value_Float, &v, 4);
    EXPECT_FLOAT_EQ(wt::widget<GuiKnob>()->value, 1.5f);
    EXPECT_TRUE(wt::reports().empty()) << "a push is not reported back";
    wt::press(50, 50);
    ASSERT_EQ(wt::reports().size(), 1u);
    EXPECT_FLOAT_EQ(wt::reports()[0].f, 1.0f);
}

TEST(Knob, TakesEveryPushForItsIdButOnlyFloatsChangeIt) {
    // A slider with the same id behind the knob never sees the push.
    ASSERT_TRUE(wt::buildPanel(knobXml(0, 1, 0.5f, 5) +
                               "<OBJECT><TYPE>SLIDER</TYPE><ID>5</ID><WIDTH>50</WIDTH><HEIGHT>10</HEIGHT>"
                               "<MIN>0</MIN><MAX>1</MAX><VALUE>0.5</VALUE></OBJECT>"));
    GuiKnob* knob = wt::widget<GuiKnob>(0);
    GuiSlider* slider = wt::widget<GuiSlider>(1);
    ASSERT_TRUE(knob && slider);
    wt::clearReports();
    float f = 0.3f;
    // With STEPS 5 over 0..1, the push of 0.3 snaps to the nearest quarter, 0.25.
    wt::push(5, kGui_Value_Float, &f, 4);
    EXPECT_FLOAT_EQ(knob->value, 0.25f) << "quantised, like the slider";
    int i = 1;
    // An int push for the knob's id is taken (true) but leaves the value alone; a push for another
    // id is refused.
    EXPECT_TRUE(knob->update(5, kGui_Value_Int, &i, 4));
    EXPECT_FLOAT_EQ(knob->value, 0.25f);
    EXPECT_FALSE(knob->update(6, kGui_Value_Float, &f, 4));
    EXPECT_FLOAT_EQ(slider->value, 0.5f);
    EXPECT_TRUE(wt::reports().empty());
}

TEST(Knob, BuildReportsTheQuantisedStartValueAndLaysOutBelowItsName) {
    ASSERT_TRUE(wt::buildPanel(
        "<OBJECT><TYPE>KNOB</TYPE><ID>3</ID><NAME>Speed</NAME><WIDTH>40</WIDTH><HEIGHT>30</HEIGHT>"
        "<STEPS>5</STEPS><MIN>0</MIN><MAX>1</MAX><VALUE>0.3</VALUE></OBJECT>"));
    GuiKnob* knob = wt::widget<GuiKnob>();
    ASSERT_TRUE(knob);
    // This is the height of the name line: the control starts that far down and the widget grows
    // by it, while the width stays 40.
    const int text = knob->globals->PARAMHEIGHT;
    EXPECT_EQ(knob->type, kGui_Type_Knob);
    EXPECT_FLOAT_EQ(knob->controlY, float(text));
    EXPECT_FLOAT_EQ(knob->height, 30.0f + text);
    EXPECT_FLOAT_EQ(knob->width, 40.0f);
    ASSERT_EQ(wt::reports().size(), 1u);
    EXPECT_EQ(wt::reports()[0].id, 3);
    EXPECT_EQ(wt::reports()[0].kind, kGui_Value_Float);
    EXPECT_EQ(wt::reports()[0].length, 4);
    EXPECT_FLOAT_EQ(wt::reports()[0].f, 0.25f);
}

TEST(Knob, PressOutsideTakesNothing) {
    ASSERT_TRUE(wt::buildPanel(knobXml(0, 1, 0.5f, 0)));
    GuiKnob* knob = wt::widget<GuiKnob>();
    // x 101 lies just past the 100-pixel width, so the press is refused, and a drag or release
    // without a taken press is refused too.
    EXPECT_FALSE(knob->mousePressed(101, 50, 0));
    EXPECT_FALSE(knob->mouseDragged(0, 50, 0));
    EXPECT_FALSE(knob->mouseReleased(0, 50, 0));
    EXPECT_FLOAT_EQ(knob->value, 0.5f);
}

}  // namespace
