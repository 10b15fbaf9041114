// A box holding a bool, label at its right; toggle or momentary.
#pragma once
#include <string>

#include "GuiModes.h"
#include "GuiObject.h"

// A bool box whose init widens `width` by the label space, while its control region keeps the
// given box size.
class GuiButton : public GuiObject {
public:
    GuiButton();

    void init(int id, std::string name, int x, int y, int width, int height,
              bool value, int mode);

    bool update(int id, int valueKind, void* data, int length) override;
    void draw() override;
    bool mouseDragged(int x, int y, int button) override;
    bool mousePressed(int x, int y, int button) override;
    bool mouseReleased(int x, int y, int button) override;
    void buildFromXml() override;
    void saveToXml() override;

    // Written by press, release and update; draw fills the box when true.
    bool value = false;
};
