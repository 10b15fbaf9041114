// Definition-file build, refusals, root routing and rebuild lifetimes.
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "command.h"
#include "gui_test_support.h"

extern char** environ;

namespace {

// Null when the widget at that place is not a slider; the tests check for that before use.
GuiSlider* sliderAt(size_t panel, size_t widget) {
    return dynamic_cast<GuiSlider*>(widgetAt(panel, widget));
}

// Builds reading.xml and checks the toolkit's switches, the report sent for each widget, and the
// laid-out geometry.
TEST(GuiBuildTest, ReadsFileInOrderWithReadingRules) {
    Gui* gui = guitest::gui();
    // A build with no panels comes first, so the reports cleared next come only from reading.xml.
    ASSERT_TRUE(buildText("<UI><STYLE/></UI>"));
    RecordingListener& l = guitest::listener();
    l.reports.clear();
    ASSERT_TRUE(gui->buildFromXml(fixture("reading.xml")));
    EXPECT_TRUE(gui->isActive);
    EXPECT_FALSE(gui->doUpdate);
    EXPECT_TRUE(gui->isReady);
    // The globals remember the file the panels came from; later refusals must leave this path
    // alone.
    EXPECT_EQ(gui->globals->xmlFile, fixture("reading.xml"));

    // One report per widget, in document order, with the built values.
    struct Want { int id; float value; } want[] = {{16, 0.5f}, {17, 0.25f}, {8, -0.75f}, {20, 255.9f}};
    // Each report carries a float, and length 4 is the size of that float.
    ASSERT_EQ(l.reports.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(l.reports[i].id, want[i].id) << i;
        EXPECT_EQ(l.reports[i].kind, kGui_Value_Float) << i;
        EXPECT_EQ(l.reports[i].length, 4) << i;
        EXPECT_FLOAT_EQ(l.reports[i].f, want[i].value) << i;
    }

    ASSERT_EQ(gui->panels.size(), 2u);
    GuiPanel* mixer = panelAt(0);
    EXPECT_EQ(mixer->type, kGui_Type_Panel);
    EXPECT_EQ(mixer->id, 3);
    EXPECT_EQ(mixer->name, "Mixer");
    EXPECT_EQ(mixer->left, 10.0f);
    EXPECT_EQ(mixer->top, 20.0f);
    EXPECT_EQ(mixer->border, 5);
    EXPECT_EQ(mixer->spacing, 4);
    ASSERT_EQ(mixer->widgets.size(), 3u);   // RADAR, slider, no type, PANEL skipped

    // Slider tops stack down the panel: 21 + 22 + spacing 4 = 47, then 47 + 10 + 4 = 61; each left
    // is the border, 5.
    struct Layout { int id; float top, width, height; int display, steps; } layout[] = {
        {16, 21, 100, 22, 2, 0}, {17, 47, 100, 10, 0, 5}, {8, 61, 12, 10, 0, 0}};
    for (size_t i = 0; i < 3; ++i) {
        GuiSlider* s = sliderAt(0, i);
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(s->type, kGui_Type_Slider);
        EXPECT_EQ(s->id, layout[i].id) << i;
        EXPECT_EQ(s->left, 5.0f) << i;
        EXPECT_EQ(s->top, layout[i].top) << i;
        EXPECT_EQ(s->width, layout[i].width) << i;
        EXPECT_EQ(s->height, layout[i].height) << i;
        EXPECT_EQ(s->display, layout[i].display) << i;
        EXPECT_EQ(s->steps, layout[i].steps) << i;
    }
    // Panel height is the last widget's bottom plus the border: 61 + 10 + 5 = 76.
    EXPECT_EQ(mixer->height, 61.0f + 10 + 5);
    EXPECT_FLOAT_EQ(sliderAt(0, 2)->min, -1);

    GuiPanel* second = panelAt(1);
    EXPECT_EQ(second->left, 12.0f);
    EXPECT_EQ(second->top, 32.0f);
    GuiSlider* hex = sliderAt(1, 0);
    ASSERT_NE(hex, nullptr);
    // 255.9 in this slider's display prints as FF, so the fraction is dropped.
    EXPECT_EQ(GuiObject::floatToString(hex->value, hex->display), "FF");
}

TEST(GuiBuildTest, RefusedFilesLeaveEverythingAndSayWhy) {
    Gui* gui = guitest::gui();
    std::vector<std::string> refused;
    for (const char* name : {"missing.xml", "not_xml.xml", "two_ui.xml", "no_ui.xml", "lower_ui.xml"})
        refused.push_back(fixture(name));
    // A directory where the file should be (it used to end the program), and
    // a file nested so deep that parsing it would overflow the stack.
    std::filesystem::create_directories(guitest::dataFolder() + "/adirectory.xml");
    refused.push_back(guitest::dataFolder() + "/adirectory.xml");
    std::string deep = "<UI>";
    for (int i = 0; i < 100000; ++i) deep += "<OBJECT>";
    refused.push_back(guitest::dataFolder() + "/" + guitest::writeFile("deep.xml", deep));
    // Each bad file is tried right after a good build, to see that a refusal changes nothing that
    // build made.
    for (const std::string& name : refused) {
        ASSERT_TRUE(gui->buildFromXml(fixture("reading.xml")));
        // A copy of the panel pointers: equality afterwards means no panel was freed or replaced.
        const std::vector<GuiObject*> before = gui->panels;
        const std::string& path = name;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(gui->buildFromXml(path)) << name;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(path), std::string::npos) << out;
        // The refusal line names the path, and there is exactly one line.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_EQ(gui->panels, before) << name;
        EXPECT_TRUE(gui->isActive) << name;
        EXPECT_TRUE(gui->isReady) << name;
        EXPECT_EQ(gui->globals->xmlFile, fixture("reading.xml")) << name;
        // The kept panels still take pushes.
        float v = 0.125f;
        // Id 16 is the first slider of reading.xml's first panel.
        gui->update(16, kGui_Value_Float, &v, 4);
        EXPECT_FLOAT_EQ(sliderAt(0, 0)->value, 0.125f) << name;
    }
}

