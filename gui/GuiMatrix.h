// Grid of pads, one int cell each (bit 0 on, bit 1 active), with a current cell.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "GuiModes.h"
#include "GuiObject.h"

class GuiMatrix : public GuiObject {
public:
    // Most cells a matrix makes; a larger grid loses rows.
    static constexpr int kMaxCells = 65536;

    GuiMatrix();

    void init(int id, std::string name, int x, int y, int width, int height,
              int xGrid, int yGrid, int value, int mode, int spacing);

    bool update(int id, int valueKind, void* data, int length) override;
    void draw() override;
    bool mouseDragged(int x, int y, int button) override;
    bool mousePressed(int x, int y, int button) override;
    bool mouseReleased(int x, int y, int button) override;
    void buildFromXml() override;
    void saveToXml() override;

    int value = 0;         // current cell index
    int xGrid = 0;
    int yGrid = 0;
    int spacing = 0;
    int* cells = nullptr;  // owned; lent to the listener for the matrix's lifetime
    int cellCount = 0;

private:
    void reportCell(int index);

    int pressedCell_ = -1;   // the cell a momentary press switched on
    std::vector<std::unique_ptr<int[]>> arrays_;   // every array handed out
};
