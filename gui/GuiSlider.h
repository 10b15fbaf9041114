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
