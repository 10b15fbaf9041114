// Rotary control with the slider's value model, turned by relative dragging.
#pragma once
#include <string>

#include "GuiObject.h"

class GuiKnob : public GuiObject {
public:
    GuiKnob();

    void init(int id, std::string name, int x, int y, int width, int height,
              float min, float max, float value, int display, int steps);

    bool update(int id, int valueKind, void* data, int length) override;
    void draw() override;
    bool mouseDragged(int x, int y, int button) override;
    bool mousePressed(int x, int y, int button) override;
    bool mouseReleased(int x, int y, int button) override;
    void buildFromXml() override;
    void saveToXml() override;

    // The arc runs clockwise on screen (y down) from the minimum at
    // kStartDegrees, low on the left, to the maximum at kEndDegrees, low on
    // the right, leaving the gap at the bottom; drawn in kArcSegments steps.
    static constexpr float kStartDegrees = 130.0f;
    static constexpr float kEndDegrees = 410.0f;   // 50 degrees, one turn on
    static constexpr int kArcSegments = 21;

    // Value text centred on (x, y), in the param font, without style offsets.
    void drawValueString(float x, float y, std::string text);

    float value = 0;
    float min = 0;
    float max = 0;
    float range = 0;
    ofxVec2f lastMouse;   // where the next drag is measured from
};
