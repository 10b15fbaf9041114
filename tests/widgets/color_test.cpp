/*
 * Checks the colour widget through a panel built from XML. Presses and drags pick a bar and set
 * its channel from the pointer's x. Each change is reported as a 16-byte colour, pushes update the
 * widget without reporting, and the file's VALUE is read as hex. Each test rebuilds the panel, so
 * the reports start with the build's own report unless they are cleared.
 */
#include <gtest/gtest.h>

#include "GuiColor.h"
#include "GuiKnob.h"
#include "widget_support.h"

namespace {

// Builds one 100 x 50 COLOR element; an empty value leaves out the VALUE tag, so the widget keeps
// its default.
std::string colorXml(int mode, const std::string& value = "", int id = 9) {
    return "<OBJECT><TYPE>COLOR</TYPE><ID>" + std::to_string(id) +
           "</ID><WIDTH>100</WIDTH><HEIGHT>50</HEIGHT><MODE>" + std::to_string(mode) + "</MODE>" +
           (value.empty() ? "" : "<VALUE>" + value + "</VALUE>") + "</OBJECT>";
}

// Maps bar index 0..3 to red, green, blue and alpha, the order the bars are laid out in.
float channel(const ofRGBA& c, int bar) {
    const float v[4] = {c.r, c.g, c.b, c.a};
    return v[bar];
}

TEST(Color, PressPicksTheBarDragSetsItsChannel) {
    // With a 50 high control, mode 0 splits the height into three bars and modes 1 and 2 into
    // four. So in mode 1, y 12 still lies in the first 12.5 pixel row and y 13 in the second.
    struct { int mode, y, bar; } cases[] = {
        {0, 0, 0}, {0, 25, 1}, {0, 50, 2},   // the bottom edge is the last bar
        {1, 12, 0}, {1, 13, 1}, {1, 50, 3},
        {2, 50, 3},                          // four rows laid out, alpha selectable
    };
    for (auto c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " y " + std::to_string(c.y));
        ASSERT_TRUE(wt::buildPanel(colorXml(c.mode, "FFFFFFFF")));
        wt::clearReports();
        // A press at x 25 of 100 sets the chosen channel to 0.25 and leaves the white value's
        // other channels at 1.
        wt::press(25, c.y);
        ASSERT_EQ(wt::reports().size(), 1u);
        const Report& r = wt::reports()[0];
        EXPECT_EQ(r.kind, kGui_Value_Color);
        // Four floats make 16 bytes.
        EXPECT_EQ(r.length, 16);
        for (int bar = 0; bar < 4; ++bar)
            EXPECT_FLOAT_EQ(channel(r.color, bar), bar == c.bar ? 0.25f : 1.0f) << "bar " << bar;
        // y 0 would lie in the first bar, yet the bar chosen by the press keeps taking the new
        // value.
        wt::drag(75, 0);   // the bar stays the one the press chose
        EXPECT_FLOAT_EQ(channel(wt::reports().back().color, c.bar), 0.75f);
        wt::release(75, 0);
    }
}

TEST(Color, EveryDragEventReportsEvenWithoutChange) {
    ASSERT_TRUE(wt::buildPanel(colorXml(0)));
    wt::clearReports();
    // Mode 0 at y 25 selects green, and an x at or past the right edge gives 1.0, so every report
    // carries the same value.
    wt::press(100, 25);
    wt::drag(150, 25);
    wt::drag(160, 40);
    wt::release(160, 40);
    wt::drag(170, 40);
    // The press and both drags report; the release and the drag after it do not.
    ASSERT_EQ(wt::reports().size(), 3u);
    for (const Report& r : wt::reports()) EXPECT_FLOAT_EQ(r.color.g, 1.0f);
}

