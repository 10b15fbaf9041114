/*
 * Tests the scope widget built from definition files. At build it reports its sample array first,
 * as a buffer kind whose data is the scope's own zeroed array, and then its cursor as a point. A
 * LENGTH below one gives no samples, and huge values are capped with a printed notice. Pointer
 * drags move the cursor, x in samples and y as a 0 to 1 fraction, and report only changes; pushes
 * move it without any report.
 */
#include <gtest/gtest.h>

#include "GuiScope.h"
#include "widget_support.h"

namespace {

// Scope id 30, 200 by 100 pixels; the length is pasted in verbatim so bad text can be tried, and
// the extra tags follow it.
std::string scopeXml(const std::string& length, const std::string& extra = "") {
    return "<OBJECT><TYPE>SCOPE</TYPE><ID>30</ID><WIDTH>200</WIDTH><HEIGHT>100</HEIGHT><LENGTH>" +
           length + "</LENGTH>" + extra + "</OBJECT>";
}

// Negative, zero and empty lengths give no samples; 1000000000 is capped to kMaxSamples with a
// notice naming the scope, while 65536 is kept without one.
TEST(Scope, BuildHandsOverTheArrayThenTheCursor) {
    struct Case {
        const char* length;
        int samples;
        bool capped;
    } cases[] = {{"101", 101, false}, {"0", 0, false}, {"-5", 0, false}, {"", 0, false},
                 {"1000000000", GuiScope::kMaxSamples, true}, {"65536", 65536, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(wt::buildPanel(scopeXml(c.length, "<VALUE_X>3</VALUE_X><VALUE_Y>0.25</VALUE_Y>")));
        const std::string out = testing::internal::GetCapturedStdout();
        GuiScope* scope = wt::widget<GuiScope>();
        ASSERT_TRUE(scope);
        EXPECT_EQ(scope->sampleCount, c.samples);
        EXPECT_EQ(out.find("Scope 30") != std::string::npos, c.capped) << out;
        ASSERT_EQ(wt::reports().size(), 2u);
        const Report& buffer = wt::reports()[0];
        EXPECT_EQ(buffer.kind, kGui_Buffer_Samples);
        EXPECT_EQ(buffer.length, c.samples);
        // The buffer report hands the listener a pointer to the scope's array itself, not to a
        // copy.
        EXPECT_EQ(buffer.data, scope->samples);
        for (int i = 0; i < c.samples; ++i) ASSERT_EQ(scope->samples[i], 0.0f);
        const Report& cursor = wt::reports()[1];
        EXPECT_EQ(cursor.kind, kGui_Value_Point);
        EXPECT_EQ(cursor.length, 16);
        EXPECT_FLOAT_EQ(cursor.point.x, 3);
        EXPECT_FLOAT_EQ(cursor.point.y, 0.25f);
    }
}

// The listener fills the array while the build reports it, and the scope must keep those values,
// including after pointer events.
TEST(Scope, ListenerOwnsWhatItWritesIntoTheArray) {
    wt::gui();
    wt::listener().hook = [](const Report& r) {
        if (r.kind == kGui_Buffer_Samples)
            for (int i = 0; i < r.length; ++i) static_cast<float*>(r.data)[i] = 0.5f;
    };
    // The file is written and built directly here, so the hook set above is in place during the
    // build.
    wt::writeFile("scope.xml", "<UI><ISACTIVE>1</ISACTIVE><OBJECT><TYPE>PANEL</TYPE>" +
                                   scopeXml("8") + "</OBJECT></UI>");
    ASSERT_TRUE(Gui::Instance(nullptr)->buildFromXml("scope.xml"));
    wt::listener().hook = nullptr;
    GuiScope* scope = wt::widget<GuiScope>();
    ASSERT_TRUE(scope);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(scope->samples[i], 0.5f);
    wt::press(100, 50);   // pointer work never touches the samples
    wt::release(100, 50);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(scope->samples[i], 0.5f);
}

TEST(Scope, DragsMoveTheCursorAndReportOnlyChanges) {
    ASSERT_TRUE(wt::buildPanel(scopeXml("100")));
    wt::clearReports();
    // With 200 pixels and 100 samples, x 50 gives fraction 0.25 and cursor x 25, and x 52 gives
    // 0.26 and 26; y 50 of 100 gives 0.5, and (900, -40) clamps to (100, 0).
    struct { int x, y; bool reports; float cx, cy; } steps[] = {
        {50, 50, true, 25, 0.5f},     // the press: fx 0.25, fy 0.5
        {50, 50, false, 25, 0.5f},    // same place
        {52, 50, true, 26, 0.5f},     // one pixel on
        {900, -40, true, 100, 0.0f},  // clamped to the corner
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        wt::clearReports();
        if (i == 0) wt::press(steps[i].x, steps[i].y); else wt::drag(steps[i].x, steps[i].y);
        ASSERT_EQ(wt::reports().size(), steps[i].reports ? 1u : 0u) << "step " << i;
        GuiScope* scope = wt::widget<GuiScope>();
        EXPECT_FLOAT_EQ(scope->value.x, steps[i].cx);
        EXPECT_FLOAT_EQ(scope->value.y, steps[i].cy);
        if (steps[i].reports) {
            EXPECT_FLOAT_EQ(wt::reports()[0].point.x, steps[i].cx);
        }
    }
    // After the release, drags no longer move the cursor or report.
    wt::clearReports();
    wt::release(0, 0);
    wt::drag(10, 10);
    EXPECT_TRUE(wt::reports().empty());
}

TEST(Scope, PushesMoveTheCursorSilently) {
    ASSERT_TRUE(wt::buildPanel(scopeXml("100", "<VALUE_Y>0.3</VALUE_Y>")));
    GuiScope* scope = wt::widget<GuiScope>();
    // A float sets the cursor x as a clamped fraction of the samples, so 2 gives 100, -1 gives 0
    // and 0.5 gives 50, while y stays 0.3; a point sets both axes as given; an int is accepted but
    // changes nothing.
    struct { int kind; float f; ofxVec2f p; float x, y; } cases[] = {
        {kGui_Value_Float, 2.0f, {}, 100, 0.3f},
        {kGui_Value_Float, -1.0f, {}, 0, 0.3f},
        {kGui_Value_Float, 0.5f, {}, 50, 0.3f},
        {kGui_Value_Point, 0, {10, 0.2f}, 10, 0.2f},
        {kGui_Value_Int, 0, {}, 10, 0.2f},
    };
    for (auto& c : cases) {
        void* data = c.kind == kGui_Value_Point ? static_cast<void*>(&c.p) : static_cast<void*>(&c.f);
        EXPECT_TRUE(scope->update(30, c.kind, data, c.kind == kGui_Value_Point ? 16 : 4));
        EXPECT_FLOAT_EQ(scope->value.x, c.x);
        EXPECT_FLOAT_EQ(scope->value.y, c.y);
    }
    float f = 0.1f;
    // A push for another id is refused.
    EXPECT_FALSE(scope->update(31, kGui_Value_Float, &f, 4));
    EXPECT_TRUE(wt::reports().size() == 2u) << "only the build reported";
}

// With no samples x stays 0, but y still follows the pointer: y 25 of 100 gives 0.25.
TEST(Scope, WithoutSamplesTheCursorStaysAtZero) {
    ASSERT_TRUE(wt::buildPanel(scopeXml("-3")));
    wt::clearReports();
    wt::press(150, 25);
    ASSERT_EQ(wt::reports().size(), 1u);
    EXPECT_FLOAT_EQ(wt::reports()[0].point.x, 0);
    EXPECT_FLOAT_EQ(wt::reports()[0].point.y, 0.25f);
}

}  // namespace
