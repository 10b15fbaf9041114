// gui_bench [definition file] [rounds]: mean build time of the file and the
// cost of routing a push and a press/drag/release through its panels.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Gui.h"
#include "GuiPanel.h"
#include "ofUtils.h"

namespace {
struct Quiet : GuiListener {
    long reports = 0;
    void handleGui(int, int, void*, int) override { ++reports; }
};

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

int main(int argc, char** argv) {
    ofSetDataPathRoot(ofGetEnv("LUNARDE_DATA", GUI_BENCH_DATA));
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
