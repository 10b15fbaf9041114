/*
 * A two-axis pad: init stores min, max and range for each axis, and an update with a 16-length
 * point sets the value. A drag maps the pointer's fraction on each axis through range and min.
 * Only a changed point is reported. draw places crosshair lines and a POINTSIZE handle at the
 * value's fraction of each range. saveToXml writes MIN, MAX and VALUE as _X and _Y float pairs.
 */
#include "GuiXYPad.h"

#include "GuiWidgetUtil.h"
#include "ofGraphics.h"

GuiXYPad::GuiXYPad() { type = kGui_Type_XYPad; }

void GuiXYPad::init(int id_, std::string name_, int x, int y, int width_, int height_,
                    ofxVec2f min_, ofxVec2f max_, ofxVec2f value_, int display_, int steps_) {
    initLabelled(id_, name_, x, y, width_, height_);
    display = display_;
    steps = steps_;   // kept for saving; the pad never quantises
    min = min_;
    max = max_;
    range = ofxVec2f(max.x - min.x, max.y - min.y);
    // value is kept as given, not clamped into min..max.
    value = value_;
}

bool GuiXYPad::update(int id_, int valueKind, void* data, int length) {
    // Only a point is read as a point: another kind of length 16 is not one.
    if (id_ != id || valueKind != kGui_Value_Point || length != 16 || data == nullptr) return false;
    value = *static_cast<const ofxVec2f*>(data);
    return true;
}

bool GuiXYPad::mousePressed(int x, int y, int button) { return pressAndDrag(x, y, button); }

bool GuiXYPad::mouseDragged(int x, int y, int) {
    if (!pressed) return false;
    const ofxVec2f f = mouseToFraction(mouseToLocal(x, y));
    // No quantising: with min (0, 0), range (100, 50) and fraction (0.25, 0.5), the candidate is
    // (25, 25).
    const ofxVec2f candidate(range.x * f.x + min.x, range.y * f.y + min.y);
    if (candidate.x != value.x || candidate.y != value.y) {
        value = candidate;
        report(kGui_Value_Point, &value, 16);
    }
    return pressed;
}

bool GuiXYPad::mouseReleased(int, int, int) { return endPress(); }

// Reads nothing; it only reports the point already held.
void GuiXYPad::buildFromXml() { report(kGui_Value_Point, &value, 16); }

void GuiXYPad::draw() {
    glPushMatrix();
    glTranslatef(left, top, 0);
    if (!name.empty()) {
        std::string& text = labelText(name);
        appendPoint(text, value, display);
        drawParamString(0, 0, text, false);
    }
    const ofxVec2f p = fractionToLocal(
        ofxVec2f(guiRatio(value.x - min.x, range.x), guiRatio(value.y - min.y, range.y)));
    const float s = static_cast<float>(globals->POINTSIZE);
    // Half the handle size, so the s-by-s square is centred on p.
    const float h = s * 0.5f;
    drawCover();
    // An axis with an empty range has no place for its line, nor the handle.
    GuiGlobals::setColor(globals->AXISCOLOR);
    if (range.x != 0) ofLine(p.x + 0.5f, controlY, p.x + 0.5f, controlBottom);
    if (range.y != 0) ofLine(controlX, p.y + 0.5f, controlRight, p.y + 0.5f);
    ofNoFill();
    if (range.x != 0 && range.y != 0) {
        GuiGlobals::setColor(globals->HANDLECOLOR);
        ofRect(p.x - h, p.y - h, s, s);
    }
    drawFrame();
    glPopMatrix();
}

void GuiXYPad::saveToXml() {
    if (!pushObjectData()) return;
    ofxXmlSettings& xml = globals->xml;
    guiSavePoint(xml, "MIN", min);
    guiSavePoint(xml, "MAX", max);
    guiSavePoint(xml, "VALUE", value);
    xml.popTag();
}