TEST(GuiBuildTest, SwitchesGateDrawingPointerAndPushes) {
    Gui* gui = guitest::gui();
    const std::string panel =
        "<OBJECT><TYPE>PANEL</TYPE><OBJECT><ID>5</ID><TYPE>SLIDER</TYPE><WIDTH>100</WIDTH>"
        "<HEIGHT>10</HEIGHT><MAX>1</MAX></OBJECT></OBJECT>";
    // With no flags, the build is inactive and ignores pushes. DOUPDATE 1 takes pushes while
    // inactive. Any nonzero ISACTIVE, such as 7, turns both on.
    struct Case { const char* flags; bool active, pushes; } cases[] = {
        {"", false, false},
        {"<DOUPDATE>1</DOUPDATE>", false, true},
        {"<ISACTIVE>0</ISACTIVE><DOUPDATE>0</DOUPDATE>", false, false},
        {"<ISACTIVE>7</ISACTIVE>", true, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(buildText(std::string("<UI>") + c.flags + panel + "</UI>"));
        ASSERT_EQ(gui->panels.size(), 1u) << c.flags;
        EXPECT_EQ(gui->isActive, c.active) << c.flags;
        guitest::listener().reports.clear();
        // A press at x 50 and a drag to 70 on the 100-wide slider: an active toolkit reports each,
        // leaving 0.7 before the push.
        gui->mousePressed(50, 5, 0);
        gui->mouseDragged(70, 5, 0);
        EXPECT_EQ(guitest::listener().reports.size(), c.active ? 2u : 0u) << c.flags;
        gui->mouseReleased(70, 5, 0);
        float v = 0.25f;
        gui->update(5, kGui_Value_Float, &v, 4);
        // The push sets 0.25 when pushes are taken; an inactive slider that ignores them keeps its
        // built 0.
        EXPECT_FLOAT_EQ(sliderAt(0, 0)->value, c.pushes ? 0.25f : (c.active ? 0.7f : 0.0f))
            << c.flags;
        if (!c.active) gui->draw();   // draws nothing, needs no window
    }
}

TEST(GuiBuildTest, OverlappingPanelsAndReleaseToAll) {
    Gui* gui = guitest::gui();
    ASSERT_TRUE(gui->buildFromXml(fixture("overlap.xml")));
    guitest::listener().reports.clear();
    // Both panels hold the point; the first in the file takes it.
    gui->mousePressed(60, 10, 0);
    // One report only: the second panel under the point gets nothing.
    ASSERT_EQ(guitest::listener().reports.size(), 1u);
    EXPECT_EQ(guitest::listener().reports[0].id, 30);
    EXPECT_FLOAT_EQ(guitest::listener().reports[0].f, 0.6f);
    EXPECT_FALSE(panelAt(1)->pressed);
    EXPECT_FALSE(sliderAt(1, 0)->pressed);

    // A press where only the second panel has a widget reaches it.
    gui->mouseReleased(0, 0, 0);
    gui->mousePressed(130, 30, 0);
    EXPECT_TRUE(sliderAt(1, 1)->pressed);

    // Every panel gets the release, whoever took the press.
    panelAt(0)->pressed = true;
    sliderAt(0, 0)->pressed = true;
    // A release far from every panel still clears both.
    gui->mouseReleased(4000, 4000, 0);
    for (size_t p = 0; p < 2; ++p) EXPECT_FALSE(panelAt(p)->pressed) << p;
    EXPECT_FALSE(sliderAt(0, 0)->pressed);
    EXPECT_FALSE(sliderAt(1, 1)->pressed);

    // A push stops at the first widget with the id.
    float v = 0.9f;
    gui->update(30, kGui_Value_Float, &v, 4);
    EXPECT_FLOAT_EQ(sliderAt(0, 0)->value, 0.9f);
    EXPECT_NE(sliderAt(1, 1)->value, 0.9f);
}

TEST(GuiBuildTest, RootIsOneAndKeepsItsListener) {
    Gui* gui = guitest::gui();
    RecordingListener other;
    // Instance with another listener hands back the same root and keeps the first listener.
    EXPECT_EQ(Gui::Instance(&other), gui);
    EXPECT_EQ(gui->globals->listener, &guitest::listener());
    ASSERT_TRUE(gui->buildFromXml(fixture("overlap.xml")));
    EXPECT_TRUE(other.reports.empty());
    // The build's reports went only to the first listener.
    EXPECT_EQ(guitest::listener().reports.size(), 3u);
}

TEST(GuiBuildTest, ListenerCallsDuringBuild) {
    Gui* gui = guitest::gui();
    RecordingListener& l = guitest::listener();
    std::vector<bool> nested;
    // The hook runs inside each of the four reports of the outer build.
    l.hook = [&](const Report& r) {
        // A nested build is refused; a push reaches the widgets made so far.
        nested.push_back(gui->buildFromXml(fixture("overlap.xml")));
        if (r.id == 17) {
            float v = 0.875f;
            gui->update(16, kGui_Value_Float, &v, 4);
        }
    };
    ASSERT_TRUE(gui->buildFromXml(fixture("reading.xml")));
    l.hook = nullptr;
    // All four nested builds returned false, and the outer build kept its path and its two panels.
    EXPECT_EQ(nested, std::vector<bool>(4, false));
    EXPECT_EQ(l.reports.size(), 4u);
    EXPECT_EQ(gui->panels.size(), 2u);
    // The push made at the second report set slider 16, and nothing later in the build put back
    // its 0.5.
    EXPECT_FLOAT_EQ(sliderAt(0, 0)->value, 0.875f);
    EXPECT_EQ(gui->globals->xmlFile, fixture("reading.xml"));
}

// Counts its own destruction; on a press it rebuilds the toolkit from inside.
class RebuildingProbe : public GuiObject {
public:
    // 50 by 50, so a press 10 pixels into its panel lands on it.
    RebuildingProbe() { width = height = 50; }
    ~RebuildingProbe() override { ++destroyed; }
    // Rebuilds while the toolkit is still inside its own press dispatch, and notes how many probes
    // were destroyed at that moment.
    bool mousePressed(int, int, int) override {
        rebuilt = Gui::Instance(nullptr)->buildFromXml(fixture("overlap.xml"));
        destroyedDuringCall = destroyed;
        return true;
    }
    // Shared by every probe; the test resets destroyed before counting.
    static int destroyed;
    static int destroyedDuringCall;
    static bool rebuilt;
};
int RebuildingProbe::destroyed = 0;
int RebuildingProbe::destroyedDuringCall = 0;
bool RebuildingProbe::rebuilt = false;

TEST(GuiBuildTest, RebuildFreesOldPanelsAfterTheOutermostCall) {
    Gui* gui = guitest::gui();
    ASSERT_TRUE(gui->buildFromXml(fixture("overlap.xml")));
    RebuildingProbe::destroyed = 0;
    GuiPanel* extra = gui->addPanel(9, "", 500, 500, 0, 0);
    extra->appendWidget(new RebuildingProbe);
    // The extra panel at 500, 500 is the only one under this point, so the probe takes the press.
    gui->mousePressed(510, 510, 0);
    EXPECT_TRUE(RebuildingProbe::rebuilt);
    // The old panels, this probe included, outlive the rebuild until the outermost press returns,
    // and only then are freed.
    EXPECT_EQ(RebuildingProbe::destroyedDuringCall, 0);
    EXPECT_EQ(RebuildingProbe::destroyed, 1);
    EXPECT_EQ(gui->panels.size(), 2u);

    // A plain rebuild frees at once.
    extra = gui->addPanel(9, "", 500, 500, 0, 0);
    extra->appendWidget(new RebuildingProbe);
    // Outside any call, so the second probe is freed by the build itself.
    ASSERT_TRUE(gui->buildFromXml(fixture("overlap.xml")));
    EXPECT_EQ(RebuildingProbe::destroyed, 2);

    // A real slider whose drag report makes the listener rebuild: the slider
    // finishes its call on live memory (the sanitizer would see otherwise).
    guitest::listener().hook = [&](const Report& r) {
        if (r.id == 30) gui->buildFromXml(fixture("reading.xml"));
    };
    GuiSlider* old = sliderAt(0, 0);
    gui->mousePressed(10, 10, 0);
    guitest::listener().hook = nullptr;
    EXPECT_EQ(gui->panels.size(), 2u);
    // A new object in the first place, built from reading.xml.
    EXPECT_NE(sliderAt(0, 0), old);
    EXPECT_EQ(sliderAt(0, 0)->id, 16);
    gui->mouseDragged(30, 10, 0);   // the new panels hold no press
    gui->mouseReleased(30, 10, 0);
}

TEST(GuiBuildTest, EveryWidgetTypeIsDispatchedInFileOrder) {
    Gui* gui = guitest::gui();
    ASSERT_TRUE(gui->buildFromXml(fixture("all_types.xml")));
    // (id, kind) in order; matrix and scope hand over their arrays first.
    const std::pair<int, int> want[] = {
        {50, kGui_Value_Float},   {51, kGui_Value_Point},  {52, kGui_Value_Point},
        {53, kGui_Value_Bool},    {54, kGui_Value_String}, {55, kGui_Value_Color},
        {57, kGui_Buffer_Cells},  {57, kGui_Value_Int},    {58, kGui_Buffer_Samples},
        {58, kGui_Value_Point},   {59, kGui_Value_Float},  {60, kGui_Value_Int},
    };
    // Ten widgets give twelve reports, since matrix 57 and scope 58 each report twice.
    const std::vector<Report>& r = guitest::listener().reports;
    ASSERT_EQ(r.size(), sizeof want / sizeof want[0]);
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].id, want[i].first) << i;
        EXPECT_EQ(r[i].kind, want[i].second) << i;
    }
    const int types[] = {kGui_Type_Slider, kGui_Type_XYPad,  kGui_Type_Points, kGui_Type_Button,
                         kGui_Type_Files,  kGui_Type_Color,  kGui_Type_Matrix, kGui_Type_Scope,
                         kGui_Type_Knob,   kGui_Type_Switch};
    GuiPanel* p = panelAt(0);
    ASSERT_EQ(p->widgets.size(), 10u);
    // Starts at the border 2 plus the 12-high title line.
    float bottom = 2 + 12;   // border + title line
    for (size_t i = 0; i < 10; ++i) {
        GuiObject* w = p->widgets[i];
        EXPECT_EQ(w->type, types[i]) << i;
        // Ids run 50 to 55, then 57 to 60: no widget holds id 56.
        EXPECT_EQ(w->id, 50 + int(i) + (i >= 6 ? 1 : 0)) << i;
        EXPECT_EQ(w->left, 2.0f) << i;
        // Each widget starts 3 below the previous bottom.
        EXPECT_EQ(w->top, bottom + 3) << i;   // RADAR left no gap
        bottom = w->top + w->height;
        // Each widget fits inside the panel with 2 of border on either side.
        EXPECT_LE(w->width + 4, p->width) << i;
    }
    // The panel ends 2 below its last widget.
    EXPECT_EQ(p->height, bottom + 2);
}

