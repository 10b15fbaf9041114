/*
 * Manages a grid of int cells, lends the array to the listener once at init, and reports each
 * change as an index and contents pair. A press picks the cell under the pointer and either flips
 * bit 0 or, in momentary mode, sets it until release. Pushes only move the current cell and never
 * touch the contents. XML saves the grid shape, the current cell and each non-zero cell as a PAD
 * child, and loading restores them.
 */
#include "GuiMatrix.h"

#include <cstdio>

#include "GuiWidgetUtil.h"
#include "ofGraphics.h"
#include "ofUtils.h"

GuiMatrix::GuiMatrix() { type = kGui_Type_Matrix; }

void GuiMatrix::init(int id_, std::string name_, int x, int y, int width_, int height_,
                     int xGrid_, int yGrid_, int value_, int mode, int spacing_) {
    initLabelled(id_, name_, x, y, width_, height_);
    xGrid = xGrid_;
    yGrid = yGrid_;
    spacing = spacing_;
    display = mode;
    value = value_;

    // No cells unless both dimensions are positive; a huge grid is cut down.
    long long count = (xGrid > 0 && yGrid > 0) ? static_cast<long long>(xGrid) * yGrid : 0;
    // Both dimensions are positive here, so the division is safe: 1000 x 100 = 100000 keeps 1000
    // columns with 65 rows (65000 cells), and 100000 x 2 becomes 65536 x 1.
    if (count > kMaxCells) {
        if (xGrid > kMaxCells) xGrid = kMaxCells;
        yGrid = kMaxCells / xGrid;
        std::printf("Matrix %d: grid %d x %d is too large, using %d x %d\n", id, xGrid_, yGrid_,
                    xGrid, yGrid);
        std::fflush(stdout);
        count = static_cast<long long>(xGrid) * yGrid;
    }
    // A previous array is kept, not freed: the listener may still hold it.
    arrays_.emplace_back(new int[count > 0 ? count : 1]());
    cells = arrays_.back().get();
    cellCount = static_cast<int>(count);
    pressedCell_ = -1;
    // The length given is the number of ints, not bytes.
    report(kGui_Buffer_Cells, cells, cellCount);
}

void GuiMatrix::reportCell(int index) {
    // The pair holds the index and then the cell contents, 8 bytes.
    int pair[2] = {index, cells[index]};
    report(kGui_Value_IndexCell, pair, 8);
}

bool GuiMatrix::update(int id_, int valueKind, void* data, int) {
    if (id_ != id) return false;
    // An empty grid or null data is consumed without effect.
    if (cellCount <= 0 || data == nullptr) return true;
    int index = value;
    if (valueKind == kGui_Value_Float) {
        const float f = guiClampUnit(*static_cast<const float*>(data));
        // With 16 cells, 0.5 gives 7, 1.0 gives 15, and 0 gives -1, which is clamped to 0.
        index = guiClampIndex(guiToInt(f * static_cast<float>(cellCount) - 1.0f), 0, cellCount - 1);
    } else if (valueKind == kGui_Value_Int) {
        index = guiClampIndex(*static_cast<const int*>(data), 0, cellCount - 1);
    } else {
        return true;
    }
    // Only a change is reported; the cell contents are not altered.
    if (index != value) {
        value = index;
        reportCell(index);   // the listener hears of it inside its own push
    }
    return true;
}

bool GuiMatrix::mousePressed(int x, int y, int) {
    const ofxVec2f p = mouseToLocal(x, y);
    pressed = isPointInsideMe(p);
    if (!pressed) return false;
    if (cellCount <= 0) return true;
    const ofxVec2f f = mouseToFraction(p);
    // Clamped because the right or bottom edge gives a fraction of 1: in a 4 x 3 grid, f.x 1 gives
    // column 4, which is taken as 3.
    const int column = guiClampIndex(guiToInt(static_cast<float>(xGrid) * f.x), 0, xGrid - 1);
    const int row = guiClampIndex(guiToInt(static_cast<float>(yGrid) * f.y), 0, yGrid - 1);
    const int index = column + xGrid * row;
    if (display == kGui_Mode_Momentary) {
        // Only bit 0 is touched here and below; bit 1 keeps its state.
        cells[index] |= 1;
        pressedCell_ = index;
    } else {
        cells[index] ^= 1;
    }
    value = index;
    reportCell(index);
    return true;
}

