/*
 * Supplies the base behaviour shared by every widget: event methods that do nothing and return
 * false, and a control region in coordinates local to left/top with an optional label strip above
 * it. It also provides pointer-to-region conversions, text drawing with style offsets, number
 * formatting, and the common OBJECT fields of the XML document. Subclasses call initLabelled to
 * lay themselves out, pushObjectData in saveToXml to add their own children, and report to pass
 * values to the listener.
 */
#include "GuiObject.h"

#include <algorithm>
#include <cstdio>

#include "GuiWidgetUtil.h"
#include "ofGraphics.h"
#include "ofUtils.h"

// The globals pointer is cached once; the style fields behind it are read at each use.
GuiObject::GuiObject()
    : id(-1), type(kGui_Type_UI), display(kGui_Format_Decimals2), steps(0),
      left(0), top(0), width(0), height(0),
      controlX(0), controlY(0), controlWidth(0), controlHeight(0),
      controlRight(0), controlBottom(0), pressed(false),
      globals(GuiGlobals::Instance()) {}

// False means the push or event was not for this widget.
bool GuiObject::update(int, int, void*, int) { return false; }
void GuiObject::draw() {}
bool GuiObject::mouseDragged(int, int, int) { return false; }
bool GuiObject::mousePressed(int, int, int) { return false; }
bool GuiObject::mouseReleased(int, int, int) { return false; }
void GuiObject::buildFromXml() {}
void GuiObject::saveToXml() {}

void GuiObject::setControlRegion(int x, int y, int w, int h) {
    controlX = static_cast<float>(x);
    controlY = static_cast<float>(y);
    controlWidth = static_cast<float>(w);
    controlHeight = static_cast<float>(h);
    // Edges are precomputed for hit tests and clamping.
    controlRight = static_cast<float>(x) + static_cast<float>(w);
    controlBottom = static_cast<float>(y) + static_cast<float>(h);
}

bool GuiObject::isPointInsideMe(ofxVec2f p) const {
    // Written so that a NaN coordinate fails every comparison.
    return controlX <= p.x && p.x <= controlRight && controlY <= p.y && p.y <= controlBottom;
}

ofxVec2f GuiObject::mouseToLocal(int x, int y) const {
    return ofxVec2f(static_cast<float>(x) - left, static_cast<float>(y) - top);
}

ofxVec2f GuiObject::mouseToFraction(ofxVec2f p) const {
    // Clamped first so that a point outside yields 0 or 1: with controlX 0 and width 200, x 50
    // gives 0.25 and x 250 gives 1.
    float x = std::max(std::min(p.x, controlRight), controlX);
    float y = std::max(std::min(p.y, controlBottom), controlY);
    return ofxVec2f(guiRatio(x - controlX, controlWidth), guiRatio(y - controlY, controlHeight));
}

ofxVec2f GuiObject::fractionToLocal(ofxVec2f f) const {
    // The inverse of mouseToFraction inside the region.
    return ofxVec2f(controlWidth * f.x + controlX, controlHeight * f.y + controlY);
}

void GuiObject::drawString(ofTrueTypeFont& font, int xoff, int yoff, float x, float y,
                           const std::string& text, bool centre) {
    // The colour is set even when the font is not loaded.
    GuiGlobals::setColor(globals->TEXTCOLOR);
    if (!font.isLoaded()) return;
    // Centring subtracts half the width, with half a pixel added before the conversion to int; it
    // ignores xoff but still applies yoff.
    if (centre) {
        const float w = font.stringWidth(text);
        font.drawString(text, x - static_cast<float>(guiToInt(w * 0.5f + 0.5f)),
                        y + static_cast<float>(yoff));
    } else {
        font.drawString(text, x + static_cast<float>(xoff), y + static_cast<float>(yoff));
    }
}

void GuiObject::drawHeadString(float x, float y, const std::string& text, bool centre) {
    drawString(globals->headFont, globals->HEADXOFF, globals->HEADYOFF, x, y, text, centre);
}

void GuiObject::drawParamString(float x, float y, const std::string& text, bool centre) {
    drawString(globals->paramFont, globals->PARAMXOFF, globals->PARAMYOFF, x, y, text, centre);
}

std::string GuiObject::floatToString(float v, int displayCode) {
    std::string s;
    appendFloat(s, v, displayCode);
    return s;
}

