// gui_bench [definition file] [rounds]: mean build time of the file and the
// cost of routing a push and a press/drag/release through its panels.
// gui_bench scale [largest]: build time of generated files of 10,000 up to
// `largest` (default 100,000) panels, and of one panel with as many widgets;
// a steady time per element means the build is linear in the file's size.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Gui.h"
#include "GuiPanel.h"
#include "ofUtils.h"
#include "ofxXmlSettings.h"

namespace {
struct Quiet : GuiListener {
    long reports = 0;
    void handleGui(int, int, void*, int) override { ++reports; }
};

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

// Builds generated files of n elements: n panels of one slider each, and one
// panel of n sliders.
int scale(Gui* gui, int largest) {
    const std::string dir = (std::filesystem::temp_directory_path() / "lunarde-gui-bench").string();
    std::filesystem::create_directories(dir);
    const std::string slider =
        "<OBJECT><ID>16</ID><TYPE>SLIDER</TYPE><NAME>s</NAME><WIDTH>100</WIDTH><HEIGHT>10</HEIGHT>"
        "<MIN>0</MIN><MAX>1</MAX><VALUE>0.5</VALUE></OBJECT>";
    std::printf("%-28s %8s %10s %12s %10s\n", "file", "elements", "build ms", "us/element", "parse ms");
    for (int n : {10000, 30000, 100000, 300000}) {
        if (n > largest) break;
        for (int manyPanels = 1; manyPanels >= 0; --manyPanels) {
            std::string text = "<UI><ISACTIVE>1</ISACTIVE>";
            text.reserve(size_t(n) * 200);
            if (manyPanels) {
                for (int i = 0; i < n; ++i)
                    text += "<OBJECT><ID>1</ID><TYPE>PANEL</TYPE><LEFT>10</LEFT><TOP>10</TOP>" + slider + "</OBJECT>";
            } else {
                text += "<OBJECT><ID>1</ID><TYPE>PANEL</TYPE><LEFT>10</LEFT><TOP>10</TOP>";
                for (int i = 0; i < n; ++i) text += slider;
                text += "</OBJECT>";
            }
            text += "</UI>";
            const std::string file = dir + "/scale.xml";
            std::ofstream(file) << text;
            // The parse alone (TinyXML), then the whole build (parse included).
            double parseMs = 0;
            {
                ofxXmlSettings alone;
                const auto t0 = std::chrono::steady_clock::now();
                if (!alone.loadFile(file)) return 1;
                parseMs = msSince(t0);
            }
            const auto t0 = std::chrono::steady_clock::now();
            if (!gui->buildFromXml(file)) return 1;
            const double ms = msSince(t0);
            char what[64];
            std::snprintf(what, sizeof what, "%d %s", n, manyPanels ? "panels of 1 slider" : "sliders in 1 panel");
            std::printf("%-28s %8d %10.1f %12.2f %10.1f\n", what, manyPanels ? 2 * n : n, ms,
                        ms * 1000.0 / (manyPanels ? 2 * n : n), parseMs);
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}

int main(int argc, char** argv) {
    ofSetDataPathRoot(ofGetEnv("LUNARDE_DATA", GUI_BENCH_DATA));
    if (argc > 1 && std::string(argv[1]) == "scale") {
        Quiet listener;
        return scale(Gui::Instance(&listener), argc > 2 ? std::atoi(argv[2]) : 100000);
    }
    const std::string file = argc > 1 ? argv[1] : "interface/gui_LN_Eng.xml";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    Quiet listener;
    Gui* gui = Gui::Instance(&listener);

    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        if (!gui->buildFromXml(file)) return 1;
    const double buildMs = msSince(t0) / rounds;

    size_t widgets = 0;
    for (GuiObject* p : gui->panels) widgets += static_cast<GuiPanel*>(p)->widgets.size();
    gui->isActive = true;

    // A push for an id no widget has walks every widget.
    const int pushes = 100000;
    float v = 0.5f;
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < pushes; ++i) gui->update(100000, kGui_Value_Float, &v, 4);
    const double pushUs = msSince(t0) * 1000.0 / pushes;

    long events = 0;
    t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        for (GuiObject* po : gui->panels) {
            auto* p = static_cast<GuiPanel*>(po);
            for (GuiObject* w : p->widgets) {
                const int x = int(p->left + w->left + w->controlX + 1);
                const int y = int(p->top + w->top + w->controlY + 1);
                gui->mousePressed(x, y, 0);
                gui->mouseDragged(x + 5, y, 0);
                gui->mouseReleased(x + 5, y, 0);
                events += 3;
            }
        }
    const double eventUs = events ? msSince(t0) * 1000.0 / events : 0;

    std::printf("file %s: %zu panels, %zu widgets\n", file.c_str(), gui->panels.size(), widgets);
    std::printf("build          %.3f ms (mean of %d)\n", buildMs, rounds);
    std::printf("push, no taker %.3f us\n", pushUs);
    std::printf("pointer event  %.3f us (%ld events, %ld reports)\n", eventUs, events,
                listener.reports);
    return 0;
}
