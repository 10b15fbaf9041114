// The panel's factories and definition-file readers of the widget set
// (every widget type but the slider).
#include "GuiButton.h"
#include "GuiColor.h"
#include "GuiFiles.h"
#include "GuiKnob.h"
#include "GuiMatrix.h"
#include "GuiPanel.h"
#include "GuiPoints.h"
#include "GuiScope.h"
#include "GuiSwitch.h"
#include "GuiXYPad.h"

// Each factory passes its arguments straight to addWidget, which places the widget under the last
// one and grows the panel. The widget stays owned by the panel.
GuiKnob* GuiPanel::addKnob(int id_, std::string name_, int width_, int height_, float min,
                           float max, float value, int display_, int steps_) {
    return addWidget<GuiKnob>(id_, name_, width_, height_, min, max, value, display_, steps_);
}

GuiButton* GuiPanel::addButton(int id_, std::string name_, int width_, int height_, bool value,
                               int mode) {
    return addWidget<GuiButton>(id_, name_, width_, height_, value, mode);
}

GuiSwitch* GuiPanel::addSwitch(int id_, std::string name_, int width_, int height_, int min,
                               int max, int value, const std::string* labels) {
    return addWidget<GuiSwitch>(id_, name_, width_, height_, min, max, value, labels);
}

GuiScope* GuiPanel::addScope(int id_, std::string name_, int width_, int height_, int length,
                             ofxVec2f value, int mode) {
    return addWidget<GuiScope>(id_, name_, width_, height_, length, value, mode);
}

GuiMatrix* GuiPanel::addMatrix(int id_, std::string name_, int width_, int height_, int xGrid,
                               int yGrid, int value, int mode, int spacing_) {
    return addWidget<GuiMatrix>(id_, name_, width_, height_, xGrid, yGrid, value, mode, spacing_);
}

GuiColor* GuiPanel::addColor(int id_, std::string name_, int width_, int height_, ofRGBA value,
                             int mode) {
    return addWidget<GuiColor>(id_, name_, width_, height_, value, mode);
}

GuiXYPad* GuiPanel::addXYPad(int id_, std::string name_, int width_, int height_, ofxVec2f min,
                             ofxVec2f max, ofxVec2f value, int display_, int steps_) {
    return addWidget<GuiXYPad>(id_, name_, width_, height_, min, max, value, display_, steps_);
}

GuiPoints* GuiPanel::addPoints(int id_, std::string name_, int width_, int height_, ofxVec2f min,
                               ofxVec2f max, ofxVec2f value, int display_, int steps_) {
    return addWidget<GuiPoints>(id_, name_, width_, height_, min, max, value, display_, steps_);
}

GuiFiles* GuiPanel::addFiles(int id_, std::string name_, int width_, int height_,
                             std::string value, std::string subPath, std::string suffix) {
    return addWidget<GuiFiles>(id_, name_, width_, height_, value, subPath, suffix);
}

namespace {
struct PointTags {
    ofxVec2f min, max, value;
};

// Reads the six per-axis tags shared by XY pads and curves; a missing tag reads as 0.
PointTags readPointTags(const GuiGlobals* g) {
    PointTags p;
    p.min.x = g->readFloat("MIN_X", 0);
    p.min.y = g->readFloat("MIN_Y", 0);
    p.max.x = g->readFloat("MAX_X", 0);
    p.max.y = g->readFloat("MAX_Y", 0);
    p.value.x = g->readFloat("VALUE_X", 0);
    p.value.y = g->readFloat("VALUE_Y", 0);
    return p;
}
}  // namespace

GuiObject* GuiPanel::readXYPad(const GuiWidgetTags& t) {
    const PointTags p = readPointTags(globals);
    return addXYPad(t.id, t.name, t.width, t.height, p.min, p.max, p.value, t.display, t.steps);
}

// A curve gets the same tags as an XY pad; its own points are read afterwards by its buildFromXml,
// which the panel calls on the returned widget.
GuiObject* GuiPanel::readPoints(const GuiWidgetTags& t) {
    const PointTags p = readPointTags(globals);
    return addPoints(t.id, t.name, t.width, t.height, p.min, p.max, p.value, t.display, t.steps);
}

// Any nonzero VALUE counts as on.
GuiObject* GuiPanel::readButton(const GuiWidgetTags& t) {
    const bool value = globals->readInt("VALUE", 0) != 0;
    return addButton(t.id, t.name, t.width, t.height, value, t.mode);
}

GuiObject* GuiPanel::readFiles(const GuiWidgetTags& t) {
    const std::string subPath = globals->readString("SUBPATH", "");
    const std::string suffix = globals->readString("SUFFIX", "");
    // The starting value passed is globals->xmlFile, the current definition file, not a tag of the
    // element; SUBPATH and SUFFIX default to empty.
    return addFiles(t.id, t.name, t.width, t.height, globals->xmlFile, subPath, suffix);
}

GuiObject* GuiPanel::readColor(const GuiWidgetTags& t) {
    // VALUE is read as text by readColor, which falls back to the given default when the tag is
    // missing.
    const ofRGBA value = globals->readColor("VALUE", "FFFFFFFF");
    return addColor(t.id, t.name, t.width, t.height, value, t.mode);
}

GuiObject* GuiPanel::readMatrix(const GuiWidgetTags& t) {
    const int xGrid = globals->readInt("XGRID", 0);
    const int yGrid = globals->readInt("YGRID", 0);
    const int value = globals->readInt("VALUE", 0);
    // The element's own SPACING is passed to the matrix as its spacing argument; it is separate
    // from the panel's spacing.
    const int gap = globals->readInt("SPACING", 0);
    return addMatrix(t.id, t.name, t.width, t.height, xGrid, yGrid, value, t.mode, gap);
}

GuiObject* GuiPanel::readScope(const GuiWidgetTags& t) {
    const int length = globals->readInt("LENGTH", 0);
    // The starting cursor comes from VALUE_X and VALUE_Y, while LENGTH sets the sample count in
    // init.
    const ofxVec2f value(globals->readFloat("VALUE_X", 0), globals->readFloat("VALUE_Y", 0));
    return addScope(t.id, t.name, t.width, t.height, length, value, t.mode);
}

// Reads the same MIN, MAX and VALUE tags as readSlider.
GuiObject* GuiPanel::readKnob(const GuiWidgetTags& t) {
    const float min = globals->readFloat("MIN", 0);
    const float max = globals->readFloat("MAX", 0);
    const float value = globals->readFloat("VALUE", 0);
    return addKnob(t.id, t.name, t.width, t.height, min, max, value, t.display, t.steps);
}

GuiObject* GuiPanel::readSwitch(const GuiWidgetTags& t) {
    // Read as numbers, then truncated toward zero to whole positions.
    const int min = guiToInt(globals->readFloat("MIN", 0));
    // Example: MIN -1.5 and MAX 3.9 give the positions -1 and 3.
    const int max = guiToInt(globals->readFloat("MAX", 0));
    const int value = guiToInt(globals->readFloat("VALUE", 0));
    // No labels are passed here; the switch reads its texts in its own buildFromXml, which the
    // panel calls next.
    return addSwitch(t.id, t.name, t.width, t.height, min, max, value, nullptr);
}
