// Bad definition-file input builds widgets that work within their limits:
// every widget type, with missing, wrong and absurd tags, then operated by
// the pointer and pushed every value kind (AddressSanitizer watches).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GuiButton.h"
#include "GuiColor.h"
#include "GuiFiles.h"
#include "GuiKnob.h"
#include "GuiMatrix.h"
#include "GuiPoints.h"
#include "GuiScope.h"
#include "GuiSlider.h"
#include "GuiSwitch.h"
#include "GuiXYPad.h"
#include "widget_support.h"

namespace {

// The nine type names; the test builds each of them once with every entry of kTagSets, giving 45
// single-widget panels in all.
const char* kTypes[] = {"KNOB", "BUTTON", "SWITCH", "SCOPE", "MATRIX", "COLOR", "XYPAD", "POINTS", "FILES"};

// Five tag sets: only the type; numeric tags holding non-numbers; negative sizes with inverted or
// extreme ranges; the int limits with NaN and infinity positions and an upward path; and empty or
// half-filled STRING, PAD and POINT children. The 100 by 60 size in the last two matches the
// points operatePointer aims at.
const char* kTagSets[] = {
    "",   // nothing but the type
    "<WIDTH>abc</WIDTH><HEIGHT>-</HEIGHT><MIN>x</MIN><MAX>y</MAX><VALUE>zz</VALUE><STEPS>q</STEPS>"
    "<DISPLAY>-9</DISPLAY><MODE>77</MODE><LENGTH>many</LENGTH><XGRID>?</XGRID><YGRID>2</YGRID>",
    "<WIDTH>-50</WIDTH><HEIGHT>-20</HEIGHT><MIN>5</MIN><MAX>-5</MAX><VALUE>1e30</VALUE>"
    "<MIN_X>1</MIN_X><MAX_X>-1</MAX_X><MIN_Y>1e38</MIN_Y><MAX_Y>-1e38</MAX_Y>"
    "<LENGTH>-7</LENGTH><XGRID>-2</XGRID><YGRID>-2</YGRID><SPACING>-9</SPACING><STEPS>-3</STEPS>",
    "<WIDTH>100</WIDTH><HEIGHT>60</HEIGHT><MIN>-2147483648</MIN><MAX>2147483647</MAX>"
    "<VALUE>2147483647</VALUE><STEPS>2147483647</STEPS><LENGTH>2147483647</LENGTH>"
    "<XGRID>2147483647</XGRID><YGRID>2147483647</YGRID><SPACING>1000</SPACING><MODE>3</MODE>"
    "<VALUE_X>nan</VALUE_X><VALUE_Y>inf</VALUE_Y><MAX_X>1</MAX_X><MAX_Y>1</MAX_Y>"
    "<SUBPATH>../../../../../nowhere</SUBPATH><SUFFIX>*</SUFFIX>",
    "<WIDTH>100</WIDTH><HEIGHT>60</HEIGHT><MAX_X>1</MAX_X><MAX_Y>1</MAX_Y><XGRID>3</XGRID><YGRID>3</YGRID>"
    "<STRING></STRING><STRING><TEXT>only</TEXT></STRING><PAD><INDEX>99</INDEX><VALUE>1</VALUE></PAD>"
    "<PAD></PAD><POINT><X>2</X></POINT><POINT><Y>-4</Y></POINT><POINT><X>0.5</X><Y>0.5</Y></POINT>",
};

// For each of buttons 0, 1 and 2 and each of the six spots, this presses, drags through all six
// spots, then releases where it pressed, so 3 × 6 × 8 = 144 events. The spots cover the corners of
// a 100 by 60 control, negative coordinates and points far outside.
void operatePointer() {
    const int spots[][2] = {{0, 0}, {50, 30}, {100, 60}, {-10, -10}, {5000, 5000}, {99, 1}};
    for (int button = 0; button <= 2; ++button) {
        for (auto p : spots) {
            wt::press(p[0], p[1], button);
            for (auto q : spots) wt::drag(q[0], q[1], button);
            wt::release(p[0], p[1], button);
        }
    }
}

// Every kind of push with ordinary and absurd payloads (NaN, infinity).
void pushEverything() {
    // Bool pushes read from this zeroed block rather than from the float payload.
    alignas(16) unsigned char zeros[32] = {};
    const float values[] = {0.0f, 1.0f, -3.0f, 7.5f, NAN, INFINITY};
    for (float v : values) {
        // Walks every kind numbered from Bool to String inclusive, so the loop relies on those
        // enumerators being consecutive, with Bool lowest and String highest.
        for (int kind = kGui_Value_Bool; kind <= kGui_Value_String; ++kind) {
            if (kind == kGui_Value_String) {
                // String pushes pass a std::string object, the same form expectTakesItsOwnValue
                // uses for the file widget.
                std::string s = "x.mov";
                wt::push(1, kind, &s, 4);
                continue;
            }
            float payload[8];
            for (float& f : payload) f = v;
            // Lengths are 1 for Bool, 16 for Point and every kind numbered after it, and 4
            // otherwise; the eight-float payload holds 32 bytes, so even 16-byte reads stay inside
            // it.
            const int length = kind == kGui_Value_Bool ? 1 : kind >= kGui_Value_Point ? 16 : 4;
            wt::push(1, kind, kind == kGui_Value_Bool ? static_cast<void*>(zeros) : payload, length);
        }
    }
}

// True only if all ten position and control-rectangle fields are finite, so a single NaN or
// infinity from a bad size fails the widget.
bool finite(const GuiObject* w) {
    const float v[] = {w->left, w->top, w->width, w->height, w->controlX, w->controlY, w->controlWidth,
                       w->controlHeight, w->controlRight, w->controlBottom};
    for (float f : v)
        if (!std::isfinite(f)) return false;
    return true;
}

// Only Float, Point and Color reports carry floats to check; every other kind counts as finite
// here.
bool finite(const Report& r) {
    switch (r.kind) {
        case kGui_Value_Float: return std::isfinite(r.f);
        case kGui_Value_Point: return std::isfinite(r.point.x) && std::isfinite(r.point.y);
        case kGui_Value_Color:
            return std::isfinite(r.color.r) && std::isfinite(r.color.g) && std::isfinite(r.color.b) &&
                   std::isfinite(r.color.a);
        default: return true;
    }
}

// A value of the widget's own kind, pushed through the root, is taken.
void expectTakesItsOwnValue(GuiObject* w) {
    // Finds the widget's concrete type by trying each class in turn, then pushes one value of that
    // type's own kind under id 1; the last branch fails the test for any type not listed.
    if (auto* k = dynamic_cast<GuiKnob*>(w)) {
        float v = 0.5f;
        wt::push(1, kGui_Value_Float, &v, 4);
        EXPECT_TRUE(std::isfinite(k->value));
        // Compared with quantise over the knob's own min, range and steps, so a knob whose range
        // excludes 0.5, or that snaps to steps, still passes.
        EXPECT_EQ(k->value, GuiSlider::quantise(0.5f, k->min, k->range, k->steps));
    } else if (auto* b = dynamic_cast<GuiButton*>(w)) {
        // Pushes on and then off, checking that each one is taken, not only the last.
        for (unsigned char on : {1, 0}) {
            wt::push(1, kGui_Value_Bool, &on, 1);
            EXPECT_EQ(b->value, on != 0);
        }
    } else if (auto* sw = dynamic_cast<GuiSwitch*>(w)) {
        int v = 7;
        wt::push(1, kGui_Value_Int, &v, 4);
        EXPECT_EQ(sw->value, 7);
    } else if (auto* sc = dynamic_cast<GuiScope*>(w)) {
        ofxVec2f v(3, 0.5f);
        wt::push(1, kGui_Value_Point, &v, 16);
        EXPECT_EQ(sc->value, v);
    } else if (auto* m = dynamic_cast<GuiMatrix*>(w)) {
        // A matrix with no cells is not required to hold 0; its cell count must still respect
        // kMaxCells, even with XGRID and YGRID of 2147483647.
        int v = 0;
        wt::push(1, kGui_Value_Int, &v, 4);
        if (m->cellCount > 0) {
            EXPECT_EQ(m->value, 0);
        }
        EXPECT_LE(m->cellCount, GuiMatrix::kMaxCells);
    } else if (auto* c = dynamic_cast<GuiColor*>(w)) {
        ofRGBA v(0.25f, 0.5f, 0.75f, 1);
        wt::push(1, kGui_Value_Color, &v, 16);
        EXPECT_EQ(c->value.g, 0.5f);
    } else if (auto* x = dynamic_cast<GuiXYPad*>(w)) {
        ofxVec2f v(0.25f, 0.75f);
        wt::push(1, kGui_Value_Point, &v, 16);
        EXPECT_EQ(x->value, v);
    } else if (auto* p = dynamic_cast<GuiPoints*>(w)) {
        ofxVec2f v(0.25f, 0.75f);
        wt::push(1, kGui_Value_Point, &v, 16);
        EXPECT_EQ(p->value, v);
        EXPECT_FALSE(p->points.empty());
    } else if (auto* f = dynamic_cast<GuiFiles*>(w)) {
        std::string v = "x.mov";
        wt::push(1, kGui_Value_String, &v, 4);
        // With count 0 the upper bound max(0, -1) is 0, so selected must then be exactly 0.
        EXPECT_GE(f->selected, 0);
        EXPECT_LE(f->selected, std::max(0, f->count - 1));
    } else {
        ADD_FAILURE() << "unknown widget";
    }
}

TEST(Robustness, BadTagsBuildWorkingWidgets) {
    for (const char* type : kTypes) {
        for (const char* tags : kTagSets) {
            SCOPED_TRACE(std::string(type) + " with " + tags);
            // Widgets may print warnings while building from bad tags; the output is captured here
            // and dropped at the GetCapturedStdout call below.
            testing::internal::CaptureStdout();
            ASSERT_TRUE(wt::buildPanel(std::string("<OBJECT><TYPE>") + type + "</TYPE><ID>1</ID>" + tags +
                                       "</OBJECT>"));
            ASSERT_EQ(wt::widgetCount(), 1u);
            GuiObject* w = wt::widget<GuiObject>();
            EXPECT_TRUE(finite(w));
            operatePointer();
            // What the file and the pointer gave is finite, whatever the tags said.
            for (const Report& r : wt::reports()) EXPECT_TRUE(finite(r)) << "kind " << r.kind;
            pushEverything();
            // Still working after all that: a press inside a real control is
            // taken and its release ends it; its own kind of value is taken.
            if (w->controlWidth > 0 && w->controlHeight > 0) {
                // Centre of the control in window coordinates; for example, left 0 with controlX 0
                // and controlRight 100 gives cx 50.
                const int cx = int(w->left + (w->controlX + w->controlRight) / 2);
                const int cy = int(w->top + (w->controlY + w->controlBottom) / 2);
                // The press, drag and release use the default button 0; pressed must be set by the
                // press and cleared by the release.
                wt::press(cx, cy);
                EXPECT_TRUE(w->pressed);
                wt::drag(cx + 5, cy + 3);
                wt::release(cx + 5, cy + 3);
                EXPECT_FALSE(w->pressed);
            }
            expectTakesItsOwnValue(w);
            testing::internal::GetCapturedStdout();
            EXPECT_TRUE(finite(w));
            // Every report recorded during the whole run must carry the single widget's id.
            for (const Report& r : wt::reports()) EXPECT_EQ(r.id, 1);
        }
    }
}

}  // namespace