// Drags are swallowed while pressed; the cell chosen at the press stays.
bool GuiMatrix::mouseDragged(int, int, int) { return pressed; }

bool GuiMatrix::mouseReleased(int, int, int) {
    const bool was = pressed;
    pressed = false;
    if (was && display == kGui_Mode_Momentary && pressedCell_ >= 0 && pressedCell_ < cellCount) {
        // Clears the pad this press switched on, even if a push moved the current cell.
        int index = pressedCell_;
        pressedCell_ = -1;
        cells[index] &= ~1;
        // The release reports the index with the Int kind, not the index and contents pair.
        report(kGui_Value_Int, &index, 4);
    }
    return was;
}

void GuiMatrix::buildFromXml() {
    ofxXmlSettings& xml = globals->xml;
    const int n = xml.getNumTags("PAD");
    // Without PAD children the cells are left as they are, so a saved all-zero grid, which writes
    // no PADs, does not clear the cells on load.
    if (n > 0) {
        for (int i = 0; i < cellCount; ++i) cells[i] = 0;
        for (int i = 0; i < n; ++i) {
            if (!xml.pushTag("PAD", i)) continue;
            const int index = xml.getValue("INDEX", 0);
            const int v = xml.getValue("VALUE", 0);
            // Indices outside the grid are ignored.
            if (index >= 0 && index < cellCount) cells[index] = v;
            xml.popTag();
        }
    }
    // Reports the restored current cell.
    report(kGui_Value_Int, &value, 4);
}

void GuiMatrix::draw() {
    glPushMatrix();
    glTranslatef(left, top, 0);
    if (!name.empty()) {
        char cell[16];
        std::snprintf(cell, sizeof cell, "%d", value);
        std::string& text = labelText(name);
        text += cell;
        drawParamString(0, 0, text, false);
    }
    drawCover();
    if (cellCount > 0) {
        // Odd spacing insets by one less than its value (spacing 3 gives half 1, an inset of 2);
        // even spacing insets by its full value.
        const int half = spacing / 2;
        const float s = static_cast<float>(spacing);
        // The pitch is the frame size minus one spacing, divided by the count; each pad is the
        // pitch minus the spacing, which leaves gaps between pads.
        const float pitchW = (controlWidth - s) / static_cast<float>(xGrid);
        const float pitchH = (controlHeight - s) / static_cast<float>(yGrid);
        for (int r = 0; r < yGrid; ++r) {
            for (int c = 0; c < xGrid; ++c) {
                const int index = c + xGrid * r;
                const int cell = cells[index];
                const float px = controlX + 2 * half + c * pitchW;
                const float py = controlY + 2 * half + r * pitchH;
                if (cell & 1) {
                    ofFill();
                    GuiGlobals::setColor(globals->BUTTONCOLOR);
                    ofRect(px, py, pitchW - s, pitchH - s);
                }
                ofNoFill();
                // Outline precedence: bit 1 set, then the current cell, then the plain frame
                // colour.
                if (cell & 2)
                    GuiGlobals::setColor(globals->ACTIVECOLOR);
                else if (index == value)
                    GuiGlobals::setColor(globals->AXISCOLOR);
                else
                    GuiGlobals::setColor(globals->FRAMECOLOR);
                ofRect(px, py, pitchW - s, pitchH - s);
            }
        }
    }
    drawFrame();
    glPopMatrix();
}

void GuiMatrix::saveToXml() {
    if (!pushObjectData()) return;
    ofxXmlSettings& xml = globals->xml;
    xml.setValue("XGRID", xGrid);
    xml.setValue("YGRID", yGrid);
    xml.setValue("VALUE", value);
    xml.setValue("SPACING", spacing);
    for (int i = 0; i < cellCount; ++i) {
        if (cells[i] == 0) continue;
        // addTag returns the new PAD's index among its siblings, which is used to enter it.
        const int at = xml.addTag("PAD");
        if (!xml.pushTag("PAD", at)) continue;
        xml.setValue("INDEX", i);
        xml.setValue("VALUE", cells[i]);
        xml.popTag();
    }
    // Closes the OBJECT tag that pushObjectData entered.
    xml.popTag();
}
