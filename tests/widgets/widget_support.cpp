#include "widget_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ofUtils.h"

namespace fs = std::filesystem;

namespace {
int g_pushDepth = 0;

std::string makeFolder() {
    std::string tmpl = (fs::temp_directory_path() / "lunarde-widgets-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return std::string();
    std::string root(buf.data());
    fs::create_directories(root + "/interface/fonts");
    const char* candidates[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                                "/usr/share/fonts/truetype/freefont/FreeSans.ttf"};
    for (const char* c : candidates) {
        std::error_code ec;
        if (!fs::exists(c, ec)) continue;
        fs::copy_file(c, root + "/interface/fonts/verdana.ttf", ec);
        fs::copy_file(c, root + "/interface/fonts/automat.ttf", ec);
        break;
    }
    return root;
}

struct Folder {
    std::string path = makeFolder();
    ~Folder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};
}  // namespace

void RecordingListener::handleGui(int id, int valueKind, void* data, int length) {
    Report r;
    r.id = id;
    r.kind = valueKind;
    r.length = length;
    r.data = data;
    r.pushDepth = g_pushDepth;
    if (data) {
        switch (valueKind) {
            case kGui_Value_Bool: r.b = *static_cast<bool*>(data); break;
            case kGui_Value_Int: r.i = *static_cast<int*>(data); break;
            case kGui_Value_Float: r.f = *static_cast<float*>(data); break;
            case kGui_Value_IndexCell:
                r.pair[0] = static_cast<int*>(data)[0];
                r.pair[1] = static_cast<int*>(data)[1];
                break;
            case kGui_Value_Point: r.point = *static_cast<ofxVec2f*>(data); break;
            case kGui_Value_Color: r.color = *static_cast<ofRGBA*>(data); break;
            case kGui_Value_String: r.text = *static_cast<std::string*>(data); break;
            default: break;
        }
    }
    reports.push_back(r);
    if (hook) hook(r);
}

namespace wt {

const std::string& dataFolder() {
    static Folder folder;
    static bool set = [] {
        ofSetDataPathRoot(folder.path);
        return true;
    }();
    (void)set;
    return folder.path;
}

RecordingListener& listener() {
    static RecordingListener l;
    return l;
}

Gui* gui() {
    dataFolder();   // fonts are loaded from it when the root first appears
    Gui* g = Gui::Instance(&listener());
    listener().reports.clear();
    listener().hook = nullptr;
    return g;
}

std::string writeFile(const std::string& relPath, const std::string& text) {
    const fs::path p = fs::path(dataFolder()) / relPath;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return relPath;
}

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
    return static_cast<GuiPanel*>(g->panels[0])->widgets.size();
}

void press(int x, int y, int button) { Gui::Instance(nullptr)->mousePressed(x, y, button); }
void drag(int x, int y, int button) { Gui::Instance(nullptr)->mouseDragged(x, y, button); }
void release(int x, int y, int button) { Gui::Instance(nullptr)->mouseReleased(x, y, button); }

void push(int id, int kind, void* data, int length) {
    ++g_pushDepth;
    Gui::Instance(nullptr)->update(id, kind, data, length);
    --g_pushDepth;
}

std::vector<Report>& reports() { return listener().reports; }
void clearReports() { listener().reports.clear(); }

}  // namespace wt