namespace {

// A listener that rebuilds the whole interface from inside a report: the
// widget that is still reporting must not be freed under its own feet.
TEST(Robustness, RebuildFromInsideAReportFreesNothingInUse) {
    // Each widget has id 1, a 100 by 60 size and tags that give it a usable range, so at least one
    // of the steps below can make it report.
    const char* widgets[] = {
        "<OBJECT><TYPE>KNOB</TYPE><ID>1</ID><WIDTH>100</WIDTH><HEIGHT>60</HEIGHT><MAX>1</MAX></OBJECT>",
        "<OBJECT><TYPE>BUTTON</TYPE><ID>1</ID><WIDTH>100</WIDTH><HEIGHT>60</HEIGHT><MODE>3</MODE></OBJECT>",
        "<OBJECT><TYPE>SWITCH</TYPE><ID>1</ID><WIDTH>100</WIDTH><HEIGHT>60</HEIGHT><MAX>5</MAX></OBJECT>",
        "<OBJECT><TYPE>SCOPE</TYPE><ID>1</ID><WIDTH>100</WIDTH><HEIGHT>60</HEIGHT><LENGTH>9</LENGTH></OBJECT>",
        "<OBJECT><TYPE>MATRIX</TYPE><ID>1</ID><WIDTH>100</WIDTH><HEIGHT>60</HEIGHT><XGRID>3</XGRID>"
        "<YGRID>3</YGRID><MODE>3</MODE></OBJECT>",
        "<OBJECT><TYPE>COLOR</TYPE><ID>1</ID><WIDTH>100</WIDTH><HEIGHT>60</HEIGHT></OBJECT>",
        "<OBJECT><TYPE>XYPAD</TYPE><ID>1</ID><WIDTH>100</WIDTH><HEIGHT>60</HEIGHT><MAX_X>1</MAX_X></OBJECT>",
        "<OBJECT><TYPE>POINTS</TYPE><ID>1</ID><WIDTH>100</WIDTH><HEIGHT>60</HEIGHT><MAX_X>1</MAX_X>"
        "<MAX_Y>1</MAX_Y></OBJECT>",
        "<OBJECT><TYPE>FILES</TYPE><ID>1</ID><WIDTH>100</WIDTH><HEIGHT>60</HEIGHT></OBJECT>",
    };
    // The replacement definition holds one panel with no widgets, so a successful rebuild leaves
    // zero widgets.
    wt::writeFile("other.xml", "<UI><ISACTIVE>1</ISACTIVE><DOUPDATE>1</DOUPDATE><OBJECT><TYPE>PANEL</TYPE>"
                               "</OBJECT></UI>");
    for (const char* w : widgets) {
        SCOPED_TRACE(w);
        int rebuilds = 0;
        // Step 0 only presses, step 1 presses and drags, step 2 presses and releases, and step 3
        // pushes a float, an int and a point to id 1.
        for (int step = 0; step < 4; ++step) {
            ASSERT_TRUE(wt::buildPanel(w));
            ASSERT_EQ(wt::widgetCount(), 1u);
            bool rebuilt = false;
            size_t reportsSeen = 0;
            // Only the first report triggers the rebuild; later ones are only counted, so reports
            // that arrive after the panel is replaced are covered too.
            wt::listener().hook = [&](const Report&) {
                ++reportsSeen;
                if (!rebuilt) rebuilt = Gui::Instance(nullptr)->buildFromXml("other.xml");
            };
            float half = 0.5f;
            int two = 2;
            ofxVec2f p(0.5f, 0.5f);
            switch (step) {
                case 0: wt::press(70, 20); break;
                case 1: wt::press(1, 1); wt::drag(90, 50); break;
                case 2: wt::press(30, 30); wt::release(30, 30); break;
                default:
                    wt::push(1, kGui_Value_Float, &half, 4);
                    wt::push(1, kGui_Value_Int, &two, 4);
                    wt::push(1, kGui_Value_Point, &p, 16);
                    break;
            }
            // A release at (0, 0) always follows and runs after any rebuild, ending any press that
            // steps 0, 1 and 3 left open.
            wt::release(0, 0);
            wt::listener().hook = nullptr;
            // The first report rebuilt the interface: the other file's one
            // empty panel is what is left.
            EXPECT_EQ(rebuilt, reportsSeen > 0) << "step " << step;
            if (rebuilt) {
                ++rebuilds;
                EXPECT_EQ(Gui::Instance(nullptr)->panels.size(), 1u);
                EXPECT_EQ(wt::widgetCount(), 0u);
            }
        }
        EXPECT_GT(rebuilds, 0) << "some step made the widget report";
    }
}

}  // namespace
