/*
 * Builds a panel from the definition file and routes events through it. buildFromXml walks the
 * OBJECT children, picks a reader by TYPE from a fixed table, and each reader's factory stacks the
 * new widget under the last one through nextWidgetY and appendWidget, which grows the panel.
 * Pointer events arrive in window pixels and are turned into the panel's whole-pixel space. They
 * are then offered to the widgets in order until one takes them, and the panel's own pressed flag
 * gates drags.
 */
#include "GuiPanel.h"

#include <algorithm>

#include "GuiSlider.h"
#include "GuiWidgetUtil.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"

namespace {
// Sums of border widths and sizes, saturated at the int range.
int saturatedSum(long long a, long long b = 0, long long c = 0) { return guiClampIndex(a + b + c, INT_MIN, INT_MAX); }
}  // namespace

GuiPanel::GuiPanel() { type = kGui_Type_Panel; }

// The panel owns every widget its factories made, so a widget pointer returned by a factory is
// invalid once the panel is deleted.
GuiPanel::~GuiPanel() {
    for (GuiObject* w : widgets) delete w;
}

// The region starts at the border on both axes, and its extent comes from the current width and
// height, so init and appendWidget reset it after every change of size.
void GuiPanel::resetControlRegion() {
    setControlRegion(border, border, guiToInt(width - static_cast<float>(border)),
                     guiToInt(height - static_cast<float>(border)));
}

// The title row counts twice the border plus HEADHEIGHT only when there is a name, and it is added
// to the current height. Example: with border 4, a title 90 pixels wide and width 50, 90 exceeds
// 50 - 8, so width becomes 98.
void GuiPanel::init(int id_, std::string name_, int x, int y, int border_, int spacing_) {
    const int header = saturatedSum(2LL * border_, name_.empty() ? 0 : globals->HEADHEIGHT);
    id = id_;
    name = name_;
    left = static_cast<float>(x);
    top = static_cast<float>(y);
    border = border_;
    spacing = spacing_;
    const int titleWidth =
        name.empty() ? 0 : guiToInt(globals->headFont.stringWidth(name) + 0.5f);
    const int borders = saturatedSum(2LL * border);
    if (static_cast<float>(titleWidth) > width - static_cast<float>(borders))
        width = static_cast<float>(saturatedSum(titleWidth, borders));
    height = height + static_cast<float>(header);
    resetControlRegion();
}

int GuiPanel::nextWidgetX() const { return border; }

// The next widget goes under the content: height minus the bottom border, plus a spacing gap
// except for the first widget of an untitled panel. Example: height 40, border 4 and spacing 2
// give y 38.
int GuiPanel::nextWidgetY() const {
    const int gap = (!widgets.empty() || !name.empty()) ? spacing : 0;
    return guiToInt(height - static_cast<float>(border) + static_cast<float>(gap));
}

void GuiPanel::appendWidget(GuiObject* widget) {
    // The gap is chosen before push_back, with the same rule as nextWidgetY, so the height added
    // matches where the widget was placed.
    const int gap = (!widgets.empty() || !name.empty()) ? spacing : 0;
    widgets.push_back(widget);
    const int widgetWidth = guiToInt(widget->width);
    const int borders = saturatedSum(2LL * border);
    if (static_cast<float>(widgetWidth) > width - static_cast<float>(borders))
        width = static_cast<float>(saturatedSum(widgetWidth, borders));
    height += static_cast<float>(guiToInt(static_cast<float>(gap) + widget->height));
    resetControlRegion();
}

GuiSlider* GuiPanel::addSlider(int id_, std::string name_, int width_, int height_,
                               float min, float max, float value, int display_, int steps_) {
    return addWidget<GuiSlider>(id_, name_, width_, height_, min, max, value, display_, steps_);
}

GuiObject* GuiPanel::readSlider(const GuiWidgetTags& t) {
    const float min = globals->readFloat("MIN", 0);
    const float max = globals->readFloat("MAX", 0);
    const float value = globals->readFloat("VALUE", 0);
    return addSlider(t.id, t.name, t.width, t.height, min, max, value, t.display, t.steps);
}

bool GuiPanel::update(int id_, int valueKind, void* data, int length) {
    return std::any_of(widgets.begin(), widgets.end(), [&](GuiObject* w) {
        return w->update(id_, valueKind, data, length);
    });
}