TEST(Color, TextShowsTheBytesInFull) {
    ASSERT_TRUE(wt::buildPanel(colorXml(0) + colorXml(1, "", 10)));
    GuiColor* rgb = wt::widget<GuiColor>(0);
    GuiColor* rgba = wt::widget<GuiColor>(1);
    ofRGBA orange(1, 0.5f, 0, 1);
    wt::push(9, kGui_Value_Color, &orange, 16);
    wt::push(10, kGui_Value_Color, &orange, 16);
    // 0.5 is written as 80; mode 0 drops alpha while mode 1 keeps it.
    EXPECT_EQ(rgb->colorText(), "FF8000");
    EXPECT_EQ(rgba->colorText(), "FF8000FF");
    ofRGBA wild(3, -1, 0.5f, 1);   // only a push can bring channels outside 0..1
    wt::push(10, kGui_Value_Color, &wild, 16);
    EXPECT_EQ(rgba->colorText(), "2FDFFFFFF0280FF");
    // Pushes never report, so the two reports come from building the two widgets.
    EXPECT_TRUE(wt::reports().size() == 2u) << "only the build reported";
}

TEST(Color, TakesOnlyColourPushesOfLength16) {
    // A knob with the same id behind it gets what the colour refuses.
    ASSERT_TRUE(wt::buildPanel(colorXml(1, "00000000") +
                               "<OBJECT><TYPE>KNOB</TYPE><ID>9</ID><WIDTH>20</WIDTH><HEIGHT>20</HEIGHT>"
                               "<MIN>0</MIN><MAX>1</MAX></OBJECT>"));
    GuiColor* color = wt::widget<GuiColor>(0);
    GuiKnob* knob = wt::widget<GuiKnob>(1);
    ASSERT_TRUE(color && knob);
    float f = 0.7f;
    // The length says 16 but the kind is float, so the colour refuses it and the knob takes it.
    wt::push(9, kGui_Value_Float, &f, 16);   // a float, whatever its length says
    EXPECT_FLOAT_EQ(color->value.r, 0);
    EXPECT_FLOAT_EQ(knob->value, 0.7f);
    ofRGBA c(0.1f, 0.2f, 0.3f, 0.4f);
    // A colour push is refused when its length is not 16 or its id belongs to another widget.
    EXPECT_FALSE(color->update(9, kGui_Value_Color, &c, 4));
    EXPECT_FALSE(color->update(8, kGui_Value_Color, &c, 16));
    EXPECT_TRUE(color->update(9, kGui_Value_Color, &c, 16));
    EXPECT_FLOAT_EQ(color->value.g, 0.2f);
    EXPECT_FLOAT_EQ(color->value.a, 0.4f);
}

TEST(Color, FileValueIsHexRRGGBBAA) {
    // A short text is read as a number whose lowest byte is alpha, so "80" sets only alpha and
    // leaves the others at 0.
    struct { const char* text; ofRGBA expected; } cases[] = {
        {"", ofRGBA(1, 1, 1, 1)},                      // missing: white
        {"FF0000FF", ofRGBA(1, 0, 0, 1)},
        {"FF000080", ofRGBA(1, 0, 0, 128 / 255.0f)},
        {"80", ofRGBA(0, 0, 0, 128 / 255.0f)},
        {"zz", ofRGBA(1, 1, 1, 1)},                    // no hex digits: the default
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.text);
        // Building reports the parsed value once, and that report is what the cases compare.
        ASSERT_TRUE(wt::buildPanel(colorXml(1, c.text)));
        ASSERT_EQ(wt::reports().size(), 1u);
        const ofRGBA got = wt::reports()[0].color;
        EXPECT_FLOAT_EQ(got.r, c.expected.r);
        EXPECT_FLOAT_EQ(got.g, c.expected.g);
        EXPECT_FLOAT_EQ(got.b, c.expected.b);
        EXPECT_FLOAT_EQ(got.a, c.expected.a);
    }
}

TEST(Color, ZeroHeightControlSelectsTheFirstBar) {
    ASSERT_TRUE(wt::buildPanel(
        "<OBJECT><TYPE>COLOR</TYPE><ID>9</ID><WIDTH>100</WIDTH><HEIGHT>0</HEIGHT><MODE>1</MODE></OBJECT>"));
    wt::clearReports();
    // With zero height there are no rows to divide, yet the press still selects bar 0 and sets red
    // to 50 / 100.
    wt::press(50, 0);
    ASSERT_EQ(wt::reports().size(), 1u);
    EXPECT_FLOAT_EQ(wt::reports()[0].color.r, 0.5f);
    EXPECT_EQ(wt::widget<GuiColor>()->selectedBar, 0);
}

}  // namespace
