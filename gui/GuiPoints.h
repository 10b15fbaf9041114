// Curve editor of straight segments: drag points, right button erases or inserts;
// reports the curve's height at the cursor's x.
#pragma once
#include <string>
#include <vector>

#include "GuiObject.h"

class GuiPoints : public GuiObject {
public:
    GuiPoints();

    void init(int id, std::string name, int x, int y, int width, int height,
              ofxVec2f min, ofxVec2f max, ofxVec2f value, int display, int steps);

    // Hit test in value units; sets `selected`.
    bool isPointWithinDistance(ofxVec2f p);
    // Height of the curve at x; `value`.y where no segment holds x.
    float curveHeight(float x) const;

    bool update(int id, int valueKind, void* data, int length) override;
    void draw() override;
    bool mouseDragged(int x, int y, int button) override;
    bool mousePressed(int x, int y, int button) override;
    bool mouseReleased(int x, int y, int button) override;
    void buildFromXml() override;
    void saveToXml() override;

    float hitRadius = 0;
    ofxVec2f value;
    ofxVec2f output;
    ofxVec2f min;
    ofxVec2f max;
    ofxVec2f range;
    int selected = -1;
    std::vector<ofxVec2f> points;

private:
    ofxVec2f pointerValue(int x, int y) const;
    ofxVec2f localOf(ofxVec2f p) const;
    void reportOutput();
};
