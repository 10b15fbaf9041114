/*
 * Gives the toolkit tests one data folder with fonts, one RecordingListener and the Gui root built
 * with it. dataFolder and listener return function-local statics, made on first call and kept to
 * program exit. gui() makes sure the folder exists and the data root is set before the root is
 * first obtained, then resets the listener. handleGui copies each payload by its kind, so a report
 * stays readable after the call.
 */
#include "toolkit_support.h"

#include <filesystem>
#include <fstream>

#include "ofUtils.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

void RecordingListener::handleGui(int id, int valueKind, void* data, int length) {
    Report r;
    r.id = id;
    r.kind = valueKind;
    r.length = length;
    r.data = data;
    r.pushDepth = pushDepth;
    if (data) {
        // With null data or an unknown kind, only id, kind, length, the pointer and pushDepth are
        // kept; the payload fields stay at their defaults.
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

namespace guitest {

namespace {

// Both names the toolkit loads, from the first font of these on the machine.
struct FontFolder {
    testsupport::TempDir dir{"lunarde-gui"};
    FontFolder() {
        fs::create_directories(dir / "interface/fonts");
        // The first candidate font found is copied under both names and the search stops. If none
        // exists, the fonts folder stays empty; copy errors are left in ec.
        for (const char* c : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                              "/usr/share/fonts/truetype/freefont/FreeSans.ttf"}) {
            std::error_code ec;
            if (!fs::exists(c, ec)) continue;
            for (const char* name : {"verdana.ttf", "automat.ttf"})
                fs::copy_file(c, dir / ("interface/fonts/" + std::string(name)), fs::copy_options::overwrite_existing,
                              ec);
            break;
        }
        // The data root ends with a slash.
        ofSetDataPathRoot(dir.path() + "/");
    }
};

}  // namespace

const std::string& dataFolder() {
    static FontFolder folder;
    return folder.dir.path();
}

RecordingListener& listener() {
    static RecordingListener l;
    return l;
}

Gui* gui() {
    // This must come before Gui::Instance so the fonts and data root are in place.
    dataFolder();   // fonts are loaded from it when the root first appears
    Gui* g = Gui::Instance(&listener());
    // Cleared after Instance, so anything reported while obtaining the root is dropped as well.
    listener().reports.clear();
    listener().hook = nullptr;
    return g;
}

std::string writeFile(const std::string& relPath, const std::string& text) {
    const fs::path p = fs::path(dataFolder()) / relPath;
    fs::create_directories(p.parent_path());
    // The temporary stream writes and closes at the end of the statement; write errors are not
    // checked.
    std::ofstream(p) << text;
    return relPath;
}

}  // namespace guitest
