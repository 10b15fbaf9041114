/*
 * Drives a rotary control whose min, max, range and value follow the slider's rules through shared
 * helpers, so pushes and quantising behave as they do on a slider. Dragging is relative: each move
 * adds the change since lastMouse, scaled so that 100 pixels cover the whole range, and reports
 * the new value. draw() fills an arc over the fixed sweep in proportion to the value, marks the
 * start and the current value with lines, and writes the value in the centre.
 */
#include "GuiKnob.h"

#include <cmath>

#include "GuiSlider.h"
#include "GuiWidgetUtil.h"
#include "ofGraphics.h"

GuiKnob::GuiKnob() {
    type = kGui_Type_Knob;
    lastMouse = ofxVec2f(0, 0);
}

void GuiKnob::init(int id_, std::string name_, int x, int y, int width_, int height_,
                   float min_, float max_, float value_, int display_, int steps_) {
    initLabelled(id_, name_, x, y, width_, height_);
    steps = steps_;
    display = display_;
    guiSetSliderRange(*this, min_, max_, value_);
}

bool GuiKnob::update(int id_, int valueKind, void* data, int) {
    return guiTakeSliderPush(*this, id_, valueKind, data);
}

bool GuiKnob::mousePressed(int x, int y, int button) {
    const ofxVec2f p = mouseToLocal(x, y);
    pressed = isPointInsideMe(p);
    if (pressed) {
        // The press point is the origin of the first drag, so the call below sees no movement and,
        // for an in-range value, returns without a report.
        lastMouse = p;
        mouseDragged(x, y, button);
    }
    return pressed;
}

bool GuiKnob::mouseDragged(int x, int y, int) {
    if (!pressed) return false;
    const ofxVec2f p = mouseToLocal(x, y);
    const float perPixel = range / 100.0f;
    // Moving right or up both increase the value: with range 10, moving 3 right and 2 up adds (3 +
    // 2) * 0.1 = 0.5.
    float v = ((p.x - lastMouse.x) - (p.y - lastMouse.y)) * perPixel + value;
    if (v > max) v = max;
    if (v < min) v = min;
    if (std::isnan(v)) v = min;   // a pushed NaN must not stick
    // lastMouse is kept when the value cannot move, for example when it is pinned at max, so
    // dragging back must first retrace the overshoot.
    if (v == value) return true;
    // Quantised after clamping; the result is reported even if quantising lands on the old value.
    value = GuiSlider::quantise(v, min, range, steps);
    report(kGui_Value_Float, &value, 4);
    lastMouse = p;
    return pressed;
}

bool GuiKnob::mouseReleased(int, int, int) { return endPress(); }

void GuiKnob::buildFromXml() { report(kGui_Value_Float, &value, 4); }

void GuiKnob::drawValueString(float x, float y, std::string text) {
    GuiGlobals::setColor(globals->TEXTCOLOR);
    const float w = globals->paramFont.stringWidth(text);
    globals->paramFont.drawString(text, x - guiToInt(w * 0.5f + 0.5f), y);
}

void GuiKnob::draw() {
    const float rx = controlWidth * 0.5f;
    const float ry = controlHeight * 0.5f;
    const float cx = controlX + rx;
    const float cy = controlY + ry;
    const float k = static_cast<float>(globals->KNOBSIZE);
    const float f = guiRatio(value - min, range);   // an empty range draws as 0
    // Radians per degree.
    const double degree = 0.017453292519943295;
    const float sweep = kEndDegrees - kStartDegrees;
    const float a0 = static_cast<float>(static_cast<double>(kStartDegrees) * degree);
    // The filled part of the arc: the value's share of the sweep.
    const float step =
        static_cast<float>(static_cast<double>(f) * degree * static_cast<double>(sweep) / kArcSegments);

    glPushMatrix();
    glTranslatef(left, top, 0);
    if (!name.empty()) drawParamString(cx, 0, name, true);

    ofFill();
    GuiGlobals::setColor(globals->COVERCOLOR);
    ofEllipse(cx, cy, rx, ry);

    GuiGlobals::setColor(globals->SLIDERCOLOR);
    // Each segment adds an outer point and an inner point, giving a band KNOBSIZE thick along the
    // filled arc.
    glBegin(GL_TRIANGLE_STRIP);
    float a = a0;
    for (int i = 0; i <= kArcSegments; ++i) {
        glVertex2f(cx + rx * std::cos(a), cy + ry * std::sin(a));
        glVertex2f(cx + (rx - k) * std::cos(a), cy + (ry - k) * std::sin(a));
        a += step;
    }
    glEnd();

    ofNoFill();
    GuiGlobals::setColor(globals->HANDLECOLOR);
    ofLine(cx + rx * std::cos(a0), cy + ry * std::sin(a0),
           cx + (rx - k) * std::cos(a0), cy + (ry - k) * std::sin(a0));
    // The value's marker sits at 130 degrees for min and at 410 degrees, which is 50 degrees, for
    // max.
    const float av = static_cast<float>(static_cast<double>(f * sweep + kStartDegrees) * degree);
    ofLine(cx + rx * std::cos(av), cy + ry * std::sin(av),
           cx + (rx - k) * std::cos(av), cy + (ry - k) * std::sin(av));

    glPushMatrix();
    glTranslatef(cx, cy, 0);
    // An open outline along the inner edge of the filled arc, drawn around the centre after the
    // translation.
    ofBeginShape();
    a = a0;
    for (int i = 0; i <= kArcSegments; ++i) {
        ofVertex((rx - k) * std::cos(a), (ry - k) * std::sin(a));
        a += step;
    }
    ofEndShape(false);
    glPopMatrix();

    GuiGlobals::setColor(globals->FRAMECOLOR);
    ofEllipse(cx, cy, rx, ry);

    drawValueString(cx, cy, floatToString(value, display));
    glPopMatrix();
}

void GuiKnob::saveToXml() {
    if (!pushObjectData()) return;
    ofxXmlSettings& xml = globals->xml;
    // range is not written; only MIN, MAX and VALUE are saved.
    guiSaveFloat(xml, "MIN", min);
    guiSaveFloat(xml, "MAX", max);
    guiSaveFloat(xml, "VALUE", value);
    xml.popTag();
}
