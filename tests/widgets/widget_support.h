// Shared set-up of the widget tests: a private data folder with fonts, the one
// root with a listener that copies every report, and definition-file builds.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Gui.h"
#include "GuiPanel.h"
#include "ofTypes.h"

// One report, with its payload copied while the call lasted.
struct Report {
    int id = 0;
    int kind = 0;
    int length = 0;
    void* data = nullptr;   // the pointer as handed over (buffers stay valid)
    bool b = false;
    int i = 0;
    float f = 0;
    int pair[2] = {0, 0};
    ofxVec2f point;
    ofRGBA color;
    std::string text;
    int pushDepth = 0;   // how many Gui::update calls of the test were running
};

class RecordingListener : public GuiListener {
public:
    void handleGui(int id, int valueKind, void* data, int length) override;
    std::vector<Report> reports;
    std::function<void(const Report&)> hook;   // runs after recording
};

namespace wt {

// The data folder of this process (unique, removed at exit, with fonts).
const std::string& dataFolder();
RecordingListener& listener();
// The root; clears the listener's records and hook.
Gui* gui();
// Writes a file under the data folder; returns its relative path.
std::string writeFile(const std::string& relPath, const std::string& text);
// Builds a definition file holding one unnamed panel at (0, 0) with border 0
// and spacing 0 around `widgets` (XML of OBJECT elements); clears the records.
bool buildPanel(const std::string& widgets, const std::string& file = "case.xml");
// The widget at index i of the first panel, as type T (null if absent).
template <class T> T* widget(size_t i = 0) {
    Gui* g = Gui::Instance(nullptr);
    if (g->panels.empty()) return nullptr;
    auto* panel = static_cast<GuiPanel*>(g->panels[0]);
    if (i >= panel->widgets.size()) return nullptr;
    return dynamic_cast<T*>(panel->widgets[i]);
}
size_t widgetCount();

// Pointer events and pushes through the root, in window coordinates.
void press(int x, int y, int button = 0);
void drag(int x, int y, int button = 0);
void release(int x, int y, int button = 0);
void push(int id, int kind, void* data, int length);
std::vector<Report>& reports();
void clearReports();

}  // namespace wt
