// Shared set-up of the toolkit tests: a private data folder with fonts, the
// one root with a recording listener, and files written into the data folder.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Gui.h"
#include "GuiPanel.h"
#include "GuiSlider.h"

struct Report {
    int id;
    int kind;
    int length;
    float f = 0;   // kGui_Value_Float
    int i = 0;     // kGui_Value_Int
};

class RecordingListener : public GuiListener {
public:
    void handleGui(int id, int valueKind, void* data, int length) override;
    std::vector<Report> reports;
    // Runs inside handleGui after recording, e.g. to call back into the root.
    std::function<void(const Report&)> hook;
};

// The data folder of this test process (unique, with both default fonts).
const std::string& testDataFolder();
RecordingListener& testListener();
// The root, created on first use with testListener(); resets the listener's
// records and hook.
Gui* testGui();
// Writes text to a file in the data folder; returns its relative path.
std::string writeDataFile(const std::string& relPath, const std::string& text);
// Absolute path of a fixture file.
std::string fixture(const std::string& name);
// Builds from the text (records and hook untouched); asserts nothing.
bool buildText(const std::string& xml, const std::string& name = "case.xml");
// The panel at index i, the widget j of it.
GuiPanel* panelAt(size_t i);
GuiObject* widgetAt(size_t panel, size_t widget);
