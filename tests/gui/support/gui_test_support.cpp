#include "gui_test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ofUtils.h"

namespace fs = std::filesystem;

void RecordingListener::handleGui(int id, int valueKind, void* data, int length) {
    Report r{id, valueKind, length};
    if (valueKind == kGui_Value_Float) r.f = *static_cast<float*>(data);
    if (valueKind == kGui_Value_Int) r.i = *static_cast<int*>(data);
    reports.push_back(r);
    if (hook) hook(r);
}

namespace {
struct DataFolder {
    std::string path;
    DataFolder() {
        std::string tmpl = (fs::temp_directory_path() / "lunarde-gui-XXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        path = made ? made : "/tmp";
        fs::create_directories(fs::path(path) / "interface" / "fonts");
        const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        for (const char* name : {"verdana.ttf", "automat.ttf"})
            fs::copy_file(font, fs::path(path) / "interface" / "fonts" / name,
                          fs::copy_options::overwrite_existing);
        ofSetDataPathRoot(path + "/");
    }
    ~DataFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};
}  // namespace

const std::string& testDataFolder() {
    static DataFolder folder;
    return folder.path;
}

RecordingListener& testListener() {
    static RecordingListener listener;
    return listener;
}

Gui* testGui() {
    testDataFolder();
    Gui* gui = Gui::Instance(&testListener());
    testListener().reports.clear();
    testListener().hook = nullptr;
    return gui;
}

std::string writeDataFile(const std::string& relPath, const std::string& text) {
    const fs::path full = fs::path(testDataFolder()) / relPath;
    fs::create_directories(full.parent_path());
    std::ofstream(full) << text;
    return relPath;
}

std::string fixture(const std::string& name) { return std::string(GUI_TEST_FIXTURES) + "/" + name; }

bool buildText(const std::string& xml, const std::string& name) {
    testDataFolder();
    const std::string path = writeDataFile(name, xml);
    return Gui::Instance(&testListener())->buildFromXml(path);
}

GuiPanel* panelAt(size_t i) {
    Gui* gui = Gui::Instance(nullptr);
    return i < gui->panels.size() ? static_cast<GuiPanel*>(gui->panels[i]) : nullptr;
}

GuiObject* widgetAt(size_t panel, size_t widget) {
    GuiPanel* p = panelAt(panel);
    return p && widget < p->widgets.size() ? p->widgets[widget] : nullptr;
}
