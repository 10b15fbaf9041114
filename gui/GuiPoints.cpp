/*
 * Edits a curve of straight segments whose points are held in value units. A press picks a handle
 * within hitRadius, or with button 2 erases an interior point or inserts one. The press then runs
 * as a drag, which moves any selected point and always moves the cursor value. Whenever the cursor
 * changes, reportOutput sends the cursor's x with the curve's height there.
 */
#include "GuiPoints.h"

#include <cmath>

#include "GuiWidgetUtil.h"
#include "ofGraphics.h"

GuiPoints::GuiPoints() { type = kGui_Type_Points; }

void GuiPoints::init(int id_, std::string name_, int x, int y, int width_, int height_,
                     ofxVec2f min_, ofxVec2f max_, ofxVec2f value_, int display_, int steps_) {
    initLabelled(id_, name_, x, y, width_, height_);
    display = display_;
    steps = steps_;   // kept for saving; the curve never quantises
    min = min_;
    max = max_;
    range = ofxVec2f(max.x - min.x, max.y - min.y);
    value = value_;

    const float mid = static_cast<float>(static_cast<double>(min.y) + static_cast<double>(range.y) * 0.5);
    points.clear();
    points.push_back(ofxVec2f(min.x, mid));
    points.push_back(ofxVec2f(max.x, mid));

    // Half a handle's diagonal in value units; an axis of zero size adds nothing,
    // so a flat control does not make every press hit.
    const float hs = static_cast<float>(globals->POINTSIZE) * 0.5f;
    const float dx = controlWidth > 0 ? hs / controlWidth * range.x : 0.0f;
    const float dy = controlHeight > 0 ? hs / controlHeight * range.y : 0.0f;
    // Example: POINTSIZE 10, a control 100 by 50 and a range of (2, 1) give dx 0.1, dy 0.1 and a
    // radius of about 0.141.
    hitRadius = std::sqrt(dx * dx + dy * dy);
    if (!std::isfinite(hitRadius)) hitRadius = 0;
    selected = -1;
}

// Segments are scanned in stored order, and the first whose ends hold x is interpolated linearly.
// Example: for points (0, 0) and (2, 4), x 0.5 gives 1.
float GuiPoints::curveHeight(float x) const {
    for (size_t i = 1; i < points.size(); ++i) {
        const ofxVec2f& a = points[i - 1];
        const ofxVec2f& b = points[i];
        if (a.x <= x && x <= b.x) {
            if (b.x == a.x) return a.y;   // a vertical step reads its left point
            return a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y);
        }
    }
    return value.y;
}

void GuiPoints::reportOutput() {
    output = ofxVec2f(value.x, curveHeight(value.x));
    report(kGui_Value_Point, &output, 16);
}

