// The toolkit tests' shared set-up (tests/gui and tests/widgets): a private
// data folder with fonts, the one root with a recording listener, and files
// written into the data folder. One Report and one RecordingListener for
// both, so that the two test libraries cannot disagree on their layout.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Gui.h"
#include "ofTypes.h"

// One report, with its payload copied while the call lasted.
struct Report {
    int id = 0;
    int kind = 0;
    int length = 0;
    void* data = nullptr;   // the pointer as handed over (buffers stay valid)
    bool b = false;         // kGui_Value_Bool
    int i = 0;              // kGui_Value_Int
    float f = 0;            // kGui_Value_Float
    int pair[2] = {0, 0};   // kGui_Value_IndexCell
    ofxVec2f point;         // kGui_Value_Point
    ofRGBA color;           // kGui_Value_Color
    std::string text;       // kGui_Value_String
    int pushDepth = 0;      // how many pushes of the test were running (see pushDepth below)
};

class RecordingListener : public GuiListener {
public:
    void handleGui(int id, int valueKind, void* data, int length) override;
    std::vector<Report> reports;
    // Runs inside handleGui after recording, e.g. to call back into the root.
    std::function<void(const Report&)> hook;
    // Raised by a test around its own Gui::update calls; copied into each report.
    int pushDepth = 0;
};

namespace guitest {

// The data folder of this test process (unique, with both default fonts,
// removed at exit); the toolkit's data root.
const std::string& dataFolder();
RecordingListener& listener();
// The root, created on first use with listener(); clears the listener's
// records and hook.
Gui* gui();
// Writes text to a file under the data folder; returns its relative path.
std::string writeFile(const std::string& relPath, const std::string& text);

}  // namespace guitest
