/*
 * Tests the XY pad. A press maps the pointer across the control onto the rectangle MIN_X..MAX_X by
 * MIN_Y..MAX_Y, clamped at the edges, with the top row mapping to MIN_Y. Drags report only changed
 * points and stop after the release. Pushes are taken only as 16-byte points under the pad's id; a
 * zero-size control gives the minimum, and a name adds a text line.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GuiXYPad.h"
#include "widget_support.h"

namespace {

// Pad id 12 with VALUE 99 on both axes, outside every tested range; std::to_string writes each
// bound with six decimals.
std::string padXml(float minX, float minY, float maxX, float maxY, int w = 100, int h = 100) {
    auto n = [](float v) { return std::to_string(v); };
    return "<OBJECT><TYPE>XYPAD</TYPE><ID>12</ID><WIDTH>" + std::to_string(w) + "</WIDTH><HEIGHT>" +
           std::to_string(h) + "</HEIGHT><DISPLAY>2</DISPLAY><MIN_X>" + n(minX) + "</MIN_X><MIN_Y>" +
           n(minY) + "</MIN_Y><MAX_X>" + n(maxX) + "</MAX_X><MAX_Y>" + n(maxY) +
           "</MAX_Y><VALUE_X>99</VALUE_X><VALUE_Y>99</VALUE_Y></OBJECT>";
}

TEST(XYPad, PressMapsThePointerOntoTheValueRectangle) {
    // For -1..1 the centre pixel 50 maps to 0; with MIN_Y 10 and MAX_Y 0 the axis runs backward,
    // so y 0 gives 10 and y 100 gives 0.
    struct { float minX, minY, maxX, maxY; int x, y; float vx, vy; } cases[] = {
        {0, 0, 1, 1, 50, 50, 0.5f, 0.5f},  {0, 0, 1, 1, 0, 0, 0, 0},     {0, 0, 1, 1, 100, 100, 1, 1},
        {-1, -1, 1, 1, 50, 50, 0, 0},      {-1, -1, 1, 1, 0, 0, -1, -1}, {-1, -1, 1, 1, 100, 100, 1, 1},
        {0, 10, 1, 0, 0, 0, 0, 10},        {0, 10, 1, 0, 0, 100, 0, 0},  // an inverted axis
        {3, 3, 3, 3, 70, 20, 3, 3},                                       // empty ranges give min
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        ASSERT_TRUE(wt::buildPanel(padXml(c.minX, c.minY, c.maxX, c.maxY)));
        wt::clearReports();
        wt::press(c.x, c.y);
        wt::release(c.x, c.y);
        ASSERT_EQ(wt::reports().size(), 1u);
        const Report& r = wt::reports()[0];
        EXPECT_EQ(r.kind, kGui_Value_Point);
        EXPECT_EQ(r.length, 16);
        EXPECT_FLOAT_EQ(r.point.x, c.vx);
        EXPECT_FLOAT_EQ(r.point.y, c.vy);
    }
}

TEST(XYPad, DragsClampToTheEdgesAndRepeatNothing) {
    ASSERT_TRUE(wt::buildPanel(padXml(0, 0, 1, 1)));
    wt::clearReports();
    // The press reports (0.2, 0.2), and the first drag clamps to (1, 0) and reports; the next two
    // drags land on the same point and report nothing, as does the drag after the release.
    wt::press(20, 20);
    wt::drag(400, -50);
    wt::drag(500, -80);   // the same clamped point
    wt::drag(100, 0);     // and again, exactly on the corner
    wt::release(0, 0);
    wt::drag(50, 50);
    ASSERT_EQ(wt::reports().size(), 2u);
    EXPECT_FLOAT_EQ(wt::reports()[1].point.x, 1);
    EXPECT_FLOAT_EQ(wt::reports()[1].point.y, 0);
}

TEST(XYPad, TakesOnlyPointPushesOfLength16) {
    ASSERT_TRUE(wt::buildPanel(padXml(0, 0, 1, 1)));
    GuiXYPad* pad = wt::widget<GuiXYPad>();
    ofxVec2f p(0.25f, 2.0f);   // outside the range: kept as pushed
    EXPECT_TRUE(pad->update(12, kGui_Value_Point, &p, 16));
    EXPECT_FLOAT_EQ(pad->value.x, 0.25f);
    EXPECT_FLOAT_EQ(pad->value.y, 2.0f);
    ofRGBA c(0.9f, 0.9f, 0.9f, 0.9f);
    // A colour, a float, a point of length 4 and a point for id 13 are all refused and leave the
    // value alone.
    EXPECT_FALSE(pad->update(12, kGui_Value_Color, &c, 16));
    float f = 0.5f;
    EXPECT_FALSE(pad->update(12, kGui_Value_Float, &f, 16));
    EXPECT_FALSE(pad->update(12, kGui_Value_Point, &p, 4));
    EXPECT_FALSE(pad->update(13, kGui_Value_Point, &p, 16));
    EXPECT_FLOAT_EQ(pad->value.x, 0.25f);
    EXPECT_EQ(wt::reports().size(), 1u) << "only the build reported";
}

TEST(XYPad, ZeroSizeControlGivesMinNotNaN) {
    // With a 0 by 0 control the fraction would be 0 / 0; the press must give the minimum (2, 4)
    // instead.
    ASSERT_TRUE(wt::buildPanel(padXml(2, 4, 6, 8, 0, 0)));
    ASSERT_EQ(wt::reports().size(), 1u);
    wt::clearReports();
    wt::press(0, 0);
    ASSERT_EQ(wt::reports().size(), 1u);
    EXPECT_FLOAT_EQ(wt::reports()[0].point.x, 2);
    EXPECT_FLOAT_EQ(wt::reports()[0].point.y, 4);
}

TEST(XYPad, NamedPadHasATextLine) {
    ASSERT_TRUE(wt::buildPanel(
        "<OBJECT><TYPE>XYPAD</TYPE><ID>1</ID><NAME>Pos</NAME><WIDTH>50</WIDTH><HEIGHT>40</HEIGHT>"
        "<MAX_X>1</MAX_X><MAX_Y>1</MAX_Y></OBJECT>" + padXml(0, 0, 1, 1)));
    // The named pad's control sits PARAMHEIGHT below its top and adds that amount to its 40-pixel
    // height; the unnamed one keeps controlY 0 and height 100.
    GuiXYPad* named = wt::widget<GuiXYPad>(0);
    GuiXYPad* plain = wt::widget<GuiXYPad>(1);
    EXPECT_FLOAT_EQ(named->controlY, float(named->globals->PARAMHEIGHT));
    EXPECT_FLOAT_EQ(named->height, 40.0f + named->globals->PARAMHEIGHT);
    EXPECT_FLOAT_EQ(plain->controlY, 0);
    EXPECT_FLOAT_EQ(plain->height, 100);
}

}  // namespace