TEST(GuiBuildTest, SavedPanelsBuildBackTheSame) {
    Gui* gui = guitest::gui();
    ASSERT_TRUE(gui->buildFromXml(fixture("reading.xml")));
    // Panel rows reuse display and steps for border and spacing, with zeros in the slider-only
    // fields.
    struct Shape { float left, top, width, height; int id, display, steps; float min, max, value; };
    auto shapes = [&] {
        std::vector<Shape> out;
        for (size_t p = 0; p < gui->panels.size(); ++p) {
            GuiPanel* panel = panelAt(p);
            out.push_back({panel->left, panel->top, panel->width, panel->height, panel->id,
                           panel->border, panel->spacing, 0, 0, 0});
            for (GuiObject* w : panel->widgets) {
                auto* s = dynamic_cast<GuiSlider*>(w);
                if (!s) {
                    ADD_FAILURE() << "not a slider";
                    continue;
                }
                out.push_back({s->left, s->top, s->width, s->height, s->id, s->display, s->steps,
                               s->min, s->max, s->value});
            }
        }
        return out;
    };
    const std::vector<Shape> before = shapes();

    // Writes through the toolkit's own xml object. ISACTIVE 1 is set because a file without it
    // builds inactive, as SwitchesGateDrawingPointerAndPushes expects.
    ofxXmlSettings& xml = gui->globals->xml;
    xml.clear();
    xml.addTag("UI");
    ASSERT_TRUE(xml.pushTag("UI", 0));
    xml.setValue("ISACTIVE", 1);
    // Each panel writes itself inside the pushed UI tag.
    for (GuiObject* p : gui->panels) p->saveToXml();
    xml.popTag();
    const std::string saved = guitest::dataFolder() + "/saved.xml";
    ASSERT_TRUE(xml.saveFile(saved));

    // Reading the saved file back must give every field again, in the same order.
    ASSERT_TRUE(gui->buildFromXml(saved));
    const std::vector<Shape> after = shapes();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].left, before[i].left) << i;
        EXPECT_EQ(after[i].top, before[i].top) << i;
        EXPECT_EQ(after[i].width, before[i].width) << i;
        EXPECT_EQ(after[i].height, before[i].height) << i;
        EXPECT_EQ(after[i].id, before[i].id) << i;
        EXPECT_EQ(after[i].display, before[i].display) << i;
        EXPECT_EQ(after[i].steps, before[i].steps) << i;
        EXPECT_FLOAT_EQ(after[i].min, before[i].min) << i;
        EXPECT_FLOAT_EQ(after[i].max, before[i].max) << i;
        EXPECT_FLOAT_EQ(after[i].value, before[i].value) << i;
    }
}

