// The two language definition files as the real toolkit builds them: every
// element once, the right widget kinds and ranges, labels per language, no
// panel over a click region or an interface text, and the rebuilds.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "GuiPanel.h"
#include "GuiSlider.h"
#include "GuiSwitch.h"
#include "appui_support.h"

using namespace apptest;
using namespace appui;

namespace {

// The overlap test treats both corners as inside, so a panel touching a region's edge pixel counts
// as covering it.
struct Rect { int x0, y0, x1, y1; const char* what; };   // inclusive corners

// Click regions and interface texts that the panels must leave free.
const Rect kFree[] = {
    {0, 0, 360, 768, "clip browser, status lines"},
    {371, 7, 389, 24, "visibility 1"}, {371, 199, 389, 216, "visibility 2"},
    {371, 391, 389, 408, "visibility 3"}, {371, 583, 389, 600, "visibility 4"},
    {815, 7, 834, 24, "visibility 5"}, {815, 199, 834, 216, "visibility 6"},
    {815, 391, 834, 408, "visibility 7"}, {815, 583, 834, 600, "visibility 8"},
    {394, 8, 667, 57, "pages 1"}, {394, 200, 667, 249, "pages 2"},
    {394, 392, 667, 441, "pages 3"}, {394, 584, 667, 633, "pages 4"},
    {395, 58, 667, 63, "page markers 1"}, {395, 250, 667, 255, "page markers 2"},
    {395, 442, 667, 447, "page markers 3"}, {395, 634, 667, 639, "page markers 4"},
    {896, 9, 964, 28, "camera icons"},
    {816, 604, 873, 626, "text and font buttons"},
    {819, 467, 877, 490, "image buttons"},
    {823, 414, 887, 462, "still-image thumbnail"},
    {815, 728, 1015, 753, "text box"},
};

// Ranges are inclusive, so range(8, 11) adds 8, 9, 10 and 11. Together with 93, 94 and the six
// learn buttons, these are every element id that both languages must build.
std::set<int> expectedIds() {
    std::set<int> ids;
    auto range = [&](int a, int b) { for (int i = a; i <= b; i++) ids.insert(i); };
    range(8, 11); range(16, 27); range(36, 43); range(48, 90);
    ids.insert(93); ids.insert(94); range(96, 99);
    range(LEARN_BUTTON_PIN_0, LEARN_BUTTON_PIN_0 + 5);   // the board pins' learn buttons
    return ids;
}

// widgets keeps the last widget seen for an id. count keeps how many times each id appeared, which
// is what reveals duplicates.
struct Built {
    std::map<int, GuiObject*> widgets;
    std::map<int, int> count;
    std::vector<GuiPanel*> panels;
};

// Visits the panels in the toolkit's order and copies their pointers without taking ownership.
Built collect(Gui* gui) {
    Built b;
    for (GuiObject* p : gui->panels) {
        GuiPanel* panel = static_cast<GuiPanel*>(p);
        b.panels.push_back(panel);
        for (GuiObject* w : panel->widgets) {
            b.widgets[w->id] = w;
            b.count[w->id]++;
        }
    }
    return b;
}

class Panels : public ::testing::Test {
protected:
    void SetUp() override {
        data.folder("first", {"red", "blue"});
        data.folder("second", {"c0", "c1"});
        addLanguageFiles(data);
        m.reset(new Mixer(data));
        m->frames(1);   // builds the Portuguese panels
    }
    void TearDown() override { m.reset(); }
    testApp& a() { return m->app(); }
    // F11 rebuilds the panels in the other language. The frame after it lets the rebuild happen
    // before anything is read.
    void switchLanguage() {
        ofInjectSpecialKey(11);   // F11
        m->frames(1);
    }
    DataDir data;
    std::unique_ptr<Mixer> m;
};

}  // namespace

