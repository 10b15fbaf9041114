/*
 * Shows a sample buffer as a trace with a draggable cursor. init allocates a zeroed buffer and
 * hands it to the listener through report, and draw reads it each frame. The cursor holds a sample
 * position in x and a fraction of the height in y. Drags report the cursor; values set by update
 * are not reported.
 */
#include "GuiScope.h"

#include <cstdio>

#include "GuiWidgetUtil.h"
#include "ofGraphics.h"

GuiScope::GuiScope() {
    type = kGui_Type_Scope;
    value = ofxVec2f(0, 0);
}

void GuiScope::init(int id_, std::string name_, int x, int y, int width_, int height_,
                    int length, ofxVec2f value_, int mode) {
    initLabelled(id_, name_, x, y, width_, height_);
    display = mode;
    value = value_;

    // A negative LENGTH becomes 0, and a length above kMaxSamples is cut to it with a message. The
    // buffer always has at least one element, filled with zeros.
    int count = length < 0 ? 0 : length;
    if (count > kMaxSamples) {
        std::printf("Scope %d: LENGTH %d is too long, using %d samples\n", id, length, kMaxSamples);
        std::fflush(stdout);
        count = kMaxSamples;
    }
    // A previous array is kept, not freed: the listener may still hold it.
    arrays_.emplace_back(new float[count > 0 ? count : 1]());
    samples = arrays_.back().get();
    sampleCount = count;
    report(kGui_Buffer_Samples, samples, sampleCount);
}

bool GuiScope::update(int id_, int valueKind, void* data, int) {
    if (id_ != id) return false;
    if (data == nullptr) return true;
    // A float is clamped to 0..1 and scaled to a sample position: 0.5 with 256 samples gives 128.
    if (valueKind == kGui_Value_Float) {
        const float f = guiClampUnit(*static_cast<const float*>(data));
        value.x = f * static_cast<float>(sampleCount);
    } else if (valueKind == kGui_Value_Point) {
        value = *static_cast<const ofxVec2f*>(data);
    }
    return true;
}

bool GuiScope::mousePressed(int x, int y, int button) { return pressAndDrag(x, y, button); }

bool GuiScope::mouseDragged(int x, int y, int) {
    if (!pressed) return false;
    const ofxVec2f f = mouseToFraction(mouseToLocal(x, y));
    // x becomes a sample position, while y stays a fraction of the control's height.
    const ofxVec2f cursor(static_cast<float>(sampleCount) * f.x, f.y);
    if (cursor.x != value.x || cursor.y != value.y) {
        value = cursor;
        report(kGui_Value_Point, &value, 16);
    }
    return true;
}

bool GuiScope::mouseReleased(int, int, int) { return endPress(); }

void GuiScope::buildFromXml() { report(kGui_Value_Point, &value, 16); }

void GuiScope::draw() {
    glPushMatrix();
    glTranslatef(left, top, 0);
    if (!name.empty()) {
        std::string& text = labelText(name);
        text += "sample ";
        appendFloat(text, value.x, kGui_Format_Integer);
        text += " value ";
        appendFloat(text, value.y, kGui_Format_Decimals4);
        drawParamString(0, 0, text, false);
    }
    drawCover();
    if (pressed) {
        // Without samples the vertical line stays on the left edge.
        const ofxVec2f p = fractionToLocal(
            ofxVec2f(guiRatio(value.x, static_cast<float>(sampleCount)), value.y));
        GuiGlobals::setColor(globals->AXISCOLOR);
        ofLine(p.x + 0.5f, controlY, p.x + 0.5f, controlBottom);
        GuiGlobals::setColor(globals->AXISCOLOR);
        ofLine(controlX, p.y + 0.5f, controlRight, p.y + 0.5f);
    }
    ofNoFill();
    // The trace needs at least two samples. Each sample is scaled by half the control height
    // around the middle line, and the samples are spaced evenly across the width.
    if (samples != nullptr && sampleCount > 1) {
        GuiGlobals::setColor(globals->SCOPECOLOR);
        const float step = controlWidth / static_cast<float>(sampleCount - 1);
        const float a = 0.5f * controlHeight;
        glPushMatrix();
        glTranslatef(controlX, controlY + a, 0);
        ofBeginShape();
        for (int i = 0; i + 1 < sampleCount; ++i) {
            ofVertex(static_cast<float>(i) * step, a * samples[i]);
            ofVertex(static_cast<float>(i + 1) * step, a * samples[i + 1]);
        }
        ofEndShape(false);
        glPopMatrix();
    }
    drawFrame();
    glPopMatrix();
}

void GuiScope::saveToXml() {
    if (!pushObjectData()) return;
    ofxXmlSettings& xml = globals->xml;
    // LENGTH saves the count after clamping, so an over-long value from the file is written back
    // shortened.
    xml.setValue("LENGTH", sampleCount);
    guiSavePoint(xml, "VALUE", value);
    xml.popTag();
}
