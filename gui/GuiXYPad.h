// Two-axis pad: the pointer's place in the control gives a point in min..max.
#pragma once
#include <string>

#include "GuiObject.h"

class GuiXYPad : public GuiObject {
public:
    GuiXYPad();

    void init(int id, std::string name, int x, int y, int width, int height,
              ofxVec2f min, ofxVec2f max, ofxVec2f value, int display, int steps);

    // Claims the push only for this id with a point of length 16.
    bool update(int id, int valueKind, void* data, int length) override;
    void draw() override;
    bool mouseDragged(int x, int y, int button) override;
    bool mousePressed(int x, int y, int button) override;
    bool mouseReleased(int x, int y, int button) override;
    void buildFromXml() override;
    void saveToXml() override;

    // Set by a push or a drag; never clamped into min..max.
    ofxVec2f value;
    ofxVec2f min;
    ofxVec2f max;
    // max - min on each axis, computed once in init.
    ofxVec2f range;
};
