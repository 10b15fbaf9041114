// Colour picker: stacked channel bars r, g, b (and a), set by dragging.
#pragma once
#include <string>

#include "GuiModes.h"
#include "GuiObject.h"

class GuiColor : public GuiObject {
public:
    GuiColor();

    void init(int id, std::string name, int x, int y, int width, int height,
              ofRGBA value, int mode);

    bool update(int id, int valueKind, void* data, int length) override;
    void draw() override;
    bool mouseDragged(int x, int y, int button) override;
    bool mousePressed(int x, int y, int button) override;
    bool mouseReleased(int x, int y, int button) override;
    void buildFromXml() override;
    void saveToXml() override;

    // The colour as hexadecimal bytes: RRGGBB in RGB mode, RRGGBBAA otherwise.
    std::string colorText() const;

    int barCount = 4;
    int selectedBar = 0;
    ofRGBA value;
};
