// Bad definition-file input builds widgets that work within their limits:
// every widget type, with missing, wrong and absurd tags, then operated by
// the pointer and pushed every value kind (AddressSanitizer watches).
#include <gtest/gtest.h>

#include <cmath>

#include "widget_support.h"

namespace {

const char* kTypes[] = {"KNOB", "BUTTON", "SWITCH", "SCOPE", "MATRIX", "COLOR", "XYPAD", "POINTS", "FILES"};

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

void operate() {
    const int spots[][2] = {{0, 0}, {50, 30}, {100, 60}, {-10, -10}, {5000, 5000}, {99, 1}};
    for (int button = 0; button <= 2; ++button) {
        for (auto p : spots) {
            wt::press(p[0], p[1], button);
            for (auto q : spots) wt::drag(q[0], q[1], button);
            wt::release(p[0], p[1], button);
        }
    }
    alignas(16) unsigned char zeros[32] = {};
    const float values[] = {0.0f, 1.0f, -3.0f, 7.5f, NAN, INFINITY};
    for (float v : values) {
        for (int kind = kGui_Value_Bool; kind <= kGui_Value_String; ++kind) {
            if (kind == kGui_Value_String) {
                std::string s = "x.mov";
                wt::push(1, kind, &s, 4);
                continue;
            }
            float payload[8];
            for (float& f : payload) f = v;
            const int length = kind == kGui_Value_Bool ? 1 : kind >= kGui_Value_Point ? 16 : 4;
            wt::push(1, kind, kind == kGui_Value_Bool ? static_cast<void*>(zeros) : payload, length);
        }
    }
}

TEST(Robustness, BadTagsBuildWorkingWidgets) {
    for (const char* type : kTypes) {
        for (const char* tags : kTagSets) {
            SCOPED_TRACE(std::string(type) + " with " + tags);
            testing::internal::CaptureStdout();
            ASSERT_TRUE(wt::buildPanel(std::string("<OBJECT><TYPE>") + type + "</TYPE><ID>1</ID>" + tags +
                                       "</OBJECT>"));
            ASSERT_EQ(wt::widgetCount(), 1u);
            operate();
            testing::internal::GetCapturedStdout();
            for (const Report& r : wt::reports()) EXPECT_EQ(r.id, 1);
        }
    }
}

}  // namespace

namespace {

// A listener that rebuilds the whole interface from inside a report: the
// widget that is still reporting must not be freed under its own feet.
TEST(Robustness, RebuildFromInsideAReportFreesNothingInUse) {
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
    wt::writeFile("other.xml", "<UI><ISACTIVE>1</ISACTIVE><DOUPDATE>1</DOUPDATE><OBJECT><TYPE>PANEL</TYPE>"
                               "</OBJECT></UI>");
    for (const char* w : widgets) {
        SCOPED_TRACE(w);
        for (int step = 0; step < 4; ++step) {
            ASSERT_TRUE(wt::buildPanel(w));
            bool rebuilt = false;
            wt::listener().hook = [&](const Report&) {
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
            wt::release(0, 0);
            wt::listener().hook = nullptr;
        }
    }
}

}  // namespace
