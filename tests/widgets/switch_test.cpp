/*
 * Tests the switch widget: the pointer's fraction across the strip picks a whole position between
 * MIN and MAX, and a report goes out only when the position changes. File values are truncated to
 * integers, and labels come from STRING children in file order. Pushes set any int without
 * clamping or reporting. A NAME adds a text line of the globals' PARAMHEIGHT above the strip.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GuiSwitch.h"
#include "widget_support.h"

namespace {

// Switch id 4, 100 by 20 pixels; the numbers go in as text so fractions and out-of-range values
// can be tried.
std::string switchXml(const std::string& min, const std::string& max, const std::string& value,
                      const std::string& inner = "", const std::string& name = "") {
    return "<OBJECT><TYPE>SWITCH</TYPE><ID>4</ID><NAME>" + name +
           "</NAME><WIDTH>100</WIDTH><HEIGHT>20</HEIGHT><MIN>" + min + "</MIN><MAX>" + max +
           "</MAX><VALUE>" + value + "</VALUE>" + inner + "</OBJECT>";
}

// Examples with range 0..3: x 49 gives 3 × 0.49 = 1.47, position 1, and x 50 gives 1.5, position
// 2. With -2..2, x 60 gives -2 + 2.4, position 0. A range of one value always gives that value.
// VALUE 1000 at build does not affect the position picked.
TEST(Switch, PointerPicksTheNearestPositionWithinTheRange) {
    struct Case {
        const char* min;
        const char* max;
        int x;          // fraction x / 100 of the strip
        int expected;
    } cases[] = {
        {"0", "3", 0, 0},    {"0", "3", 49, 1},  {"0", "3", 50, 2},  {"0", "3", 100, 3},
        {"1", "4", 100, 4},  {"-2", "2", 0, -2}, {"-2", "2", 60, 0}, {"-5", "-1", 100, -1},
        {"-5", "-1", 0, -5}, {"7", "7", 80, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.min) + ".." + c.max + " at " + std::to_string(c.x));
        ASSERT_TRUE(wt::buildPanel(switchXml(c.min, c.max, "1000")));
        wt::clearReports();
        wt::press(c.x, 10);
        wt::release(c.x, 10);
        ASSERT_EQ(wt::reports().size(), 1u);
        EXPECT_EQ(wt::reports()[0].kind, kGui_Value_Int);
        EXPECT_EQ(wt::reports()[0].length, 4);
        EXPECT_EQ(wt::reports()[0].i, c.expected);
    }
}

// With MIN >= 0 the position is int(range * fx + MIN + 0.5) in single
// precision, halves included: the sum's own rounding decides them.
TEST(Switch, PositionIsTheRoundedSingleSumForNonNegativeRanges) {
    // The worked case: 11 * (13 / 22) is 6.5 short by a rounding error, and
    // 6.5 + 2 + 0.5 rounds to 9 where rounding the offset first gives 8.
    ASSERT_TRUE(wt::buildPanel("<OBJECT><TYPE>SWITCH</TYPE><ID>4</ID><WIDTH>22</WIDTH><HEIGHT>20</HEIGHT>"
                               "<MIN>2</MIN><MAX>13</MAX><VALUE>0</VALUE></OBJECT>"));
    wt::clearReports();
    wt::press(13, 10);
    wt::release(13, 10);
    ASSERT_EQ(wt::reports().size(), 1u);
    EXPECT_EQ(wt::reports()[0].i, 9);

    // Every pointer position of many strips, against the formula.
    int halves = 0, checked = 0;
    // 40 widths × 13 minimums × 25 ranges, each tried at every pixel from 0 to the width, comes to
    // 279500 positions.
    for (int width = 1; width <= 40; ++width) {
        for (int min = 0; min <= 12; ++min) {
            for (int max = min; max <= min + 24; ++max) {
                // Built and driven directly, without a panel, so the press coordinates are local
                // to the strip.
                GuiSwitch sw;
                sw.init(4, "", 0, 0, width, 20, min, max, -1, nullptr);
                for (int x = 0; x <= width; ++x) {
                    const float fx = float(x) / float(width);
                    const float offset = float(max - min) * fx;
                    const int want = int(offset + float(min) + 0.5f);
                    sw.mousePressed(x, 10, 0);
                    sw.mouseReleased(x, 10, 0);
                    // Counts the positions where rounding the offset first and then adding MIN
                    // gives a different answer from the single sum.
                    if (std::floor(offset + 0.5f) + float(min) != float(want)) ++halves;
                    ++checked;
                    ASSERT_EQ(sw.value, want) << "width " << width << " range " << min << ".." << max << " x " << x;
                }
            }
        }
    }
    EXPECT_GT(halves, 0) << "the sweep holds positions where the two roundings differ";
    EXPECT_GT(checked, 100000);
}

TEST(Switch, StayingInOneCellReportsOnce) {
    ASSERT_TRUE(wt::buildPanel(switchXml("0", "3", "0")));
    wt::clearReports();
    // x 30, 35 and 40 all fall at position 1 (0.9, 1.05 and 1.2 before rounding), so only the
    // press reports; x 300 lies past the right edge and gives position 3.
    wt::press(30, 10);
    wt::drag(35, 10);
    wt::drag(40, 18);
    wt::drag(300, 10);   // beyond the right edge: the last position
    wt::release(300, 10);
    ASSERT_EQ(wt::reports().size(), 2u);
    EXPECT_EQ(wt::reports()[0].i, 1);
    EXPECT_EQ(wt::reports()[1].i, 3);
}

TEST(Switch, MaxBelowMinHasNoPositions) {
    // MAX 1 lies below MIN 3, so there are no positions: the pointer changes nothing and the file
    // value 2 stays.
    ASSERT_TRUE(wt::buildPanel(switchXml("3", "1", "2")));
    GuiSwitch* sw = wt::widget<GuiSwitch>();
    ASSERT_TRUE(sw);
    EXPECT_LE(sw->steps, 0);
    wt::clearReports();
    wt::press(0, 10);
    wt::drag(100, 10);
    wt::release(100, 10);
    EXPECT_TRUE(wt::reports().empty());
    EXPECT_EQ(sw->value, 2);
}

TEST(Switch, FileValuesAreTruncatedToWholePositions) {
    // Truncation goes toward zero: 0.9 → 0, 3.7 → 3, 2.5 → 2, and -1.5 → -1, not -2; steps is MAX
    // - MIN + 1 = 4.
    ASSERT_TRUE(wt::buildPanel(switchXml("0.9", "3.7", "2.5") + switchXml("-1.5", "2", "0")));
    GuiSwitch* a = wt::widget<GuiSwitch>(0);
    GuiSwitch* b = wt::widget<GuiSwitch>(1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->min, 0);
    EXPECT_EQ(a->max, 3);
    EXPECT_EQ(a->value, 2);
    EXPECT_EQ(a->steps, 4);
    EXPECT_EQ(b->min, -1);
    // Each switch reports once at build; the first report carries the truncated value 2.
    ASSERT_EQ(wt::reports().size(), 2u);
    EXPECT_EQ(wt::reports()[0].i, 2);
}

// A STRING with TEXT gives that text; one with only a VALUE gives the value's text in file order,
// not at that position; an empty STRING gives "0". Value 1 then shows labels[1], or "1" when there
// is no list.
TEST(Switch, LabelsComeFromTheStringListInOrder) {
    struct Case {
        const char* what;
        std::string strings;
        std::vector<std::string> labels;
    } cases[] = {
        {"texts", "<STRING><TEXT>low</TEXT></STRING><STRING><TEXT>mid</TEXT></STRING>"
                  "<STRING><TEXT>high</TEXT></STRING>", {"low", "mid", "high"}},
        {"values place nothing", "<STRING><VALUE>5</VALUE></STRING><STRING><VALUE>4</VALUE></STRING>",
         {"5", "4"}},
        {"value as default text", "<STRING><VALUE>7</VALUE></STRING><STRING></STRING>", {"7", "0"}},
        {"no list", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(wt::buildPanel(switchXml("0", "2", "1", c.strings, "Mode")));
        GuiSwitch* sw = wt::widget<GuiSwitch>();
        ASSERT_TRUE(sw);
        EXPECT_EQ(sw->labels, c.labels);
        EXPECT_EQ(sw->positionText(), c.labels.size() > 1 ? c.labels[1] : std::string("1"));
    }
}

TEST(Switch, PositionsWithoutALabelShowTheirNumber) {
    ASSERT_TRUE(wt::buildPanel(switchXml("0", "3", "0", "<STRING><TEXT>a</TEXT></STRING><STRING><TEXT>b</TEXT></STRING>")));
    GuiSwitch* sw = wt::widget<GuiSwitch>();
    ASSERT_TRUE(sw);
    wt::clearReports();
    // The two labels cover positions 0 and 1; every other value, in range or not, shows its
    // number.
    struct { int value; const char* text; } cases[] = {{0, "a"}, {1, "b"}, {2, "2"}, {3, "3"},
                                                       {-1, "-1"}, {99, "99"}};
    for (auto c : cases) {
        int v = c.value;
        wt::push(4, kGui_Value_Int, &v, 4);
        EXPECT_EQ(sw->value, c.value) << "pushes are not clamped";
        EXPECT_EQ(sw->positionText(), c.text);
    }
    EXPECT_TRUE(wt::reports().empty()) << "pushes are not reported";
}

// The switch accepts every kind under its own id, but only an int changes it; another id is
// refused.
TEST(Switch, TakesEveryKindForItsIdAndChangesOnlyOnInts) {
    ASSERT_TRUE(wt::buildPanel(switchXml("0", "3", "1")));
    GuiSwitch* sw = wt::widget<GuiSwitch>();
    float f = 3.0f;
    EXPECT_TRUE(sw->update(4, kGui_Value_Float, &f, 4));
    EXPECT_EQ(sw->value, 1);
    int i = 2;
    EXPECT_FALSE(sw->update(5, kGui_Value_Int, &i, 4));
    EXPECT_EQ(sw->value, 1);
}

// Without a name the strip starts at the widget's top, and the height is just the given 20.
TEST(Switch, UnnamedHasNoTextLine) {
    ASSERT_TRUE(wt::buildPanel(switchXml("0", "3", "1") + switchXml("0", "3", "1", "", "Named")));
    GuiSwitch* a = wt::widget<GuiSwitch>(0);
    GuiSwitch* b = wt::widget<GuiSwitch>(1);
    EXPECT_FLOAT_EQ(a->controlY, 0);
    EXPECT_FLOAT_EQ(a->height, 20);
    EXPECT_FLOAT_EQ(b->controlY, float(b->globals->PARAMHEIGHT));
    EXPECT_FLOAT_EQ(b->height, 20.0f + b->globals->PARAMHEIGHT);
}

}  // namespace
