/*
 * Implements a colour picker drawn as stacked channel bars. A press picks a bar from the vertical
 * position, and dragging sets that channel from the horizontal fraction. Each drag event reports
 * the whole colour as 16 bytes, and update only accepts a whole colour of kind Color. The label
 * shows the name followed by hex bytes. The saved value always holds four bytes, alpha included,
 * even in RGB mode.
 */
#include "GuiColor.h"

#include <cstdio>

#include "GuiWidgetUtil.h"
#include "ofGraphics.h"

namespace {
// Channel byte as the text shows it; channels outside 0..1 give bytes outside 0..255.
unsigned int channelByte(float c) {
    // For example, 0.5 gives 127.5 + 0.5 = 128.0, written as 80.
    return static_cast<unsigned int>(guiToInt(c * 255.0f + 0.5f));
}
}  // namespace

GuiColor::GuiColor() {
    type = kGui_Type_Color;
    value = ofRGBA(0, 0, 0, 1);
}

void GuiColor::init(int id_, std::string name_, int x, int y, int width_, int height_,
                    ofRGBA value_, int mode) {
    initLabelled(id_, name_, x, y, width_, height_);
    display = mode;
    // RGB mode gets three bars, so the alpha channel cannot be picked.
    barCount = mode == kGui_Mode_RGB ? 3 : 4;
    value = value_;
}

bool GuiColor::update(int id_, int valueKind, void* data, int length) {
    // Only a colour is read as a colour: another kind of length 16 is not one.
    if (id_ != id || valueKind != kGui_Value_Color || length != 16 || data == nullptr) return false;
    value = *static_cast<const ofRGBA*>(data);
    return true;
}

bool GuiColor::mousePressed(int x, int y, int button) {
    const ofxVec2f p = mouseToLocal(x, y);
    pressed = isPointInsideMe(p);
    if (!pressed) return false;
    const float fy = mouseToFraction(p).y;
    // The bar is taken from the vertical fraction: with 3 bars, 0.4 gives 1.2 and so bar 1
    // (green), and 1.0 gives 3, clamped to 2.
    selectedBar = guiClampIndex(guiToInt(static_cast<float>(barCount) * fy), 0, barCount - 1);
    // Forwarding the press as a drag sets the channel at once, without waiting for movement.
    mouseDragged(x, y, button);
    return true;
}

bool GuiColor::mouseDragged(int x, int y, int) {
    if (!pressed) return false;
    const float fx = mouseToFraction(mouseToLocal(x, y)).x;
    switch (selectedBar) {
        case 0: value.r = fx; break;
        case 1: value.g = fx; break;
        case 2: value.b = fx; break;
        // Index 3, the alpha bar, lands here.
        default: value.a = fx; break;
    }
    report(kGui_Value_Color, &value, 16);   // every drag event, changed or not
    return true;
}

bool GuiColor::mouseReleased(int, int, int) { return endPress(); }

void GuiColor::buildFromXml() { report(kGui_Value_Color, &value, 16); }

std::string GuiColor::colorText() const {
    char buf[64];
    // RGB mode leaves alpha out of the text, so it shows six hex digits instead of eight.
    if (display == kGui_Mode_RGB)
        std::snprintf(buf, sizeof buf, "%.2X%.2X%.2X", channelByte(value.r), channelByte(value.g),
                      channelByte(value.b));
    else
        std::snprintf(buf, sizeof buf, "%.2X%.2X%.2X%.2X", channelByte(value.r),
                      channelByte(value.g), channelByte(value.b), channelByte(value.a));
    return buf;
}

void GuiColor::draw() {
    glPushMatrix();
    glTranslatef(left, top, 0);
    if (!name.empty()) {
        std::string& text = labelText(name);
        text += colorText();   // short enough to need no heap of its own
        drawParamString(0, 0, text, false);
    }
    drawCover();

    const float bars = static_cast<float>(barCount);
    // Each bar takes an equal share of the control height minus 2 px at the top and 1 px below
    // each bar; height 50 with 3 bars gives (50 - 2 - 3) / 3 = 15.
    const float b = (controlHeight - 2.0f - bars) / bars;
    const float channels[4] = {value.r, value.g, value.b, value.a};
    const ofRGBA fills[4] = {ofRGBA(1, 0, 0, 0.8f), ofRGBA(0, 1, 0, 0.8f), ofRGBA(0, 0, 1, 0.8f),
                             ofRGBA(1, 1, 1, 0.4f)};
    // Only RGBA mode draws the alpha bar; every other mode draws three.
    const int drawn = display == kGui_Mode_RGBA ? 4 : 3;
    float barTop = controlY + 2.0f;
    for (int i = 0; i < drawn; ++i) {
        GuiGlobals::setColor(fills[i]);
        ofRect(controlX, barTop, controlWidth * channels[i], b);
        GuiGlobals::setColor(globals->HANDLECOLOR);
        // A one-pixel handle line marks the channel's current fraction of the width.
        ofRect(controlWidth * channels[i], barTop, 1, b);
        barTop += b + 1.0f;
    }
    drawFrame();
    glPopMatrix();
}

void GuiColor::saveToXml() {
    if (!pushObjectData()) return;
    ofxXmlSettings& xml = globals->xml;
    char buf[64];
    // Alpha is saved in every mode, unlike the label text.
    std::snprintf(buf, sizeof buf, "%.2X%.2X%.2X%.2X", channelByte(value.r), channelByte(value.g),
                  channelByte(value.b), channelByte(value.a));
    xml.setValue("VALUE", std::string(buf));
    xml.popTag();
}
