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
    // Pointer coordinates are in the parent's space: window pixels (origin
    // top left) for a panel, the panel's own space (origin at its top left
    // corner, whole pixels) for a widget. Reporting means calling the
    // listener through report(), which may rebuild the panels from inside.

    // A value pushed by the application: true when `id` is this element's
    // (a panel: one of its widgets'), which ends the search, even when the
    // kind or the data is not taken. Matrices and curves report the value
    // that results; the other widgets do not report.
    virtual bool update(int id, int valueKind, void* data, int length);
    // Draws in the parent's space (a panel moves the origin to its corner for
    // its widgets); never reports.
    virtual void draw();
    // The pointer moved with a button held: true when this element holds the
    // press, which ends the search. May report the new value.
    virtual bool mouseDragged(int x, int y, int button);
    // True when the press landed on this element's control (a panel: when
    // one of its widgets took it), which ends the search. May report at once
    // (most widgets handle a press as a drag).
    virtual bool mousePressed(int x, int y, int button);
    // True when a press of this element ended here. Every panel hears every
    // release. A momentary button or matrix reports on it, and so does a file
    // list released over its control.
    virtual bool mouseReleased(int x, int y, int button);
    // Called once the element is made from the definition file, with the
    // shared document at its OBJECT: a panel builds its widgets, a widget
    // reads what its kind adds (a switch's texts, a matrix's pads, a curve's
    // points) and reports its starting value, so that the listener hears
    // every element's value at build.
    virtual void buildFromXml();
    // Writes the element into the shared document at its current position;
    // never reports. The mixer never saves its panels: this stays so that a
    // built panel set can be written back and compared with its file.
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