TEST_F(Panels, EveryElementOnceWithItsKindAndRange) {
    // Portuguese is checked first, as built in SetUp. The switch to English happens once, inside
    // the loop.
    for (char lang : {'P', 'E'}) {
        if (lang == 'E') switchLanguage();
        ASSERT_EQ(a().language, lang);
        ASSERT_TRUE(a().gui->isActive);
        Built b = collect(a().gui);
        std::set<int> got;
        for (auto& [id, n] : b.count) {
            got.insert(id);
            EXPECT_EQ(n, 1) << lang << ": element " << id;
        }
        EXPECT_EQ(got, expectedIds()) << lang;
        for (auto& [id, w] : b.widgets) {
            std::string what = std::string(1, lang) + ": element " + std::to_string(id);
            // Ids 36 to 39 and 52 to 55 are colours, 84 to 90 are mode switches, and the six learn
            // buttons are buttons. Every other id must be a slider.
            bool colour = (id >= 36 && id <= 39) || (id >= 52 && id <= 55);
            bool mode = id >= 84 && id <= 90;
            bool learn = id >= LEARN_BUTTON_PIN_0 && id <= LEARN_BUTTON_PIN_0 + 5;
            int want = colour ? kGui_Type_Color : mode ? kGui_Type_Switch : learn ? kGui_Type_Button : kGui_Type_Slider;
            ASSERT_EQ(w->type, want) << what;
            if (mode) {
                // Every mode a layer can be drawn with, the camera's included.
                GuiSwitch* s = static_cast<GuiSwitch*>(w);
                EXPECT_EQ(s->min, 0) << what;
                EXPECT_EQ(s->max, 6) << what;
            }
        }
        // Ranges in the units the mixer reads, wide enough for every value
        // that OSC and the board push: tempos up to 480 per minute, the volume
        // up to full, light painting up to a minute.
        struct Range { int id; float min, max; };
        // The slider bounds pinned for every element not in the loops below.
        std::vector<Range> ranges = {
            {8, 0, 5}, {16, 0, 1}, {24, 0, 1}, {83, 0, 100}, {93, 0, 100}, {94, 0, 100}, {96, 0, 60},
            {97, -5, 5}, {98, -5, 5}, {99, 0, 5},
        };
        // Volumes run 0 to 256.
        for (int id = 40; id <= 43; id++) ranges.push_back({id, 0, 256});
        // Ids 48 to 82, apart from the colours 52 to 55, are tempos running 0 to 480.
        for (int id = 48; id <= 82; id++)
            if (id <= 51 || id >= 56) ranges.push_back({id, 0, 480});
        for (const Range& r : ranges) {
            // The kind checks above have already asserted that these ids are sliders, and an
            // ASSERT failure there ends the test before this cast.
            GuiSlider* s = static_cast<GuiSlider*>(b.widgets[r.id]);
            EXPECT_EQ(s->min, r.min) << lang << ": element " << r.id;
            EXPECT_EQ(s->max, r.max) << lang << ": element " << r.id;
        }
        // The volumes start full.
        for (int id = 40; id <= 43; id++) EXPECT_EQ(static_cast<GuiSlider*>(b.widgets[id])->value, 256) << id;
    }
}

// The largest values OSC and the board push draw their bars inside the box:
// what lies past its end is the same as with the value at 0.
TEST_F(Panels, PushedExtremesStayInsideTheirBoxes) {
    m->frames(84);   // past the splash
    struct Push { int id; float value; };
    // Each element with the largest value it can be pushed. Element 96 is the light painting
    // duration in seconds.
    const Push pushes[] = {{48, 480}, {56, 480}, {64, 480}, {68, 480}, {76, 480}, {60, 480},
                           {73, 480}, {96, 60},  {40, 256}};
    // Sends every value as a 4-byte float through the toolkit's update, then draws one frame so
    // the bars show it.
    auto pushAll = [&](bool extreme) {
        for (const Push& p : pushes) {
            float v = extreme ? p.value : 0;
            a().gui->update(p.id, kGui_Value_Float, &v, 4);
        }
        m->frames(1);
    };
    Built b = collect(a().gui);
    struct Strip { int x0, y, x1; };
    std::vector<Strip> strips;
    // Finds each element's control strip in window pixels: panel offset plus widget offset plus
    // control offset, on the control's middle row. For example, panel left 900, widget left 10 and
    // controlX 60 give x0 970, and a width of 100 gives x1 1070.
    for (const Push& p : pushes) {
        GuiObject* w = b.widgets[p.id];
        GuiPanel* owner = nullptr;
        for (GuiPanel* panel : b.panels)
            for (GuiObject* x : panel->widgets)
                if (x == w) owner = panel;
        ASSERT_NE(owner, nullptr) << p.id;
        const int x0 = int(owner->left + w->left + w->controlX);
        strips.push_back({x0, int(owner->top + w->top + w->controlY + w->controlHeight / 2), x0 + int(w->controlWidth)});
    }
    // Baseline at 0: 4 pixels just past each strip's end, and 2 pixels starting 4 before it.
    pushAll(false);
    std::vector<std::vector<unsigned char>> past0, inside0;
    for (const Strip& st : strips) {
        past0.push_back(m->rect(st.x1 + 1, st.y, 4, 1));
        inside0.push_back(m->rect(st.x1 - 4, st.y, 2, 1));
    }
    pushAll(true);
    for (size_t k = 0; k < strips.size(); k++) {
        const Strip& st = strips[k];
        // Past the end the pixels must match the baseline, while inside the end they must change,
        // so the bar reaches its end without spilling over.
        EXPECT_EQ(m->rect(st.x1 + 1, st.y, 4, 1), past0[k]) << "element " << pushes[k].id << " drawn past its box";
        EXPECT_NE(m->rect(st.x1 - 4, st.y, 2, 1), inside0[k]) << "element " << pushes[k].id << " bar short of its end";
    }
}

