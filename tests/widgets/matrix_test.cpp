/*
 * Tests for the matrix widget, built as a 100 by 100 grid with id 40. A press maps the pointer's
 * fraction of the box to a cell index, which becomes the value. The mode decides whether a press
 * flips bit 0 of that cell or holds it on until release. Pushes pick a cell by int index or by
 * float fraction and report from inside the push, so a listener may push again. Further tests
 * cover empty and oversized grids, and the order in which a build hands the cell array to the
 * listener and then applies PAD entries.
 */
#include <gtest/gtest.h>

#include "GuiMatrix.h"
#include "widget_support.h"

namespace {

std::string matrixXml(int xGrid, int yGrid, int mode, const std::string& extra = "") {
    return "<OBJECT><TYPE>MATRIX</TYPE><ID>40</ID><WIDTH>100</WIDTH><HEIGHT>100</HEIGHT><XGRID>" +
           std::to_string(xGrid) + "</XGRID><YGRID>" + std::to_string(yGrid) + "</YGRID><MODE>" +
           std::to_string(mode) + "</MODE><SPACING>4</SPACING>" + extra + "</OBJECT>";
}

// Checks an eight-byte index-and-cell report: pair[0] is the cell index and pair[1] is what that
// cell holds.
void expectCell(const Report& r, int index, int cell) {
    EXPECT_EQ(r.kind, kGui_Value_IndexCell);
    EXPECT_EQ(r.length, 8);
    EXPECT_EQ(r.pair[0], index);
    EXPECT_EQ(r.pair[1], cell);
}

TEST(Matrix, PressSelectsTheCellUnderThePointer) {
    // The index is row * xGrid + column, each part the floor of fraction * 4, clamped to 3. For
    // (24, 26), column 0 comes from 0.96 and row 1 from 1.04, so the index is 4. An edge at 100
    // gives 4, which is clamped to the last column or row.
    struct { int x, y, index; } cases[] = {
        {30, 60, 9},     // fraction (0.3, 0.6): column 1, row 2
        {100, 10, 3},    // right edge: last column
        {10, 100, 12},   // bottom edge: last row
        {100, 100, 15}, {0, 0, 0}, {24, 26, 4},
    };
    for (auto c : cases) {
        ASSERT_TRUE(wt::buildPanel(matrixXml(4, 4, 0)));
        wt::clearReports();
        wt::press(c.x, c.y);
        wt::release(c.x, c.y);
        ASSERT_EQ(wt::reports().size(), 1u) << c.x << "," << c.y;
        expectCell(wt::reports()[0], c.index, 1);
        EXPECT_EQ(wt::widget<GuiMatrix>()->value, c.index);
    }
}

TEST(Matrix, ToggleAndMomentaryModes) {
    // Toggle: every press flips bit 0 and reports; releases and drags report nothing.
    ASSERT_TRUE(wt::buildPanel(matrixXml(4, 4, 0, "<PAD><INDEX>5</INDEX><VALUE>2</VALUE></PAD>")));
    wt::clearReports();
    wt::press(30, 60);
    wt::drag(90, 90);
    wt::release(30, 60);
    wt::press(30, 60);
    wt::release(30, 60);
    wt::press(30, 30);   // pad 5 is active: bit 1 stays
    ASSERT_EQ(wt::reports().size(), 3u);
    expectCell(wt::reports()[0], 9, 1);
    expectCell(wt::reports()[1], 9, 0);
    // Pad 5 starts at 2, so flipping its bit 0 gives 3. Pad 9 went from 0 to 1 and back to 0 over
    // the first two presses; the release and the drag between them added nothing.
    expectCell(wt::reports()[2], 5, 3);
    wt::release(30, 30);

    // Momentary: on while held, the release reports the index.
    ASSERT_TRUE(wt::buildPanel(matrixXml(4, 4, 3)));
    GuiMatrix* m = wt::widget<GuiMatrix>();
    wt::clearReports();
    wt::press(30, 60);
    EXPECT_EQ(m->cells[9], 1);
    // Even with the pointer far outside, the release reports the held index as an int and clears
    // that cell.
    wt::release(500, 500);
    ASSERT_EQ(wt::reports().size(), 2u);
    expectCell(wt::reports()[0], 9, 1);
    EXPECT_EQ(wt::reports()[1].kind, kGui_Value_Int);
    EXPECT_EQ(wt::reports()[1].length, 4);
    EXPECT_EQ(wt::reports()[1].i, 9);
    EXPECT_EQ(m->cells[9], 0);
}

// The matrix keeps the pad that the press turned on apart from its value. After a push moves the
// value to 2, the release still clears pad 9 and reports 9, and cell 2 keeps its 2.
TEST(Matrix, MomentaryReleaseClearsThePressedPadAfterAPushMovedTheCurrentCell) {
    ASSERT_TRUE(wt::buildPanel(matrixXml(4, 4, 3, "<PAD><INDEX>2</INDEX><VALUE>2</VALUE></PAD>")));
    GuiMatrix* m = wt::widget<GuiMatrix>();
    wt::press(30, 60);
    int two = 2;
    wt::push(40, kGui_Value_Int, &two, 4);
    EXPECT_EQ(m->value, 2);
    wt::clearReports();
    wt::release(30, 60);
    EXPECT_EQ(m->cells[9], 0) << "the pressed pad goes off";
    EXPECT_EQ(m->cells[2], 2) << "the pushed cell is left alone";
    ASSERT_EQ(wt::reports().size(), 1u);
    EXPECT_EQ(wt::reports()[0].i, 9);
}

TEST(Matrix, PushesPickACellAndReportFromInsideThePush) {
    ASSERT_TRUE(wt::buildPanel(matrixXml(4, 4, 0, "<PAD><INDEX>15</INDEX><VALUE>3</VALUE></PAD>")));
    GuiMatrix* m = wt::widget<GuiMatrix>();
    // Int pushes are clamped to 0..15, and a float picks floor(fraction * 15), clamped: 0.5 gives
    // 7, 0.05 gives 0 and 7.0 gives 15. A push that leaves the value unchanged reports nothing,
    // such as 15 twice or 0.0 after 0.05. A bool push changes nothing.
    struct { int kind; float f; int i; int index; bool reports; } cases[] = {
        {kGui_Value_Int, 0, 20, 15, true},   {kGui_Value_Int, 0, 15, 15, false},
        {kGui_Value_Float, 0.5f, 0, 7, true}, {kGui_Value_Float, 0.05f, 0, 0, true},
        {kGui_Value_Float, 0.0f, 0, 0, false}, {kGui_Value_Float, 1.0f, 0, 15, true},
        {kGui_Value_Int, 0, -4, 0, true},    {kGui_Value_Bool, 0, 0, 0, false},
        {kGui_Value_Float, 7.0f, 0, 15, true},
    };
    for (auto& c : cases) {
        wt::clearReports();
        void* data = c.kind == kGui_Value_Float ? static_cast<void*>(&c.f) : static_cast<void*>(&c.i);
        wt::push(40, c.kind, data, 4);
        EXPECT_EQ(m->value, c.index);
        ASSERT_EQ(wt::reports().size(), c.reports ? 1u : 0u) << "to " << c.index;
        if (c.reports) {
            // The report carries whatever the chosen cell holds, such as pad 15's 3. pushDepth 1
            // shows it was sent while the push was still running.
            expectCell(wt::reports()[0], c.index, m->cells[c.index]);
            EXPECT_EQ(wt::reports()[0].pushDepth, 1) << "reported before the push returned";
        }
    }
    int i = 3;
    // A push for another id is refused, while id 40 takes a push of another kind, here a point.
    EXPECT_FALSE(m->update(41, kGui_Value_Int, &i, 4));
    EXPECT_TRUE(m->update(40, kGui_Value_Point, &i, 16));
}

TEST(Matrix, ListenerMayPushAgainFromInsideAReport) {
    ASSERT_TRUE(wt::buildPanel(matrixXml(4, 4, 0)));
    wt::clearReports();
    int nested = 0;
    // The hook pushes 11 once, when the report for cell 6 arrives. The counter keeps it from
    // pushing again on the nested report for 11, which arrives at depth 2.
    wt::listener().hook = [&](const Report& r) {
        if (r.kind == kGui_Value_IndexCell && r.pair[0] == 6 && nested++ == 0) {
            int next = 11;
            wt::push(40, kGui_Value_Int, &next, 4);
        }
    };
    int six = 6;
    wt::push(40, kGui_Value_Int, &six, 4);
    wt::listener().hook = nullptr;
    EXPECT_EQ(wt::widget<GuiMatrix>()->value, 11);
    ASSERT_EQ(wt::reports().size(), 2u);
    EXPECT_EQ(wt::reports()[1].pair[0], 11);
    EXPECT_EQ(wt::reports()[1].pushDepth, 2);
}

TEST(Matrix, GridsWithoutCellsChangeNothing) {
    // Zero or negative dimensions leave no cells. The build still reports an empty cells buffer,
    // and afterwards neither presses nor pushes of either kind report anything.
    struct { int x, y; } grids[] = {{0, 4}, {4, 0}, {-3, 2}, {2, -3}, {0, 0}};
    for (auto g : grids) {
        SCOPED_TRACE(std::to_string(g.x) + "x" + std::to_string(g.y));
        ASSERT_TRUE(wt::buildPanel(matrixXml(g.x, g.y, 3)));
        GuiMatrix* m = wt::widget<GuiMatrix>();
        EXPECT_EQ(m->cellCount, 0);
        ASSERT_GE(wt::reports().size(), 1u);
        EXPECT_EQ(wt::reports()[0].kind, kGui_Buffer_Cells);
        EXPECT_EQ(wt::reports()[0].length, 0);
        wt::clearReports();
        wt::press(50, 50);
        wt::release(50, 50);
        int i = 3;
        float f = 0.5f;
        wt::push(40, kGui_Value_Int, &i, 4);
        wt::push(40, kGui_Value_Float, &f, 4);
        EXPECT_TRUE(wt::reports().empty());
    }
}

TEST(Matrix, HugeGridsAreCutDown) {
    // Stdout is captured because the build prints a notice naming the matrix when it cuts a grid
    // down. The grid dimensions are cut too, so their product still equals cellCount.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(wt::buildPanel(matrixXml(100000, 100000, 0)));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Matrix 40"), std::string::npos);
    GuiMatrix* m = wt::widget<GuiMatrix>();
    EXPECT_LE(m->cellCount, GuiMatrix::kMaxCells);
    EXPECT_EQ(m->cellCount, m->xGrid * m->yGrid);
    wt::clearReports();
    // The bottom-right corner maps to cellCount - 1, which lies inside the cut-down array.
    wt::press(100, 100);   // the last cell, inside the array
    ASSERT_EQ(wt::reports().size(), 1u);
    EXPECT_EQ(wt::reports()[0].pair[0], m->cellCount - 1);
}

TEST(Matrix, BuildHandsOverZeroedCellsThenAppliesPads) {
    wt::gui();
    int* seen = nullptr;
    int zeroAtHandover = -1;
    // The hook records each buffer it is handed, checks that the buffer is all zero at that
    // moment, and writes 1 into its last cell, as a listener filling its array would.
    wt::listener().hook = [&](const Report& r) {
        if (r.kind != kGui_Buffer_Cells) return;
        seen = static_cast<int*>(r.data);
        zeroAtHandover = 1;
        for (int i = 0; i < r.length; ++i)
            if (seen[i] != 0) zeroAtHandover = 0;
        if (r.length > 0) seen[r.length - 1] = 1;   // the listener writes into its array
    };
    // The first matrix, 4 by 2, has eight cells: pad 3 gets 2, while pads 8 and -1 lie outside
    // 0..7 and are skipped. The second matrix, 2 by 2, has no PAD list.
    wt::writeFile("pads.xml",
                  "<UI><ISACTIVE>1</ISACTIVE><OBJECT><TYPE>PANEL</TYPE>" +
                      matrixXml(4, 2, 0,
                                "<VALUE>1</VALUE><PAD><INDEX>3</INDEX><VALUE>2</VALUE></PAD>"
                                "<PAD><INDEX>8</INDEX><VALUE>1</VALUE></PAD>"
                                "<PAD><INDEX>-1</INDEX><VALUE>1</VALUE></PAD>") +
                      matrixXml(2, 2, 0) + "</OBJECT></UI>");
    ASSERT_TRUE(Gui::Instance(nullptr)->buildFromXml("pads.xml"));
    wt::listener().hook = nullptr;
    GuiMatrix* withPads = wt::widget<GuiMatrix>(0);
    GuiMatrix* plain = wt::widget<GuiMatrix>(1);
    ASSERT_TRUE(withPads && plain);
    EXPECT_EQ(zeroAtHandover, 1);
    // The first matrix reports its cells buffer and then its value, 1. The two matrices make four
    // reports in all.
    ASSERT_EQ(wt::reports().size(), 4u);
    EXPECT_EQ(wt::reports()[0].kind, kGui_Buffer_Cells);
    EXPECT_EQ(wt::reports()[0].length, 8);
    EXPECT_EQ(wt::reports()[0].data, withPads->cells);
    EXPECT_EQ(wt::reports()[1].kind, kGui_Value_Int);
    EXPECT_EQ(wt::reports()[1].i, 1);
    const std::vector<int> cells(withPads->cells, withPads->cells + 8);
    // The listener's 1 in cell 7 is gone because a PAD list clears the array before its entries
    // are applied.
    EXPECT_EQ(cells, (std::vector<int>{0, 0, 0, 2, 0, 0, 0, 0})) << "a PAD list clears first";
    // seen points at the last buffer handed over, which belongs to the plain matrix; its cell 3 is
    // the last of four, where the hook wrote 1.
    EXPECT_EQ(seen, plain->cells);
    EXPECT_EQ(plain->cells[3], 1) << "without a PAD list the listener's write stays";
}

}  // namespace