// Clears the selection first, then picks the first point in stored order that is strictly closer
// than hitRadius, so a miss leaves selected at -1.
bool GuiPoints::isPointWithinDistance(ofxVec2f p) {
    selected = -1;
    for (size_t i = 0; i < points.size(); ++i) {
        const float dx = points[i].x - p.x;
        const float dy = points[i].y - p.y;
        if (hitRadius > std::sqrt(dx * dx + dy * dy)) {
            selected = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

ofxVec2f GuiPoints::pointerValue(int x, int y) const {
    const ofxVec2f f = mouseToFraction(mouseToLocal(x, y));
    return ofxVec2f(range.x * f.x + min.x, range.y * f.y + min.y);
}

bool GuiPoints::mousePressed(int x, int y, int button) {
    if (!isPointInsideMe(mouseToLocal(x, y))) {
        pressed = false;
        return false;
    }
    const ofxVec2f v = pointerValue(x, y);
    const bool hit = isPointWithinDistance(v);
    // With button 2, a hit on an interior point erases it, and a miss inserts the pointer value
    // into the first segment holding its x; both leave selected at -1, so the drag moves only the
    // cursor. A hit on the first or last point keeps it selected, so it is dragged as with a left
    // press.
    if (button == 2) {
        const int last = static_cast<int>(points.size()) - 1;
        if (hit && selected > 0 && selected < last) {
            points.erase(points.begin() + selected);
            selected = -1;
        } else if (!hit) {
            for (size_t i = 1; i < points.size(); ++i) {
                if (points[i - 1].x <= v.x && v.x <= points[i].x) {
                    points.insert(points.begin() + static_cast<long>(i), v);
                    break;
                }
            }
            selected = -1;
        }
    }
    // pressed is set before the drag call, which otherwise returns early; the drag reports at
    // once.
    pressed = true;
    mouseDragged(x, y, button);
    return true;
}

bool GuiPoints::mouseDragged(int x, int y, int) {
    if (!pressed) return false;
    ofxVec2f v = pointerValue(x, y);
    const int last = static_cast<int>(points.size()) - 1;
    // The first and last points are held at min.x and max.x, and interior points between their
    // neighbours' x. Example: with neighbours at 0.2 and 0.6, a pointer at 0.7 gives x 0.6.
    if (selected >= 0 && selected <= last) {
        if (selected == 0) {
            v.x = min.x;
        } else if (selected == last) {
            v.x = max.x;
        } else if (v.x < points[selected - 1].x) {
            v.x = points[selected - 1].x;
        } else if (v.x > points[selected + 1].x) {
            v.x = points[selected + 1].x;
        }
        points[selected] = v;
    }
    // The cursor follows the pointer even with nothing selected; a report goes out only on a
    // change.
    const bool changed = v.x != value.x || v.y != value.y;
    value = v;
    if (changed) reportOutput();
    return true;
}

bool GuiPoints::mouseReleased(int, int, int) {
    const bool was = pressed;
    if (was) {
        pressed = false;
        selected = -1;
    }
    return was;
}

// A float is clamped to 0..1 and mapped onto the x range: min.x 0, range.x 10 and 0.25 give x 2.5.
// A point is taken as it is. Other kinds and null data still claim the id.
bool GuiPoints::update(int id_, int valueKind, void* data, int) {
    if (id_ != id) return false;
    if (data == nullptr) return true;
    const ofxVec2f before = value;
    if (valueKind == kGui_Value_Float) {
        const double c = guiClampUnit(*static_cast<const float*>(data));
        value.x = static_cast<float>(static_cast<double>(min.x) + c * static_cast<double>(range.x));
    } else if (valueKind == kGui_Value_Point) {
        value = *static_cast<const ofxVec2f*>(data);
    } else {
        return true;
    }
    // Reported last: the listener may push again from inside this call.
    if (value.x != before.x || value.y != before.y) reportOutput();
    return true;
}

void GuiPoints::buildFromXml() {
    ofxXmlSettings& xml = globals->xml;
    const int n = xml.getNumTags("POINT");
    // With no POINT children, or none that can be entered, the two points from init stay.
    if (n > 0) {
        std::vector<ofxVec2f> read;
        for (int i = 0; i < n; ++i) {
            if (!xml.pushTag("POINT", i)) continue;
            const float px = globals->readFloat("X", 0);
            const float py = globals->readFloat("Y", 0);
            read.push_back(ofxVec2f(px, py));
            xml.popTag();
        }
        if (!read.empty()) points = read;   // the curve never loses its last point
    }
    reportOutput();
}

ofxVec2f GuiPoints::localOf(ofxVec2f p) const {
    return fractionToLocal(ofxVec2f(guiRatio(p.x - min.x, range.x), guiRatio(p.y - min.y, range.y)));
}

void GuiPoints::draw() {
    glPushMatrix();
    glTranslatef(left, top, 0);
    if (!name.empty()) {
        std::string& text = labelText(name);
        // While a point is selected the label shows the output, that is the cursor's x and the
        // curve's height; otherwise it shows the cursor value.
        appendPoint(text, selected >= 0 ? output : value, display);
        drawParamString(0, 0, text, false);
    }
    const ofxVec2f c = localOf(value);
    const float s = static_cast<float>(globals->POINTSIZE);
    const float h = s * 0.5f;
    drawCover();
    ofNoFill();
    GuiGlobals::setColor(globals->CURVECOLOR);
    ofBeginShape();
    for (const ofxVec2f& p : points) {
        const ofxVec2f l = localOf(p);
        ofVertex(l.x, l.y);
    }
    ofEndShape(false);
    GuiGlobals::setColor(globals->AXISCOLOR);
    ofLine(c.x + 0.5f, controlY, c.x + 0.5f, controlBottom);
    if (selected >= 0) {
        GuiGlobals::setColor(globals->AXISCOLOR);
        ofLine(controlX, c.y + 0.5f, controlRight, c.y + 0.5f);
    }
    GuiGlobals::setColor(globals->HANDLECOLOR);
    for (const ofxVec2f& p : points) {
        const ofxVec2f l = localOf(p);
        ofRect(l.x - h, l.y - h, s, s);
    }
    drawFrame();
    glPopMatrix();
}

void GuiPoints::saveToXml() {
    if (!pushObjectData()) return;
    ofxXmlSettings& xml = globals->xml;
    guiSavePoint(xml, "MIN", min);
    guiSavePoint(xml, "MAX", max);
    guiSavePoint(xml, "VALUE", value);
    // Each point goes into its own POINT child, the form buildFromXml reads back.
    for (const ofxVec2f& p : points) {
        const int at = xml.addTag("POINT");
        if (!xml.pushTag("POINT", at)) continue;
        guiSaveFloat(xml, "X", p.x);
        guiSaveFloat(xml, "Y", p.y);
        xml.popTag();
    }
    xml.popTag();
}
