// A panel: a rectangle with optional title and border holding a vertical
// stack of widgets, which it creates, lays out, owns and routes events to.
//
// Source split:
//   GuiPanel.cpp         (toolkit core) init, the seven slots, the stacking
//                        helpers, the per-type dispatch of the panel reader,
//                        addSlider and readSlider.
//   GuiPanel_widgets.cpp (widget set) the other nine factories addKnob ..
//                        addFiles and their readers readKnob .. readFiles.
//
// Per-type build: buildFromXml reads the common tags of each widget element
// into GuiWidgetTags, picks the reader by TYPE (SLIDER, XYPAD, POINTS, BUTTON,
// FILES, COLOR, MATRIX, SCOPE, KNOB, SWITCH, first match), and the reader
// reads the type's own tags from globals->xml (which stands inside the widget
// element) and calls its factory, returning the new widget. The panel then
// calls the widget's buildFromXml. Every factory goes through addWidget:
// new widget, init at (nextWidgetX(), nextWidgetY()), appendWidget.
#pragma once
#include <string>
#include <vector>

#include "GuiObject.h"

class GuiSlider;
class GuiKnob;
class GuiButton;
class GuiSwitch;
class GuiScope;
class GuiMatrix;
class GuiColor;
class GuiXYPad;
class GuiPoints;
class GuiFiles;

// Common tags of a widget element, read in this order by the panel reader.
struct GuiWidgetTags {
    int id = 0;
    std::string type;
    std::string name;
    int width = 0;
    int height = 0;
    int display = 0;
    int steps = 0;
    int mode = 0;
};

class GuiPanel : public GuiObject {
public:
    GuiPanel();
    ~GuiPanel() override;   // frees its widgets

    void init(int id, std::string name, int x, int y, int border, int spacing);

    // Factories (GuiPanel.cpp: addSlider; GuiPanel_widgets.cpp: the rest).
    GuiSlider* addSlider(int id, std::string name, int width, int height,
                         float min, float max, float value, int display, int steps);
    GuiKnob* addKnob(int id, std::string name, int width, int height,
                     float min, float max, float value, int display, int steps);
    GuiButton* addButton(int id, std::string name, int width, int height,
                         bool value, int mode);
    GuiSwitch* addSwitch(int id, std::string name, int width, int height,
                         int min, int max, int value, const std::string* labels);
    GuiScope* addScope(int id, std::string name, int width, int height,
                       int length, ofxVec2f value, int mode);
    GuiMatrix* addMatrix(int id, std::string name, int width, int height,
                         int xGrid, int yGrid, int value, int mode, int spacing);
    GuiColor* addColor(int id, std::string name, int width, int height,
                       ofRGBA value, int mode);
    GuiXYPad* addXYPad(int id, std::string name, int width, int height,
                       ofxVec2f min, ofxVec2f max, ofxVec2f value, int display, int steps);
    GuiPoints* addPoints(int id, std::string name, int width, int height,
                         ofxVec2f min, ofxVec2f max, ofxVec2f value, int display, int steps);
    GuiFiles* addFiles(int id, std::string name, int width, int height,
                       std::string value, std::string subPath, std::string suffix);

    bool update(int id, int valueKind, void* data, int length) override;
    void draw() override;
    bool mouseDragged(int x, int y, int button) override;
    bool mousePressed(int x, int y, int button) override;
    bool mouseReleased(int x, int y, int button) override;
    void buildFromXml() override;
    void saveToXml() override;

    // Stacking: where the next widget goes, and adding a widget made there
    // (appends it, grows the panel, resets the control region).
    int nextWidgetX() const;
    int nextWidgetY() const;
    void appendWidget(GuiObject* widget);

    // Per-type readers: read the type's own tags and call the factory.
    // GuiPanel.cpp: readSlider; GuiPanel_widgets.cpp: the rest.
    GuiObject* readSlider(const GuiWidgetTags& t);
    GuiObject* readXYPad(const GuiWidgetTags& t);
    GuiObject* readPoints(const GuiWidgetTags& t);
    GuiObject* readButton(const GuiWidgetTags& t);
    GuiObject* readFiles(const GuiWidgetTags& t);
    GuiObject* readColor(const GuiWidgetTags& t);
    GuiObject* readMatrix(const GuiWidgetTags& t);
    GuiObject* readScope(const GuiWidgetTags& t);
    GuiObject* readKnob(const GuiWidgetTags& t);
    GuiObject* readSwitch(const GuiWidgetTags& t);

    int border = 0;
    int spacing = 0;
    std::vector<GuiObject*> widgets;

private:
    void resetControlRegion();
    // The body of every factory: a W made below the last widget, then appended.
    template <class W, class... Args>
    W* addWidget(int id_, const std::string& name_, int width_, int height_, Args... args) {
        auto* w = new W;
        w->init(id_, name_, nextWidgetX(), nextWidgetY(), width_, height_, args...);
        appendWidget(w);
        return w;
    }
};
