// Base class of panels and widgets: common fields, the seven virtual slots,
// hit testing, coordinate conversion, label drawing and number formatting.
#pragma once
#include <string>

#include "GuiGlobals.h"
#include "GuiTypes.h"
#include "ofTypes.h"

class GuiObject {
public:
    GuiObject();
    // Panels own their widgets and a rebuild frees the previous panels.
    virtual ~GuiObject() = default;
    GuiObject(const GuiObject&) = delete;
    GuiObject& operator=(const GuiObject&) = delete;

    // The seven slots, in this order; every subclass overrides all of them.
    virtual bool update(int id, int valueKind, void* data, int length);
    virtual void draw();
    virtual bool mouseDragged(int x, int y, int button);
    virtual bool mousePressed(int x, int y, int button);
    virtual bool mouseReleased(int x, int y, int button);
    virtual void buildFromXml();
    virtual void saveToXml();

    // Geometry.
    void setControlRegion(int x, int y, int w, int h);
    bool isPointInsideMe(ofxVec2f p) const;
    ofxVec2f mouseToLocal(int x, int y) const;
    // Clamped into the control region; an axis of zero size gives 0.
    ofxVec2f mouseToFraction(ofxVec2f p) const;
    ofxVec2f fractionToLocal(ofxVec2f f) const;

    // Text in the head / param font and TEXTCOLOR, plus the style offsets.
    void drawHeadString(float x, float y, const std::string& text, bool centre);
    void drawParamString(float x, float y, const std::string& text, bool centre);

    static std::string floatToString(float v, int displayCode);
    static std::string pointToString(ofxVec2f p, int displayCode);
    // The same texts appended to out, which keeps its capacity between frames.
    static void appendFloat(std::string& out, float v, int displayCode);
    static void appendPoint(std::string& out, ofxVec2f p, int displayCode);
    // "name: " in one buffer shared by the widgets' draw, all on the main
    // thread, so a steady frame's labels do not allocate.
    static std::string& labelText(const std::string& name);

    // Adds an OBJECT with the common fields to the shared document at its
    // current position; returns its index among its OBJECT siblings.
    int saveObjectData();

    // Calls the listener with this element's id (no-op without a listener).
    void report(int valueKind, void* data, int length);

    int id;
    int type;
    int display;
    int steps;
    std::string name;
    float left, top;
    float width, height;
    float controlX, controlY, controlWidth, controlHeight;
    float controlRight, controlBottom;
    bool pressed;
    GuiGlobals* globals;

protected:
    // Shared start of a widget's init: the common fields, with a text line of
    // PARAMHEIGHT above the control when the widget has a name.
    void initLabelled(int id, const std::string& name, int x, int y, int width, int height);
    // saveObjectData, then enters the new OBJECT; false if it cannot be entered.
    bool pushObjectData();
    // Filled cover under the control region, and its outline on top.
    void drawCover();
    void drawFrame();
    // A press inside the control is handled as a drag at once.
    bool pressAndDrag(int x, int y, int button);
    // Ends a press; true if one was in progress.
    bool endPress();

private:
    void drawString(ofTrueTypeFont& font, int xoff, int yoff, float x, float y,
                    const std::string& text, bool centre);
};
