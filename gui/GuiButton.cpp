/*
 * Implements a labelled bool box. A press inside the control toggles the value, or in momentary
 * mode sets it true until release. Each change is reported as a Bool of length 1, while an update
 * push with a one-byte value sets it without reporting.
 */
#include "GuiButton.h"

#include "GuiWidgetUtil.h"
#include "ofGraphics.h"

GuiButton::GuiButton() { type = kGui_Type_Button; }

void GuiButton::init(int id_, std::string name_, int x, int y, int width_, int height_,
                     bool value_, int mode) {
    // The label is measured in the head font although it is drawn in the param font.
    int labelSpace = 0;
    // Label space is BUTTONXTEXT plus the text width, with 0.5 added before guiToInt, clamped to
    // the int range; an empty name adds nothing.
    if (!name_.empty())
        labelSpace = guiClampIndex(static_cast<long long>(globals->BUTTONXTEXT) +
                                       guiToInt(globals->headFont.stringWidth(name_) + 0.5f),
                                   INT_MIN, INT_MAX);
    id = id_;
    name = name_;
    left = static_cast<float>(x);
    top = static_cast<float>(y);
    width = static_cast<float>(width_) + static_cast<float>(labelSpace);
    height = static_cast<float>(height_);
    display = mode;
    value = value_;
    // The control region is only the box, at local 0,0, without the label space added to width.
    setControlRegion(0, 0, width_, height_);
}

bool GuiButton::update(int id_, int, void* data, int length) {
    // Taken by length alone; other lengths go on to the next element with this id.
    if (id_ != id || length != 1 || data == nullptr) return false;
    // Any nonzero byte counts as true.
    value = *static_cast<const unsigned char*>(data) != 0;
    return true;
}

bool GuiButton::mousePressed(int x, int y, int) {
    pressed = isPointInsideMe(mouseToLocal(x, y));
    if (pressed) {
        // Momentary holds true until release; toggle flips the stored value.
        value = display == kGui_Mode_Momentary ? true : !value;
        report(kGui_Value_Bool, &value, 1);
    }
    return pressed;
}

// While a press is held, drags are claimed, so later panels do not receive them.
bool GuiButton::mouseDragged(int, int, int) { return pressed; }

bool GuiButton::mouseReleased(int, int, int) {
    // Only a pressed momentary button reports on release, sending false; a toggle reports nothing
    // here.
    const bool was = pressed;
    if (was && display == kGui_Mode_Momentary) {
        value = false;
        report(kGui_Value_Bool, &value, 1);
    }
    pressed = false;
    return was;
}

// After a build, the current value is reported so the listener starts from the same state.
void GuiButton::buildFromXml() { report(kGui_Value_Bool, &value, 1); }

void GuiButton::draw() {
    glPushMatrix();
    glTranslatef(left, top, 0);
    if (!name.empty())
        drawParamString(globals->BUTTONXTEXT + controlWidth, globals->BUTTONYTEXT, name, false);
    drawCover();
    if (value) {
        GuiGlobals::setColor(globals->BUTTONCOLOR);
        ofRect(controlX, controlY, controlWidth, controlHeight);
    }
    drawFrame();
    glPopMatrix();
}

void GuiButton::saveToXml() {
    if (!pushObjectData()) return;
    ofxXmlSettings& xml = globals->xml;
    // A momentary button always saves 0, since its true state lasts only while held.
    xml.setValue("VALUE", display == kGui_Mode_Momentary ? 0 : (value ? 1 : 0));
    xml.popTag();
}
