/*
 * An integer switch with one cell per position from min to max. init computes span and count in 64
 * bits and clamps both into int, copying count labels when they are given. A drag maps the pointer
 * fraction to the nearest position, clamps it into min..max and reports only a changed value. draw
 * shows the label text and highlights the current cell. Labels go to XML as STRING tags holding
 * VALUE and TEXT.
 */
#include "GuiSwitch.h"

#include <cmath>
#include <cstdio>

#include "GuiWidgetUtil.h"
#include "ofGraphics.h"
#include "ofUtils.h"

namespace {
// The label of the current position, or null where the number is shown.
const std::string* labelAt(const std::vector<std::string>& labels, int value, int min) {
    // value INT_MAX with min INT_MIN gives 4294967295 here without overflow; value 7, min 0 and
    // three labels gives index 7, so the number is shown.
    const long long index = static_cast<long long>(value) - min;
    if (index < 0 || index >= static_cast<long long>(labels.size())) return nullptr;
    return &labels[static_cast<size_t>(index)];
}
}  // namespace

GuiSwitch::GuiSwitch() { type = kGui_Type_Switch; }

void GuiSwitch::init(int id_, std::string name_, int x, int y, int width_, int height_,
                     int min_, int max_, int value_, const std::string* labels_) {
    initLabelled(id_, name_, x, y, width_, height_);
    // Worked in 64 bits: extreme MIN and MAX must not overflow.
    const long long span = static_cast<long long>(max_) - min_;
    // For min -2 and max 3, span is 5 and count is 6, so steps is 6; max below min gives count 0
    // or less, and no labels are copied.
    const long long count = span + 1;
    steps = guiClampIndex(count, INT_MIN, INT_MAX);
    labels.clear();
    if (labels_ != nullptr && count > 0)
        for (long long i = 0; i < count; ++i) labels.push_back(labels_[i]);
    min = min_;
    max = max_;
    // With min INT_MIN and max INT_MAX, span is 4294967295 and range saturates at INT_MAX.
    range = guiClampIndex(span, INT_MIN, INT_MAX);
    // value is stored as given, not clamped into min..max.
    value = value_;
}

bool GuiSwitch::update(int id_, int valueKind, void* data, int) {
    if (id_ != id) return false;
    // Any other kind, or null data, is still claimed with true but leaves value unchanged.
    if (valueKind == kGui_Value_Int && data != nullptr) value = *static_cast<const int*>(data);
    return true;
}

bool GuiSwitch::mousePressed(int x, int y, int button) { return pressAndDrag(x, y, button); }

bool GuiSwitch::mouseDragged(int x, int y, int) {
    if (!pressed) return false;
    if (max < min) return true;   // no positions to pick
    const float fx = mouseToFraction(mouseToLocal(x, y)).x;
    long long position;
    if (min >= 0) {
        // The nearest position, halves upward, all in single precision.
        const float sum = static_cast<float>(range) * fx + static_cast<float>(min) + 0.5f;
        position = guiToInt(sum);
    } else {
        // Below zero truncation would round toward zero and leave MIN
        // unreachable: rounded from MIN upward instead.
        const double offset = std::floor(static_cast<double>(static_cast<float>(range) * fx + 0.5f));
        position = static_cast<long long>(min) + static_cast<long long>(offset);
    }
    // Beyond float precision (huge MIN or MAX) the sum can land outside the range.
    const int candidate = guiClampIndex(position, min, max);
    if (candidate != value) {
        value = candidate;
        report(kGui_Value_Int, &value, 4);
    }
    return pressed;
}

bool GuiSwitch::mouseReleased(int, int, int) { return endPress(); }

// Labels are replaced only when STRING tags exist, in tag order; VALUE supplies only the default
// text, not the slot, and a tag that cannot be entered is skipped.
void GuiSwitch::buildFromXml() {
    ofxXmlSettings& xml = globals->xml;
    const int n = xml.getNumTags("STRING");
    if (n > 0) {
        labels.clear();
        for (int i = 0; i < n; ++i) {
            if (!xml.pushTag("STRING", i)) continue;
            const int v = xml.getValue("VALUE", 0);
            labels.push_back(xml.getValue("TEXT", ofToString(v)));
            xml.popTag();
        }
    }
    report(kGui_Value_Int, &value, 4);
}

void GuiSwitch::appendPositionText(std::string& out) const {
    if (const std::string* label = labelAt(labels, value, min)) {
        out += *label;
    } else {
        char number[16];
        // 16 bytes hold any int in decimal: at most 11 characters plus the terminator.
        std::snprintf(number, sizeof number, "%d", value);
        out += number;
    }
}

std::string GuiSwitch::positionText() const {
    std::string text;
    appendPositionText(text);
    return text;
}

void GuiSwitch::draw() {
    glPushMatrix();
    glTranslatef(left, top, 0);
    if (!name.empty()) {
        std::string& text = labelText(name);
        appendPositionText(text);
        drawParamString(0, 0, text, false);
    }
    drawCover();
    if (max >= min) {   // MAX below MIN has no cells
        // For controlWidth 120, min 0 and max 3, range is 3 and cell is 30; value 2 then starts
        // its cell at x 60.
        const float cell = controlWidth / (static_cast<float>(range) + 1.0f);
        const float x = static_cast<float>(static_cast<long long>(value) - min) * cell;
        GuiGlobals::setColor(globals->SLIDERCOLOR);
        ofRect(x, controlY, cell, controlHeight);
        ofNoFill();
        GuiGlobals::setColor(globals->HANDLECOLOR);
        ofRect(x, controlY, cell, controlHeight);
    }
    drawFrame();
    glPopMatrix();
}

void GuiSwitch::saveToXml() {
    if (!pushObjectData()) return;
    ofxXmlSettings& xml = globals->xml;
    xml.setValue("MIN", min);
    xml.setValue("MAX", max);
    xml.setValue("VALUE", value);
    for (size_t i = 0; i < labels.size(); ++i) {
        const int at = xml.addTag("STRING");
        if (!xml.pushTag("STRING", at)) continue;
        // Positions are written as min + i in 64 bits, so min 5 with three labels writes 5, 6, 7.
        xml.setValue("VALUE", static_cast<int>(min + static_cast<long long>(i)));
        xml.setValue("TEXT", labels[i]);
        xml.popTag();
    }
    xml.popTag();
}
