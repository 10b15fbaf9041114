/*
 * Tests for the points widget, a curve that can be edited, with id 20 and MIN/MAX ranges. Points
 * are kept in range units and ordered by x. The left button drags a point within the hit radius,
 * the right button inserts or erases one, and each change reports a point: the x in question and
 * the curve's height there. Pushes set the cursor, by a fraction or by a point, and report from
 * inside the push. Further cases cover vertical steps, a single point, a zero-size control and
 * numbers out of range in the file.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "GuiPoints.h"
#include "widget_support.h"

namespace {

// Id 20, 100 by 100 pixels and a 0..1 range on both axes unless given otherwise. Pixel (x, y) then
// reads as (x / 100, y / 100), with y growing downward: (25, 90) becomes (0.25, 0.9).
std::string pointsXml(const std::string& points, const std::string& range = "<MAX_X>1</MAX_X><MAX_Y>1</MAX_Y>",
                      int w = 100, int h = 100) {
    return "<OBJECT><TYPE>POINTS</TYPE><ID>20</ID><WIDTH>" + std::to_string(w) + "</WIDTH><HEIGHT>" +
           std::to_string(h) + "</HEIGHT><DISPLAY>2</DISPLAY>" + range + points + "</OBJECT>";
}

std::string pt(float x, float y) {
    return "<POINT><X>" + std::to_string(x) + "</X><Y>" + std::to_string(y) + "</Y></POINT>";
}

// Returns null if the panel fails to build. Otherwise it drops the build report, so each test
// counts only its own reports.
GuiPoints* build(const std::string& xml) {
    if (!wt::buildPanel(xml)) return nullptr;
    wt::clearReports();
    return wt::widget<GuiPoints>();
}

TEST(Points, StartsAsAFlatLineAtMidHeight) {
    GuiPoints* c = build(pointsXml(""));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->points.size(), 2u);
    EXPECT_EQ(c->points[0], ofxVec2f(0, 0.5f));
    EXPECT_EQ(c->points[1], ofxVec2f(1, 0.5f));
    // The hit radius is half the diagonal of a 0.06 square handle in normalised units: 0.03 *
    // sqrt(2) ≈ 0.0424.
    EXPECT_NEAR(c->hitRadius, std::sqrt(0.03 * 0.03 * 2), 1e-6);
    wt::press(30, 80);   // off both points: only the cursor moves
    wt::release(30, 80);
    ASSERT_EQ(wt::reports().size(), 1u);
    // The report pairs the cursor's x with the curve's height there, 0.5 on the flat line.
    EXPECT_FLOAT_EQ(wt::reports()[0].point.x, 0.3f);
    EXPECT_FLOAT_EQ(wt::reports()[0].point.y, 0.5f);

    // The default height is the middle of the y range: 0 to 100 gives 50.
    c = build(pointsXml("", "<MAX_X>1</MAX_X><MIN_Y>0</MIN_Y><MAX_Y>100</MAX_Y>"));
    EXPECT_FLOAT_EQ(c->points[0].y, 50);
}

TEST(Points, HitTestUsesHalfTheHandleDiagonal) {
    // Measured from the point at (0.5, 0.5): (52, 52) is 0.028 away and selected, (54, 54) is
    // 0.057 away and missed, and (48, 51) is 0.022 away and selected. Release always sets selected
    // back to -1.
    struct { int x, y, selected; } cases[] = {{52, 52, 1}, {54, 54, -1}, {48, 51, 1}, {0, 50, 0},
                                              {100, 52, 2}, {50, 10, -1}};
    for (auto t : cases) {
        GuiPoints* c = build(pointsXml(pt(0, 0.5f) + pt(0.5f, 0.5f) + pt(1, 0.5f)));
        wt::press(t.x, t.y);
        EXPECT_EQ(c->selected, t.selected) << t.x << "," << t.y;
        wt::release(t.x, t.y);
        EXPECT_EQ(c->selected, -1);
    }
}

TEST(Points, RightButtonInsertsAndErases) {
    GuiPoints* c = build(pointsXml(""));
    wt::press(25, 90, 2);   // off the points: inserted between them
    wt::release(25, 90, 2);
    ASSERT_EQ(c->points.size(), 3u);
    EXPECT_EQ(c->points[1], ofxVec2f(0.25f, 0.9f));
    ASSERT_FALSE(wt::reports().empty());
    EXPECT_FLOAT_EQ(wt::reports().back().point.x, 0.25f);
    EXPECT_FLOAT_EQ(wt::reports().back().point.y, 0.9f);

    wt::clearReports();
    wt::press(25, 90, 2);   // on the inner point: erased, nothing else moves
    wt::drag(60, 20, 2);
    wt::release(60, 20, 2);
    ASSERT_EQ(c->points.size(), 2u);
    EXPECT_EQ(c->points[0], ofxVec2f(0, 0.5f));
    EXPECT_EQ(c->points[1], ofxVec2f(1, 0.5f));
    ASSERT_FALSE(wt::reports().empty());
    EXPECT_FLOAT_EQ(wt::reports().back().point.y, 0.5f) << "the curve is flat again";

    wt::press(0, 50, 2);   // the first point is never erased; it is dragged instead
    wt::drag(30, 20, 2);
    wt::release(30, 20, 2);
    ASSERT_EQ(c->points.size(), 2u);
    EXPECT_FLOAT_EQ(c->points[0].x, 0);
    // Only y follows the drag, to 20 / 100; x stays at the range minimum.
    EXPECT_FLOAT_EQ(c->points[0].y, 0.2f);
}

TEST(Points, DraggedPointsKeepTheirOrder) {
    // out: the curve's height at the moved point; the first segment holding x wins.
    struct { int from, to; size_t index; float x, out; } cases[] = {
        {60, 10, 2, 0.3f, 0.5f},   // past the left neighbour: stops there
        {30, 90, 1, 0.6f, 0.7f},   // past the right neighbour
        {100, 40, 3, 1.0f, 0.7f},  // the last point keeps max x
        {0, 40, 0, 0.0f, 0.7f},
    };
    // First case traced: the point at 0.6 is dragged towards 0.1 but stops at its left neighbour,
    // 0.3. At x 0.3 the first segment, from (0, 0.5) to (0.3, 0.5), gives 0.5 rather than the
    // moved point's 0.7.
    for (auto t : cases) {
        GuiPoints* c = build(pointsXml(pt(0, 0.5f) + pt(0.3f, 0.5f) + pt(0.6f, 0.5f) + pt(1, 0.5f)));
        wt::press(t.from, 50);
        wt::drag(t.to, 70);
        EXPECT_FLOAT_EQ(c->points[t.index].x, t.x);
        EXPECT_FLOAT_EQ(c->points[t.index].y, 0.7f);
        EXPECT_FLOAT_EQ(wt::reports().back().point.x, t.x);
        EXPECT_FLOAT_EQ(wt::reports().back().point.y, t.out);
        wt::release(t.to, 70);
    }
}

TEST(Points, PushesReportTheCurveOutputFromInsideThePush) {
    GuiPoints* c = build(pointsXml(pt(0, 0) + pt(2, 1), "<MAX_X>2</MAX_X><MAX_Y>1</MAX_Y>"));
    // With a 0..2 range, a float push is a fraction of the x range, clamped: 0.5 gives x 1 and
    // height 0.5, and 1.7 clamps to x 2 and height 1. A repeated value reports nothing, and an int
    // push is ignored. A point push is taken as given, even x 5 past the curve, where the height
    // falls back to value.y, 0.9.
    struct { int kind; float f; ofxVec2f p; bool reports; float x, y; } cases[] = {
        {kGui_Value_Float, 0.5f, {}, true, 1, 0.5f},
        {kGui_Value_Float, 0.5f, {}, false, 1, 0.5f},
        {kGui_Value_Float, 1.7f, {}, true, 2, 1},
        {kGui_Value_Point, 0, {0.5f, 0.9f}, true, 0.5f, 0.25f},
        {kGui_Value_Point, 0, {5, 0.9f}, true, 5, 0.9f},   // beyond the curve: value.y
        {kGui_Value_Int, 0, {}, false, 5, 0.9f},
    };
    for (auto& t : cases) {
        wt::clearReports();
        void* data = t.kind == kGui_Value_Point ? static_cast<void*>(&t.p) : static_cast<void*>(&t.f);
        wt::push(20, t.kind, data, t.kind == kGui_Value_Point ? 16 : 4);
        ASSERT_EQ(wt::reports().size(), t.reports ? 1u : 0u);
        if (!t.reports) continue;
        const Report& r = wt::reports()[0];
        EXPECT_EQ(r.pushDepth, 1);
        EXPECT_EQ(r.kind, kGui_Value_Point);
        EXPECT_EQ(r.length, 16);
        EXPECT_FLOAT_EQ(r.point.x, t.x);
        EXPECT_FLOAT_EQ(r.point.y, t.y);
    }
    float f = 0.1f;
    // A push for another id is refused.
    EXPECT_FALSE(c->update(21, kGui_Value_Float, &f, 4));
}

TEST(Points, ListenerMayPushAgainFromInsideAReport) {
    GuiPoints* c = build(pointsXml(""));
    int calls = 0;
    // The hook pushes once, from inside the first report. The nested push's report comes second,
    // and its x, 0.75, is where the cursor ends up.
    wt::listener().hook = [&](const Report&) {
        if (calls++ == 0) {
            float again = 0.75f;
            wt::push(20, kGui_Value_Float, &again, 4);
        }
    };
    float f = 0.25f;
    wt::push(20, kGui_Value_Float, &f, 4);
    wt::listener().hook = nullptr;
    ASSERT_EQ(wt::reports().size(), 2u);
    EXPECT_FLOAT_EQ(wt::reports()[1].point.x, 0.75f);
    EXPECT_FLOAT_EQ(c->value.x, 0.75f);
}

TEST(Points, UnusualCurvesHaveDefinedHeights) {
    // A vertical step reads its left point; x outside every segment reads value.y.
    GuiPoints* c = build(pointsXml(pt(0, 0.3f) + pt(0, 0.7f) + pt(1, 0.7f) +
                                   "<VALUE_X>0.5</VALUE_X><VALUE_Y>0.1</VALUE_Y>"));
    ASSERT_TRUE(c);
    // At x 0 the segment from (0, 0.3) to (0, 0.7) has zero width and yields its left point's 0.3.
    // A push to 0 reports that 0.3 without NaN.
    EXPECT_FLOAT_EQ(c->curveHeight(0), 0.3f);
    EXPECT_FLOAT_EQ(c->curveHeight(0.5f), 0.7f);
    // -1 lies before every segment, so value.y, 0.1, is read.
    EXPECT_FLOAT_EQ(c->curveHeight(-1), 0.1f);
    float zero = 0;
    wt::push(20, kGui_Value_Float, &zero, 4);
    ASSERT_EQ(wt::reports().size(), 1u);
    EXPECT_FALSE(std::isnan(wt::reports()[0].point.y));
    EXPECT_FLOAT_EQ(wt::reports()[0].point.y, 0.3f);

    // One point: nothing to erase, every height is value.y.
    c = build(pointsXml(pt(0.5f, 0.5f) + "<VALUE_Y>0.2</VALUE_Y>"));
    wt::press(50, 50, 2);
    wt::release(50, 50, 2);
    ASSERT_EQ(c->points.size(), 1u);
    // The point at (0.5, 0.5) is the first point, so the right-button press moves it to min x
    // instead of erasing it.
    EXPECT_FLOAT_EQ(c->points[0].x, 0) << "as the first point it keeps min x";
    EXPECT_FLOAT_EQ(c->curveHeight(0.7f), c->value.y);
}

TEST(Points, ZeroSizeControlDoesNotHitEveryPoint) {
    // With zero width and height the hit radius must stay finite and no point may be hit. Press,
    // drag and release at the origin leave both points where they were.
    GuiPoints* c = build(pointsXml(pt(0, 0.5f) + pt(1, 0.5f), "<MAX_X>1</MAX_X><MAX_Y>1</MAX_Y>", 0, 0));
    ASSERT_TRUE(c);
    EXPECT_FALSE(std::isnan(c->hitRadius));
    EXPECT_FALSE(std::isinf(c->hitRadius));
    wt::press(0, 0);
    EXPECT_EQ(c->selected, -1);
    wt::drag(0, 0);
    wt::release(0, 0);
    EXPECT_EQ(c->points[0], ofxVec2f(0, 0.5f));
    EXPECT_EQ(c->points[1], ofxVec2f(1, 0.5f));
}

TEST(Points, BuildReportsTheOutputOfTheFileCurve) {
    // The build report evaluates the file's curve at VALUE_X: the line from (0, 0) to (1, 1) gives
    // 0.25 at 0.25.
    ASSERT_TRUE(wt::buildPanel(pointsXml(pt(0, 0) + pt(1, 1) + "<VALUE_X>0.25</VALUE_X>")));
    ASSERT_EQ(wt::reports().size(), 1u);
    EXPECT_FLOAT_EQ(wt::reports()[0].point.x, 0.25f);
    EXPECT_FLOAT_EQ(wt::reports()[0].point.y, 0.25f);
}

// Point coordinates go through the same guarded reader as every other
// number: beyond the float range they saturate, "nan" is missing (0).
TEST(Points, PointTextsStayFinite) {
    struct Case {
        const char* x;
        const char* y;
        float wantX, wantY;
    } cases[] = {
        {"0.5", "1e39", 0.5f, FLT_MAX}, {"0.5", "inf", 0.5f, FLT_MAX}, {"-inf", "-1e300", -FLT_MAX, -FLT_MAX},
        {"nan", "nan", 0, 0},           {"0.25", "0.75", 0.25f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + ", " + c.y);
        ASSERT_TRUE(wt::buildPanel(pointsXml(std::string("<POINT><X>") + c.x + "</X><Y>" + c.y + "</Y></POINT>")));
        GuiPoints* p = wt::widget<GuiPoints>();
        ASSERT_TRUE(p);
        // The single POINT from the file replaces the default pair, so exactly one point is
        // expected.
        ASSERT_EQ(p->points.size(), 1u);
        EXPECT_EQ(p->points[0].x, c.wantX);
        EXPECT_EQ(p->points[0].y, c.wantY);
        ASSERT_EQ(wt::reports().size(), 1u);
        // The report made during the build stays finite even when the point saturates at FLT_MAX.
        EXPECT_TRUE(std::isfinite(wt::reports()[0].point.x));
        EXPECT_TRUE(std::isfinite(wt::reports()[0].point.y));
    }
}

}  // namespace
