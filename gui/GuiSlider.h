// Horizontal bar mapping the pointer's x onto min..max, optionally quantised.
#pragma once
#include <string>

#include "GuiObject.h"

class GuiSlider : public GuiObject {
public:
    GuiSlider();

    void init(int id, std::string name, int x, int y, int width, int height,
              float min, float max, float value, int display, int steps);

    bool update(int id, int valueKind, void* data, int length) override;
    void draw() override;
    bool mouseDragged(int x, int y, int button) override;
    bool mousePressed(int x, int y, int button) override;
    bool mouseReleased(int x, int y, int button) override;
    void buildFromXml() override;
    void saveToXml() override;

    // Snaps v onto `steps` evenly spaced positions of min..max (unclamped);
    // steps <= 1 leaves v alone, an empty range gives min. Shared with the knob.
    static float quantise(float v, float min, float range, int steps);

    float value = 0;
    float min = 0;
    float max = 0;
    float range = 0;
};

// The slider's value model, shared with the knob: W has the slider's min,
// max, range, value and steps.
template <class W>
void guiSetSliderRange(W& w, float min, float max, float value) {
    w.min = min;
    w.max = max;
    w.range = max - min;
    w.value = GuiSlider::quantise(value, w.min, w.range, w.steps);
}

// A push for w's id: a float is taken quantised, any other kind taken and ignored.
template <class W>
bool guiTakeSliderPush(W& w, int id, int valueKind, void* data) {
    if (id != w.id) return false;
    if (valueKind != kGui_Value_Float || data == nullptr) return true;
    w.value = GuiSlider::quantise(*static_cast<float*>(data), w.min, w.range, w.steps);
    return true;
}