// At every interface size, in both languages: every panel inside the
// interface area, clear of the click regions, the texts and the other panels.
TEST_F(Panels, NoPanelOverAClickRegionOrText) {
    // Portuguese runs through all four sizes, then one switch at the first English size covers the
    // rest.
    for (char lang : {'P', 'E'})
    for (int size = 1; size <= 4; size++) {
        if (lang == 'E' && size == 1) switchLanguage();
        a().interfaceSizeIndex = size;
        // Applies the size and rebuilds the layout. The frame after it gives the panels their new
        // places.
        a().LNchangeResolution();
        m->frames(1);
        SCOPED_TRACE(testing::Message() << lang << " at " << a().faceWidth << " x " << a().faceHeight);
        Built b = collect(a().gui);
        ASSERT_FALSE(b.panels.empty());
        for (GuiPanel* p : b.panels) {
            int x0 = int(p->left), y0 = int(p->top);
            int x1 = int(p->left + p->width), y1 = int(p->top + p->height);
            EXPECT_LE(x1, a().faceWidth) << lang << ": panel " << p->id;
            EXPECT_LE(y1, a().faceHeight) << lang << ": panel " << p->id;
            for (const Rect& r : kFree) {
                // Inclusive test against the regions: touching a region's edge pixel counts.
                bool overlaps = x0 <= r.x1 && x1 >= r.x0 && y0 <= r.y1 && y1 >= r.y0;
                EXPECT_FALSE(overlaps) << lang << ": panel " << p->id << " (" << x0 << "," << y0 << ")-("
                                       << x1 << "," << y1 << ") covers " << r.what;
            }
            // No two panels on top of each other.
            for (GuiPanel* q : b.panels) {
                if (q == p) continue;
                // Strict test between panels, so two panels that only share an edge do not
                // overlap.
                bool overlaps = p->left < q->left + q->width && q->left < p->left + p->width &&
                                p->top < q->top + q->height && q->top < p->top + p->height;
                EXPECT_FALSE(overlaps) << lang << ": panels " << p->id << " and " << q->id;
            }
        }
    }
}

// What reaches the projector and the snapshots holds nothing of the
// interface: at every size, in both languages, a snapshot is the same with
// the panels shown and hidden.
TEST_F(Panels, SnapshotsHoldNoPanelAtAnySize) {
    int taken = 0;
    // Each call names the next file snapshot_000.bmp, snapshot_001.bmp and so on, and reads it
    // back from the data folder. The result is empty if the image has no pixels, which the ASSERT
    // below reports.
    auto snapshot = [&]() {
        a().snapshotRequest = true;
        m->frames(1);   // the update grabs what the previous draw left
        ofImage shot;
        char name[32];
        std::snprintf(name, sizeof name, "snapshot_%03d.bmp", taken++);
        EXPECT_TRUE(shot.loadImage(data.path(name))) << name;
        std::vector<unsigned char> px;
        if (unsigned char* p = shot.getPixels())
            px.assign(p, p + size_t(shot.getWidth()) * shot.getHeight() * (shot.bpp / 8));
        return px;
    };
    for (char lang : {'P', 'E'})
    for (int size = 1; size <= 4; size++) {
        if (lang == 'E' && size == 1) switchLanguage();
        SCOPED_TRACE(testing::Message() << lang << " at interface size " << size);
        a().interfaceSizeIndex = size;
        a().LNchangeResolution();
        m->frames(2);
        std::vector<unsigned char> shown = snapshot();
        // Hidden for one frame so the draw that the next snapshot grabs has no panels in it.
        a().gui->isActive = false;
        m->frames(1);
        std::vector<unsigned char> hidden = snapshot();
        a().gui->isActive = true;
        ASSERT_FALSE(shown.empty());
        // 640 by 480 at 3 bytes per pixel.
        EXPECT_EQ(shown.size(), size_t(640 * 480 * 3));
        EXPECT_TRUE(shown == hidden) << "a panel shows in the snapshot";
    }
}

