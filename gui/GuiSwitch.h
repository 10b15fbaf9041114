// Multi-position integer strip: one cell per position from min to max.
#pragma once
#include <string>
#include <vector>

#include "GuiObject.h"

class GuiSwitch : public GuiObject {
public:
    GuiSwitch();

    // A non-null labels array holds max - min + 1 texts.
    void init(int id, std::string name, int x, int y, int width, int height,
              int min, int max, int value, const std::string* labels);

    bool update(int id, int valueKind, void* data, int length) override;
    void draw() override;
    bool mouseDragged(int x, int y, int button) override;
    bool mousePressed(int x, int y, int button) override;
    bool mouseReleased(int x, int y, int button) override;
    void buildFromXml() override;
    void saveToXml() override;

    // Text of the current position: its label, or the number when it has none.
    // The text line shows the name, ": " and this.
    std::string positionText() const;
    void appendPositionText(std::string& out) const;

    int value = 0;
    int min = 0;
    int max = 0;
    int range = 0;
    std::vector<std::string> labels;
};
