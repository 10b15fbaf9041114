// The two language definition files as the real toolkit builds them: every
// element once, the right widget kinds and ranges, labels per language, no
// panel over a click region or an interface text, and the rebuilds.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "GuiPanel.h"
#include "GuiSlider.h"
#include "GuiSwitch.h"
#include "appui_support.h"

using namespace apptest;
using namespace appui;

namespace {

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

std::set<int> expectedIds() {
    std::set<int> ids;
    auto range = [&](int a, int b) { for (int i = a; i <= b; i++) ids.insert(i); };
    range(8, 11); range(16, 27); range(36, 43); range(48, 90);
    ids.insert(93); ids.insert(94); range(96, 99);
    range(LEARN_BUTTON_PIN_0, LEARN_BUTTON_PIN_0 + 5);   // the board pins' learn buttons
    return ids;
}

struct Built {
    std::map<int, GuiObject*> widgets;
    std::map<int, int> count;
    std::vector<GuiPanel*> panels;
};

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
    void switchLanguage() {
        ofInjectSpecialKey(11);   // F11
        m->frames(1);
    }
    DataDir data;
    std::unique_ptr<Mixer> m;
};

}  // namespace

TEST_F(Panels, EveryElementOnceWithItsKindAndRange) {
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
            bool colour = (id >= 36 && id <= 39) || (id >= 52 && id <= 55);
            bool mode = id >= 84 && id <= 90;
            bool learn = id >= LEARN_BUTTON_PIN_0 && id <= LEARN_BUTTON_PIN_0 + 5;
            int want = colour ? kGui_Type_Color : mode ? kGui_Type_Switch : learn ? kGui_Type_Button : kGui_Type_Slider;
            ASSERT_EQ(w->type, want) << what;
            if (mode) {
                GuiSwitch* s = static_cast<GuiSwitch*>(w);
                EXPECT_EQ(s->min, 0) << what;
                EXPECT_EQ(s->max, id == 88 ? 2 : 6) << what << " (the camera has three modes)";
            }
        }
        // Ranges in the units the mixer reads.
        struct Range { int id; float min, max; };
        const Range ranges[] = {
            {8, 0, 5}, {16, 0, 1}, {24, 0, 1}, {40, 0, 256}, {48, 0, 240}, {56, 0, 240},
            {73, 0, 240}, {81, 0, 240}, {83, 0, 100}, {93, 0, 100}, {94, 0, 100}, {96, 0, 20},
            {97, -5, 5},
        };
        for (const Range& r : ranges) {
            GuiSlider* s = static_cast<GuiSlider*>(b.widgets[r.id]);
            EXPECT_EQ(s->min, r.min) << lang << ": element " << r.id;
            EXPECT_EQ(s->max, r.max) << lang << ": element " << r.id;
        }
    }
}

TEST_F(Panels, NoPanelOverAClickRegionOrText) {
    for (char lang : {'P', 'E'}) {
        if (lang == 'E') switchLanguage();
        Built b = collect(a().gui);
        ASSERT_FALSE(b.panels.empty());
        for (GuiPanel* p : b.panels) {
            int x0 = int(p->left), y0 = int(p->top);
            int x1 = int(p->left + p->width), y1 = int(p->top + p->height);
            EXPECT_LE(x1, a().faceWidth) << lang << ": panel " << p->id;
            EXPECT_LE(y1, a().faceHeight) << lang << ": panel " << p->id;
            for (const Rect& r : kFree) {
                bool overlaps = x0 <= r.x1 && x1 >= r.x0 && y0 <= r.y1 && y1 >= r.y0;
                EXPECT_FALSE(overlaps) << lang << ": panel " << p->id << " (" << x0 << "," << y0 << ")-("
                                       << x1 << "," << y1 << ") covers " << r.what;
            }
            // No two panels on top of each other.
            for (GuiPanel* q : b.panels) {
                if (q == p) continue;
                bool overlaps = p->left < q->left + q->width && q->left < p->left + p->width &&
                                p->top < q->top + q->height && q->top < p->top + p->height;
                EXPECT_FALSE(overlaps) << lang << ": panels " << p->id << " and " << q->id;
            }
        }
    }
}

TEST_F(Panels, LabelsPerLanguage) {
    struct Label { int id; const char* pt; const char* en; };
    const Label labels[] = {
        {8, "velocidade", "speed"}, {16, "opacidade", "opacity"}, {24, "posicao", "playhead"},
        {36, "cor", "color"}, {84, "modo", "mode"}, {56, "piscar bpm", "blink bpm"},
        {93, "fader mestre", "master fader"}, {83, "texto horiz %", "text horiz %"},
    };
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
    for (auto& [id, w] : en.widgets) differ += w->name != ptNames[id];
    EXPECT_GE(differ, 60) << "nearly every label is translated";
}

TEST_F(Panels, RebuildSetsTheFileValuesAndStopsTimers) {
    testApp& app = a();
    struct Check { const char* what; std::function<float()> got; float want; };
    const std::vector<Check> checks = {
        {"speed 1", [&] { return app.speed[0]; }, 1}, {"opacity 2", [&] { return app.opacity[1]; }, 1},
        {"opacity 8", [&] { return app.opacity[7]; }, 1}, {"volume 3", [&] { return app.volume[2]; }, 1},
        {"tint 6", [&] { return app.colorG[5]; }, 1}, {"composite 5", [&] { return float(app.composite[4]); }, 0},
        {"textX", [&] { return float(app.textX); }, 12}, {"textY", [&] { return float(app.textY); }, 300},
        {"masterFade", [&] { return app.masterFade; }, 0},
        {"lightPaintDuration", [&] { return float(app.lightPaintDuration); }, 0},
        {"blink 5", [&] { return float(app.blinkPeriod[4]); }, 0},
        {"step 1", [&] { return float(app.stepPeriod[0]); }, 0},
        {"rotation", [&] { return float(app.rotationPeriod3D); }, 0},
    };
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
    GuiObject* slider = b.widgets[17];   // opacity of layer 2
    GuiPanel* owner = nullptr;
    for (GuiPanel* p : b.panels)
        for (GuiObject* w : p->widgets)
            if (w == slider) owner = p;
    ASSERT_NE(owner, nullptr);
    int x = int(owner->left + slider->left + slider->controlX + slider->controlWidth * 0.25f);
    int y = int(owner->top + slider->top + slider->controlY + slider->controlHeight / 2);
    a().selectedLayer = 7;
    ofInjectMouseButton(0, true, x, y);
    ofInjectMouseButton(0, false, x, y);
    EXPECT_NEAR(a().opacity[1], 0.25, 0.03);
    EXPECT_EQ(a().selectedLayer, 2);
}