TEST_F(Panels, LabelsPerLanguage) {
    struct Label { int id; const char* pt; const char* en; };
    const Label labels[] = {
        {8, "velocidade", "speed"}, {16, "opacidade", "opacity"}, {24, "posicao", "playhead"},
        {36, "cor", "color"}, {84, "modo", "mode"}, {56, "piscar bpm", "blink bpm"},
        {93, "fader mestre", "master fader"}, {83, "texto horiz %", "text horiz %"},
    };
    // Names are copied before the switch because the rebuild replaces the widgets.
    Built pt = collect(a().gui);
    std::map<int, std::string> ptNames;
    for (auto& [id, w] : pt.widgets) ptNames[id] = w->name;
    switchLanguage();
    Built en = collect(a().gui);
    for (const Label& l : labels) {
        EXPECT_EQ(ptNames[l.id], l.pt) << l.id;
        EXPECT_EQ(en.widgets[l.id]->name, l.en) << l.id;
    }
    int differ = 0;
    // An id missing from the Portuguese set reads as an empty name and counts as differing.
    for (auto& [id, w] : en.widgets) differ += w->name != ptNames[id];
    EXPECT_GE(differ, 60) << "nearly every label is translated";
}

TEST_F(Panels, RebuildSetsTheFileValuesAndStopsTimers) {
    testApp& app = a();
    struct Check { const char* what; std::function<float()> got; float want; };
    const std::vector<Check> checks = {
        {"speed 1", [&] { return app.speed[0]; }, 1}, {"opacity 2", [&] { return app.opacity[1]; }, 1},
        {"opacity 8", [&] { return app.opacity[7]; }, 1}, {"volume 3", [&] { return app.volume[2]; }, 256},
        {"tint 6", [&] { return app.colorG[5]; }, 1}, {"composite 5", [&] { return float(app.composite[4]); }, 0},
        {"textX", [&] { return float(app.textX); }, 12}, {"textY", [&] { return float(app.textY); }, 300},
        {"masterFade", [&] { return app.masterFade; }, 0},
        {"lightPaintDuration", [&] { return float(app.lightPaintDuration); }, 0},
        {"blink 5", [&] { return float(app.blinkPeriod[4]); }, 0},
        {"step 1", [&] { return float(app.stepPeriod[0]); }, 0},
        {"rotation", [&] { return float(app.rotationPeriod3D); }, 0},
    };
    // Each round checks the values from the file, changes every one of them, then switches
    // language. The rebuild must put the file values back, stop the blink, step and rotation
    // timers, and leave the normal screen. Round 1 checks after the switch to English.
    for (int round = 0; round < 2; round++) {
        for (const Check& c : checks) EXPECT_FLOAT_EQ(c.got(), c.want) << "round " << round << ": " << c.what;
        app.speed[0] = 3;
        app.opacity[1] = 0.3f;
        app.opacity[7] = 0.2f;
        app.volume[2] = 9;
        app.colorG[5] = 0.1f;
        app.composite[4] = 2;
        app.textX = app.textY = 1;
        app.masterFade = 0.5f;
        app.lightPaintDuration = 4000;
        app.blinkPeriod[4] = 500;
        app.stepPeriod[0] = 500;
        app.rotationPeriod3D = 500;
        switchLanguage();
        EXPECT_EQ(app.screenState, SCREEN_NORMAL);
    }
}

TEST_F(Panels, APressOnAPanelDrivesItsParameterAndSelectsTheRow) {
    Built b = collect(a().gui);
    // Opacity runs from 0 to 1, so a press a quarter of the way along the control should give
    // about 0.25, within 0.03.
    GuiObject* slider = b.widgets[17];   // opacity of layer 2
    GuiPanel* owner = nullptr;
    for (GuiPanel* p : b.panels)
        for (GuiObject* w : p->widgets)
            if (w == slider) owner = p;
    ASSERT_NE(owner, nullptr);
    int x = int(owner->left + slider->left + slider->controlX + slider->controlWidth * 0.25f);
    int y = int(owner->top + slider->top + slider->controlY + slider->controlHeight / 2);
    // Layer 7 is selected first, so a selection of 2 afterwards can only come from the press on
    // layer 2's row.
    a().selectedLayer = 7;
    ofInjectMouseButton(0, true, x, y);
    ofInjectMouseButton(0, false, x, y);
    EXPECT_NEAR(a().opacity[1], 0.25, 0.03);
    EXPECT_EQ(a().selectedLayer, 2);
}
