/*
 * The slider holds a float value between min and max. init sets the range and quantises the
 * starting value; a push arrives through the shared guiTakeSliderPush. A drag maps the pointer's
 * fraction across the control onto range and min, then quantises it before handing it to report.
 * draw writes the label with the value and fills a bar over the value's fraction of controlWidth.
 * saveToXml writes MIN, MAX and VALUE as six-decimal floats.
 */
#include "GuiSlider.h"

#include <cmath>

#include "GuiWidgetUtil.h"
#include "ofGraphics.h"

GuiSlider::GuiSlider() { type = kGui_Type_Slider; }

// With 5 steps, min 0 and range 10, v 6.3 gives t 0.63, then 0.63 * 4 + 0.5 = 3.02, i = 3, and the
// result is 3 / 4 * 10 = 7.5; v 12 gives 12.5.
float GuiSlider::quantise(float v, float min, float range, int steps) {
    if (steps <= 1) return v;
    const float positions = static_cast<float>(steps) - 1.0f;
    float t = guiRatio(v - min, range);
    t = t * positions + 0.5f;
    const int i = guiToInt(t);   // truncation; saturates far outside the range
    return static_cast<float>(i) / positions * range + min;
}

void GuiSlider::init(int id_, std::string name_, int x, int y, int width_, int height_,
                     float min_, float max_, float value_, int display_, int steps_) {
    initLabelled(id_, name_, x, y, width_, height_);
    // steps is set before guiSetSliderRange because that call quantises the starting value with
    // w.steps.
    steps = steps_;
    display = display_;
    guiSetSliderRange(*this, min_, max_, value_);
}

bool GuiSlider::update(int id_, int valueKind, void* data, int) {
    return guiTakeSliderPush(*this, id_, valueKind, data);
}

void GuiSlider::draw() {
    glPushMatrix();
    glTranslatef(left, top, 0);
    if (!name.empty()) {
        std::string& text = labelText(name);
        appendFloat(text, value, display);
        drawParamString(0, 0, text, false);
    }
    // guiRatio turns an empty range into fraction 0, so the bar has width 0 instead of NaN.
    const float bar = guiRatio(value - min, range) * controlWidth;
    drawCover();
    GuiGlobals::setColor(globals->SLIDERCOLOR);
    ofRect(controlX, controlY, bar, controlHeight);
    GuiGlobals::setColor(globals->HANDLECOLOR);
    ofRect(bar, controlY, 1, controlHeight);
    drawFrame();
    glPopMatrix();
}

bool GuiSlider::mouseDragged(int x, int y, int) {
    if (!pressed) return false;
    const ofxVec2f f = mouseToFraction(mouseToLocal(x, y));
    float v = range * f.x + min;
    if (!std::isfinite(v)) v = min;   // a range of inf times fraction 0
    if (v == value) return true;
    // The snapped value, not the raw v, is what report receives; length 4 is the protocol length
    // of a float.
    value = quantise(v, min, range, steps);
    report(kGui_Value_Float, &value, 4);
    return pressed;
}

bool GuiSlider::mousePressed(int x, int y, int button) { return pressAndDrag(x, y, button); }

bool GuiSlider::mouseReleased(int, int, int) { return endPress(); }

// Reads nothing; it only reports the value already held.
void GuiSlider::buildFromXml() { report(kGui_Value_Float, &value, 4); }

void GuiSlider::saveToXml() {
    if (!pushObjectData()) return;
    ofxXmlSettings& xml = globals->xml;
    guiSaveFloat(xml, "MIN", min);
    guiSaveFloat(xml, "MAX", max);
    guiSaveFloat(xml, "VALUE", value);
    xml.popTag();
}
