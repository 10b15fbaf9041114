// Helpers of the widget tests over the shared toolkit set-up
// (tests/support/toolkit_support.h): definition-file builds of one panel,
// the widgets in it, pointer events and pushes through the root.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Gui.h"
#include "GuiPanel.h"
#include "ofTypes.h"
#include "toolkit_support.h"

namespace wt {

// The shared toolkit set-up: data folder, listener, root, files.
using guitest::dataFolder;
using guitest::gui;
using guitest::listener;
using guitest::writeFile;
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