TEST(GuiBuildTest, FloatTextsStayFinite) {
    Gui* gui = guitest::gui();
    // Expected parses: a leading number with trailing text is kept, hex is read, empty and nan
    // give 0, and inf or a value beyond float range becomes plus or minus FLT_MAX.
    struct Case { const char* text; float value; } cases[] = {
        {"1e3", 1000},   {"12abc", 12},        {"0x10", 16},         {"", 0},
        {"nan", 0},      {"inf", FLT_MAX},     {"-1e40", -FLT_MAX},  {" 2.5", 2.5f},
    };
    std::string xml = "<UI><ISACTIVE>1</ISACTIVE><OBJECT><TYPE>PANEL</TYPE>";
    for (const Case& c : cases)
        xml += std::string("<OBJECT><TYPE>SLIDER</TYPE><WIDTH>10</WIDTH><HEIGHT>1</HEIGHT><VALUE>") +
               c.text + "</VALUE></OBJECT>";
    // A range as wide as floats go: a drag must not report NaN.
    xml += "<OBJECT><ID>7</ID><TYPE>SLIDER</TYPE><WIDTH>100</WIDTH><HEIGHT>10</HEIGHT>"
           "<MIN>-inf</MIN><MAX>inf</MAX></OBJECT></OBJECT></UI>";
    ASSERT_TRUE(buildText(xml));
    const size_t n = sizeof cases / sizeof cases[0];
    ASSERT_EQ(panelAt(0)->widgets.size(), n + 1);
    for (size_t i = 0; i < n; ++i)
        EXPECT_FLOAT_EQ(sliderAt(0, i)->value, cases[i].value) << "\"" << cases[i].text << "\"";
    // The last slider, id 7, spans the whole float range.
    GuiSlider* wide = sliderAt(0, n);
    guitest::listener().reports.clear();
    // Halfway down its 10-pixel height.
    const int y = int(wide->top) + 5;
    // Left end, middle and right end of the 100-wide track, each pressed and released.
    for (int x : {0, 50, 100}) {
        gui->mousePressed(x, y, 0);
        gui->mouseReleased(x, y, 0);
    }
    for (const Report& r : guitest::listener().reports) EXPECT_TRUE(std::isfinite(r.f));
    EXPECT_TRUE(std::isfinite(wide->value));
}

}  // namespace

