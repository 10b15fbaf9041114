/*
 * Implements the wt helpers over the root singleton. buildPanel writes a one-panel definition
 * around the given widgets and builds it. The other helpers forward pointer events and pushes to
 * the root, or read the first panel's widgets and the listener's reports.
 */
#include "widget_support.h"

namespace wt {

bool buildPanel(const std::string& widgets, const std::string& file) {
    Gui* g = gui();
    writeFile(file, "<UI><ISACTIVE>1</ISACTIVE><DOUPDATE>1</DOUPDATE>"
                    "<OBJECT><TYPE>PANEL</TYPE><LEFT>0</LEFT><TOP>0</TOP>" +
                        widgets + "</OBJECT></UI>");
    const bool ok = g->buildFromXml(file);
    return ok;
}

size_t widgetCount() {
    Gui* g = Gui::Instance(nullptr);
    if (g->panels.empty()) return 0;
    // Only the widgets of the first panel are counted.
    return static_cast<GuiPanel*>(g->panels[0])->widgets.size();
}

void press(int x, int y, int button) { Gui::Instance(nullptr)->mousePressed(x, y, button); }
void drag(int x, int y, int button) { Gui::Instance(nullptr)->mouseDragged(x, y, button); }
void release(int x, int y, int button) { Gui::Instance(nullptr)->mouseReleased(x, y, button); }

void push(int id, int kind, void* data, int length) {
    // pushDepth is nonzero exactly while the root handles this push, including any reports it
    // makes.
    ++listener().pushDepth;
    Gui::Instance(nullptr)->update(id, kind, data, length);
    --listener().pushDepth;
}

std::vector<Report>& reports() { return listener().reports; }
void clearReports() { listener().reports.clear(); }

}  // namespace wt