void GuiPanel::draw() {
    glPushMatrix();
    glTranslatef(left, top, 0);
    ofFill();
    GuiGlobals::setColor(globals->COVERCOLOR);
    ofRect(0, 0, width, height);
    ofNoFill();
    if (!name.empty())
        drawHeadString(static_cast<float>(border), static_cast<float>(border), name, false);
    if (border > 0) {
        GuiGlobals::setColor(globals->BORDERCOLOR);
        ofRect(0, 0, width, height);
    }
    for (GuiObject* w : widgets) w->draw();
    glPopMatrix();
}

namespace {
struct LocalInts {
    int x, y;
};
LocalInts toWidgetInts(ofxVec2f p) { return {guiToInt(p.x), guiToInt(p.y)}; }
}  // namespace

// A press outside the panel is refused without asking the widgets. Inside, the panel counts as
// pressed even when no widget took the press, which lets later drags reach the widgets.
bool GuiPanel::mousePressed(int x, int y, int button) {
    const ofxVec2f p = mouseToLocal(x, y);
    if (!isPointInsideMe(p)) return false;
    const LocalInts q = toWidgetInts(p);
    const bool taken = std::any_of(widgets.begin(), widgets.end(), [&](GuiObject* w) {
        return w->mousePressed(q.x, q.y, button);
    });
    pressed = true;
    return taken;
}

bool GuiPanel::mouseDragged(int x, int y, int button) {
    if (!pressed) return false;
    const LocalInts q = toWidgetInts(mouseToLocal(x, y));
    return std::any_of(widgets.begin(), widgets.end(), [&](GuiObject* w) {
        return w->mouseDragged(q.x, q.y, button);
    });
}

// Releases are passed on wherever the pointer is, so a widget can end its press outside the panel.
// any_of stops at the first widget that reports a press ended, and the panel's flag is cleared in
// every case.
bool GuiPanel::mouseReleased(int x, int y, int button) {
    const LocalInts q = toWidgetInts(mouseToLocal(x, y));
    const bool taken = std::any_of(widgets.begin(), widgets.end(), [&](GuiObject* w) {
        return w->mouseReleased(q.x, q.y, button);
    });
    pressed = false;
    return taken;
}

namespace {
using Reader = GuiObject* (GuiPanel::*)(const GuiWidgetTags&);
struct ReaderEntry {
    const char* type;
    Reader read;
};
// Compared in this order; the first exact match wins.
const ReaderEntry kReaders[] = {
    {"SLIDER", &GuiPanel::readSlider}, {"XYPAD", &GuiPanel::readXYPad},
    {"POINTS", &GuiPanel::readPoints}, {"BUTTON", &GuiPanel::readButton},
    {"FILES", &GuiPanel::readFiles},   {"COLOR", &GuiPanel::readColor},
    {"MATRIX", &GuiPanel::readMatrix}, {"SCOPE", &GuiPanel::readScope},
    {"KNOB", &GuiPanel::readKnob},     {"SWITCH", &GuiPanel::readSwitch},
};
}  // namespace

// Reads the OBJECT children of the element the shared document stands in. An element that cannot
// be entered, or whose TYPE matches no reader, is skipped.
void GuiPanel::buildFromXml() {
    ofxXmlSettings& xml = globals->xml;
    const int n = xml.getNumTags("OBJECT");
    for (int i = 0; i < n; ++i) {
        if (ofExitRequested()) break;   // the program is ending: the rest is left unbuilt
        if (!xml.pushTag("OBJECT", i)) continue;
        GuiWidgetTags t;
        t.id = globals->readInt("ID", 0);
        t.type = globals->readString("TYPE", "");
        t.name = globals->readString("NAME", "");
        t.width = globals->readInt("WIDTH", 0);
        t.height = globals->readInt("HEIGHT", 0);
        t.display = globals->readInt("DISPLAY", 0);
        t.steps = globals->readInt("STEPS", 0);
        t.mode = globals->readInt("MODE", 0);
        for (const ReaderEntry& r : kReaders) {
            if (t.type != r.type) continue;
            // The widget's buildFromXml runs before popTag because it reads its own tags from the
            // element that is still entered.
            if (GuiObject* w = (this->*r.read)(t)) w->buildFromXml();
            break;
        }
        xml.popTag();
    }
}

// Widgets are written inside the panel's OBJECT. Nothing is written if that element cannot be
// entered.
void GuiPanel::saveToXml() {
    if (!pushObjectData()) return;
    ofxXmlSettings& xml = globals->xml;
    xml.setValue("BORDER", border);
    xml.setValue("SPACING", spacing);
    for (GuiObject* w : widgets) w->saveToXml();
    xml.popTag();
}
