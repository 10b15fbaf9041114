/*
 * Checks the file chooser widget. At build it lists a folder under the data folder, filtered by
 * suffix, then selects the first entry and reports it. While dragging, pointer x picks among the
 * entries; the release reports the name as a string, and a release outside the control restores
 * the earlier choice. String pushes select by name, a true bool push lists the folder again, and
 * no push reports. makeFolder runs before the build or rescan because the list is read only then.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "GuiFiles.h"
#include "widget_support.h"

namespace fs = std::filesystem;

namespace {

// Builds a 20 high FILES element; width, label and id vary per test, and id 50 is the one the
// pushes address.
std::string filesXml(const std::string& subPath, const std::string& suffix, int width = 80,
                     const std::string& name = "", int id = 50) {
    return "<OBJECT><TYPE>FILES</TYPE><ID>" + std::to_string(id) + "</ID><NAME>" + name +
           "</NAME><WIDTH>" + std::to_string(width) + "</WIDTH><HEIGHT>20</HEIGHT><SUBPATH>" +
           subPath + "</SUBPATH><SUFFIX>" + suffix + "</SUFFIX></OBJECT>";
}

// A fixture folder under the data folder holding these (empty) files.
void makeFolder(const std::string& sub, const std::vector<std::string>& names) {
    // The folder is removed first so files from an earlier test or run cannot show up in the
    // listing.
    const fs::path dir = fs::path(wt::dataFolder()) / sub;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const std::string& n : names) wt::writeFile(sub + "/" + n, "");
}

// Sorts a copy, so the comparisons do not depend on the order the widget lists in.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(Files, SuffixRulesDecideWhatIsListed) {
    // Decoys are a different case, another extension, no extension, a hidden file and, below, a
    // folder whose name ends in the suffix.
    makeFolder("mixed", {"a.mov", "b.MOV", "c.mp4", "d", ".hidden.mov", "clip.mov"});
    fs::create_directories(fs::path(wt::dataFolder()) / "mixed" / "folder.mov");
    // The suffix matches without regard to case and without a dot. Hidden entries stay out and a
    // folder counts as an entry. A leading dot or an empty suffix lists nothing, and "*" lists
    // every visible entry.
    struct { const char* suffix; std::vector<std::string> names; } cases[] = {
        {"mov", {"a.mov", "b.MOV", "clip.mov", "folder.mov"}},
        {"MOV", {"a.mov", "b.MOV", "clip.mov", "folder.mov"}},
        {".mov", {}},
        {"", {}},
        {"*", {"a.mov", "b.MOV", "c.mp4", "clip.mov", "d", "folder.mov"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        ASSERT_TRUE(wt::buildPanel(filesXml("mixed", c.suffix)));
        GuiFiles* f = wt::widget<GuiFiles>();
        ASSERT_TRUE(f);
        EXPECT_EQ(sorted(f->fileNames), c.names);
        EXPECT_EQ(f->count, int(c.names.size()));
    }
}

TEST(Files, PointerPicksEvenlySpacedEntries) {
    makeFolder("five", {"1.mov", "2.mov", "3.mov", "4.mov", "5.mov"});
    // Control 80 wide: x / 80 is the fraction.
    struct { int x; int index; } cases[] = {{0, 0}, {8, 0}, {10, 1}, {24, 1}, {40, 2}, {70, 4}, {80, 4}, {300, 4}};
    // The index is x / 80 * (count - 1), rounded half up: x 8 gives 0.4, so 0; x 10 gives 0.5, so
    // 1; x 70 gives 3.5, so 4. x 300 is held at the last entry.
    for (auto c : cases) {
        ASSERT_TRUE(wt::buildPanel(filesXml("five", "mov")));
        GuiFiles* f = wt::widget<GuiFiles>();
        ASSERT_EQ(f->count, 5);
        wt::clearReports();
        wt::press(0, 10);
        wt::drag(c.x, 10);
        // Dragging changes selected and value but reports nothing.
        EXPECT_TRUE(wt::reports().empty()) << "dragging reports nothing";
        EXPECT_EQ(f->selected, c.index) << "x " << c.x;
        EXPECT_EQ(f->value, f->fileNames[c.index]);
        // The release is kept inside the control, since a release outside would cancel the choice.
        wt::release(std::min(c.x, 80), 10);
        ASSERT_EQ(wt::reports().size(), 1u);
        EXPECT_EQ(wt::reports()[0].kind, kGui_Value_String);
        // A string report carries length 4.
        EXPECT_EQ(wt::reports()[0].length, 4);
        EXPECT_EQ(wt::reports()[0].text, f->fileNames[c.index]);
    }
}

TEST(Files, ReleaseOutsideCancelsTheChoice) {
    makeFolder("five", {"1.mov", "2.mov", "3.mov", "4.mov", "5.mov"});
    ASSERT_TRUE(wt::buildPanel(filesXml("five", "mov")));
    GuiFiles* f = wt::widget<GuiFiles>();
    wt::press(20, 10);
    // x 20 gives 20 / 80 * 4 = 1, the second entry.
    wt::release(20, 10);
    const std::string chosen = f->value;
    EXPECT_EQ(chosen, f->fileNames[1]);
    wt::clearReports();
    wt::press(40, 10);
    wt::drag(80, 10);
    EXPECT_EQ(f->selected, 4);
    // y 200 lies outside the 20 high control, so the drag's choice is dropped and the earlier one
    // is restored.
    wt::release(80, 200);
    EXPECT_TRUE(wt::reports().empty());
    EXPECT_EQ(f->value, chosen);
    EXPECT_EQ(f->selected, 1);
    // Press and release in place reports the name under the pointer, changed or not.
    wt::press(20, 10);
    wt::release(20, 10);
    ASSERT_EQ(wt::reports().size(), 1u);
    EXPECT_EQ(wt::reports()[0].text, chosen);
}

TEST(Files, BuildSelectsTheFirstEntryAndReportsIt) {
    makeFolder("one", {"only.mov"});
    // The second widget's folder does not exist, yet both widgets report at build.
    ASSERT_TRUE(wt::buildPanel(filesXml("one", "mov") + filesXml("missing-folder", "mov", 80, "", 51),
                               "defs/case.xml"));
    GuiFiles* one = wt::widget<GuiFiles>(0);
    GuiFiles* none = wt::widget<GuiFiles>(1);
    ASSERT_EQ(wt::reports().size(), 2u);
    EXPECT_EQ(wt::reports()[0].text, "only.mov") << "the file path matches no entry";
    EXPECT_EQ(one->selected, 0);
    // With one entry, every x maps to index 0.
    for (int x : {0, 40, 80}) {
        wt::press(x, 10);
        EXPECT_EQ(one->value, "only.mov");
        wt::release(x, 10);
    }
    // An empty list selects nothing: the box stays empty.
    EXPECT_EQ(none->count, 0);
    EXPECT_EQ(wt::reports()[1].text, "");
    // The second widget sits below the first in the panel, so its pointer y is taken from its top.
    const float y = none->top + 10;
    wt::clearReports();
    wt::press(40, int(y));
    wt::drag(80, int(y));
    // Even with an empty list, a press and release inside reports, with empty text and the
    // widget's own id.
    wt::release(40, int(y));
    ASSERT_EQ(wt::reports().size(), 1u);
    EXPECT_EQ(wt::reports()[0].id, 51) << "a click still reports";
    EXPECT_EQ(wt::reports()[0].text, "");
}

TEST(Files, PushesSelectByNameOrListAgain) {
    makeFolder("five", {"1.mov", "2.mov", "3.mov", "4.mov", "5.mov"});
    ASSERT_TRUE(wt::buildPanel(filesXml("five", "mov")));
    GuiFiles* f = wt::widget<GuiFiles>();
    wt::clearReports();
    std::string fourth = f->fileNames[3];
    wt::push(50, kGui_Value_String, &fourth, 4);
    EXPECT_EQ(f->selected, 3);
    EXPECT_EQ(f->value, fourth);
    std::string unknown = "nope.mov";
    wt::push(50, kGui_Value_String, &unknown, 4);
    // An unknown name falls back to the first entry rather than keeping the old choice.
    EXPECT_EQ(f->selected, 0);
    EXPECT_EQ(f->value, f->fileNames[0]);
    wt::push(50, kGui_Value_String, &fourth, 4);

    bool no = false, yes = true;
    // A sixth file appears. A false bool push is accepted but does not rescan; a true one rescans
    // and keeps the fourth name selected.
    wt::writeFile("five/6.mov", "");
    EXPECT_TRUE(f->update(50, kGui_Value_Bool, &no, 1));
    EXPECT_EQ(f->count, 5);
    wt::push(50, kGui_Value_Bool, &yes, 1);
    EXPECT_EQ(f->count, 6);
    EXPECT_EQ(f->selected, 3);
    EXPECT_EQ(f->value, fourth);
    float any = 1;
    // Other kinds sent to this id are accepted and ignored, while another id is refused.
    EXPECT_TRUE(f->update(50, kGui_Value_Float, &any, 4));
    EXPECT_FALSE(f->update(49, kGui_Value_Bool, &yes, 1));
    EXPECT_TRUE(wt::reports().empty());
}

TEST(Files, ShrunkenListIsNeverReadThroughTheOldIndex) {
    makeFolder("shrink", {"1.mov", "2.mov", "3.mov", "4.mov", "5.mov"});
    ASSERT_TRUE(wt::buildPanel(filesXml("shrink", "mov")));
    GuiFiles* f = wt::widget<GuiFiles>();
    wt::press(80, 10);
    wt::release(80, 10);
    const std::string last = f->value;
    EXPECT_EQ(f->selected, 4);
    // The folder shrinks to two files while selected still holds index 4.
    makeFolder("shrink", {"1.mov", "2.mov"});
    bool yes = true;
    wt::push(50, kGui_Value_Bool, &yes, 1);
    EXPECT_EQ(f->count, 2);
    EXPECT_EQ(f->selected, 4) << "the rescan leaves the choice alone";
    EXPECT_EQ(f->value, last);
    // With count 2, x 80 now picks index 1.
    wt::press(80, 10);
    EXPECT_EQ(f->selected, 1);
    wt::release(80, 200);   // cancelled: back to the old name, which is gone
    // The cancel restores a name that is no longer listed, so the choice lands on the first entry
    // instead of index 4.
    EXPECT_EQ(f->selected, 0);
    EXPECT_EQ(f->value, f->fileNames[0]);
}

TEST(Files, LongNamesWidenTheControl) {
    const std::string longName = "a_rather_long_clip_name_for_the_box.mov";
    makeFolder("long", {longName});
    ASSERT_TRUE(wt::buildPanel(filesXml("long", "mov", 10) + filesXml("long", "mov", 10, "Clips", 52)));
    GuiFiles* plain = wt::widget<GuiFiles>(0);
    GuiFiles* named = wt::widget<GuiFiles>(1);
    // The expected width is the param font's width of the name, rounded to the nearest pixel.
    const int w = int(plain->globals->paramFont.stringWidth(longName) + 0.5f);
    ASSERT_GT(w, 10) << "the test needs a loaded param font";
    // The 10 wide control grows to fit the longest name. Without a label the control starts at y 0
    // and the height stays 20.
    EXPECT_FLOAT_EQ(plain->controlWidth, float(w));
    EXPECT_FLOAT_EQ(plain->width, float(w));
    EXPECT_FLOAT_EQ(plain->controlY, 0);
    EXPECT_FLOAT_EQ(plain->height, 20);
    // With a label, the control starts one param line down.
    EXPECT_FLOAT_EQ(named->controlY, float(named->globals->PARAMHEIGHT));
    GuiPanel* panel = static_cast<GuiPanel*>(Gui::Instance(nullptr)->panels[0]);
    // The panel grows to hold the widened widget.
    EXPECT_GE(panel->width, float(w));
}

// Texts are read as written: a folder whose name has a leading or a double
// space is listed, and a label keeps its spaces.
TEST(Files, SubPathsAndNamesKeepTheirSpaces) {
    // The decoy folders carry the same name with its spaces collapsed or trimmed, so listing
    // either one would show wrong.mov.
    makeFolder(" clips  old", {"a.mov", "b.mov"});
    makeFolder("clips old", {"wrong.mov"});
    makeFolder("clips  old", {"wrong.mov"});
    ASSERT_TRUE(wt::buildPanel(filesXml(" clips  old", "mov", 80, "my  clips ")));
    GuiFiles* f = wt::widget<GuiFiles>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->subPath, " clips  old");
    EXPECT_EQ(sorted(f->fileNames), (std::vector<std::string>{"a.mov", "b.mov"}));
    EXPECT_EQ(f->name, "my  clips ");
}

}  // namespace