namespace {

// Console lines go out as they are written, also into a pipe: the refusal of
// a build is seen while the program runs on, not when it ends. The test runs
// itself as the child (with its output into a pipe) so that standard output
// starts as a pipe's does.
TEST(GuiConsole, RefusalLinesReachAPipeAtOnce) {
    // Path of this test binary, which is run again as the child.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    // Child branch: the variable is set only by the parent below.
    if (std::getenv("LUNARDE_CONSOLE_CHILD")) {
        EXPECT_FALSE(guitest::gui()->buildFromXml("missing.xml"));
        // Runs on until the parent has read the line (or gives up).
        pollfd in{0, POLLIN, 0};
        poll(&in, 1, 30000);
        return;
    }
    // Runs only this test, with the variable set, output captured and input on a pipe.
    testsupport::Process child({self, "--gtest_filter=GuiConsole.RefusalLinesReachAPipeAtOnce"},
                               {{"LUNARDE_CONSOLE_CHILD", "1"}}, testsupport::Process::Output::Capture,
                               testsupport::Process::Input::Pipe);
    ASSERT_TRUE(child.started());

    std::string seen;
    bool lineWhileRunning = false;
    // Reads in 100 ms slices; only reads that bring nothing new count toward the 20 s limit.
    for (int waited = 0; waited < 20000 && !lineWhileRunning;) {
        const size_t before = seen.size();
        if (!child.read(seen, 100)) break;   // the child ended first
        if (seen.size() == before) {
            waited += 100;
            continue;
        }
        const size_t at = seen.find("Gui: cannot build from \"missing.xml\"");
        // Once the whole refusal line has arrived, the child must still be running for the line to
        // count.
        if (at != std::string::npos && seen.find('\n', at) != std::string::npos) lineWhileRunning = child.running();
    }
    EXPECT_TRUE(lineWhileRunning) << "seen so far:\n" << seen;
    child.closeInput();   // lets the child finish
    std::string rest;
    // Drains the output until the child closes it.
    while (child.read(rest, 30000)) {
    }
    // Exit status 0 means the child's own expectation on the refused build passed too.
    EXPECT_EQ(child.wait(), 0) << seen << rest;
}

}  // namespace