std::string GuiObject::pointToString(ofxVec2f p, int displayCode) {
    std::string s;
    appendPoint(s, p, displayCode);
    return s;
}

void GuiObject::appendFloat(std::string& out, float v, int displayCode) {
    // Fixed notation as a stream prints it; room for the widest double.
    char buf[400];
    switch (displayCode) {
    case kGui_Format_Hex:
        // The int is cast to unsigned, so a negative result prints in its wrapped unsigned form.
        std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned int>(guiToInt(v)));
        break;
    case kGui_Format_Integer:
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(guiToInt(v)));
        break;
    case kGui_Format_Decimals2: std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v)); break;
    case kGui_Format_Decimals4: std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v)); break;
    // Any other code prints seven decimals.
    default: std::snprintf(buf, sizeof buf, "%.7f", static_cast<double>(v)); break;
    }
    out += buf;
}

void GuiObject::appendPoint(std::string& out, ofxVec2f p, int displayCode) {
    appendFloat(out, p.x, displayCode);
    out += ' ';
    appendFloat(out, p.y, displayCode);
}

std::string& GuiObject::labelText(const std::string& name) {
    // One static buffer is shared by all widgets, and each call overwrites it, so callers must
    // finish with the returned text before calling again.
    static std::string text;
    text.assign(name);
    text += ": ";
    return text;
}

int GuiObject::saveObjectData() {
    ofxXmlSettings& xml = globals->xml;
    const int index = xml.addTag("OBJECT");
    // If the tag cannot be entered, the index is still returned and no fields are written.
    if (!xml.pushTag("OBJECT", index)) return index;
    // Only these four types also write MODE, a copy of display.
    const bool hasMode = type == kGui_Type_Button || type == kGui_Type_Color ||
                         type == kGui_Type_Matrix || type == kGui_Type_Scope;
    xml.setValue("ID", id);
    // A type outside the tag table writes an empty TYPE.
    xml.setValue("TYPE", std::string(type >= 0 && type < kGui_Type_Count ? kGui_Tags[type] : ""));
    xml.setValue("NAME", name);
    guiSaveFloat(xml, "LEFT", left);
    guiSaveFloat(xml, "TOP", top);
    // Saves the control size, which excludes the label strip.
    guiSaveFloat(xml, "WIDTH", controlWidth);
    guiSaveFloat(xml, "HEIGHT", controlHeight);
    xml.setValue("DISPLAY", display);
    xml.setValue("STEPS", steps);
    if (hasMode) xml.setValue("MODE", display);
    xml.popTag();
    return index;
}

bool GuiObject::pushObjectData() {
    const int index = saveObjectData();
    // Leaves the document inside the new OBJECT; the caller must popTag after writing its own
    // values.
    return globals->xml.pushTag("OBJECT", index);
}

void GuiObject::initLabelled(int id_, const std::string& name_, int x, int y, int width_,
                             int height_) {
    // A name adds a PARAMHEIGHT strip above the control: with PARAMHEIGHT 12 and height 40, height
    // becomes 52 and the control region spans y 12 to 52.
    const int textHeight = name_.empty() ? 0 : globals->PARAMHEIGHT;
    id = id_;
    name = name_;
    left = static_cast<float>(x);
    top = static_cast<float>(y);
    width = static_cast<float>(width_);
    height = static_cast<float>(height_) + static_cast<float>(textHeight);
    setControlRegion(0, textHeight, width_, height_);
}

void GuiObject::drawCover() {
    ofFill();
    GuiGlobals::setColor(globals->COVERCOLOR);
    // Drawn in local coordinates; callers translate by left/top first.
    ofRect(controlX, controlY, controlWidth, controlHeight);
}

void GuiObject::drawFrame() {
    ofNoFill();
    GuiGlobals::setColor(globals->FRAMECOLOR);
    ofRect(controlX, controlY, controlWidth, controlHeight);
}

bool GuiObject::pressAndDrag(int x, int y, int button) {
    pressed = isPointInsideMe(mouseToLocal(x, y));
    // The press point is handled as the first drag.
    if (pressed) mouseDragged(x, y, button);
    return pressed;
}

bool GuiObject::endPress() {
    // Returns whether this widget held the press, so only that widget consumes the release.
    const bool was = pressed;
    pressed = false;
    return was;
}

void GuiObject::report(int valueKind, void* data, int length) {
    // Without a listener the value is dropped.
    if (globals->listener) globals->listener->handleGui(id, valueKind, data, length);
}
