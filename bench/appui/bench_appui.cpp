// Interface-area frame times. Makes a data folder under /tmp with 45 short
// clips (ffmpeg CLI), starts the mixer on it and prints per-scene figures.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GuiGlobals.h"
#include "testApp.h"

namespace {

using Clock = std::chrono::steady_clock;

bool sh(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string makeData() {
    // mkdtemp swaps the six X's for a unique suffix and creates the folder. The trailing slash
    // lets later paths be appended to root directly.
    char templ[] = "/tmp/lunarde-bench-appui-XXXXXX";
    std::string root = std::string(mkdtemp(templ)) + "/";
    std::string repo = LUNARDE_REPO_DATA;
    sh("cp -r '" + repo + "/interface' '" + root + "interface'");
    sh("cp '" + repo + "/gui.xml' '" + root + "gui.xml'");
    sh("mkdir -p '" + root + "_videos/many' '" + root + "_videos/few' '" + root + "_3D'");
    // One two-second 160x120 MJPEG movie at 25 fps serves as the thumbnail filler and, through
    // symlinks, as every clip.
    sh("ffmpeg -v error -y -f lavfi -i color=c=0x336699:s=160x120:r=25:d=2 -c:v mjpeg '" + root +
       "interface/null.mov'");
    // The %02d format names the links clip00.mov to clip44.mov in "many"; "few" gets only the
    // first three.
    for (int i = 0; i < 45; i++) {
        char name[64];
        std::snprintf(name, sizeof name, "clip%02d.mov", i);
        sh("ln -s '" + root + "interface/null.mov' '" + root + "_videos/many/" + name + "'");
        if (i < 3) sh("ln -s '" + root + "interface/null.mov' '" + root + "_videos/few/" + name + "'");
    }
    return root;
}

struct Figures { double mean = 0, worst = 0; int frames = 0; };

Figures measure(int frames, const std::function<bool()>& more = nullptr) {
    Figures f;
    double total = 0;
    // Because of short-circuiting, `more` is consulted only after the first `frames` frames. With
    // measure(0, pred), it is checked before every frame.
    for (int i = 0; i < frames || (more && more()); i++) {
        auto t0 = Clock::now();
        ofAppStep(1);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        total += ms;
        f.worst = std::max(f.worst, ms);
        f.frames++;
        // A predicate that never turns false stops after 2001 frames instead of looping forever.
        if (more && f.frames > 2000) break;
    }
    // measure(0) with a predicate that is false at once gives zero frames, so the mean stays 0.
    f.mean = f.frames ? total / f.frames : 0;
    return f;
}

void print(const char* scene, const Figures& f) {
    std::printf("%-34s frames %5d   mean %7.2f ms   worst %7.2f ms\n", scene, f.frames, f.mean, f.worst);
}

}  // namespace

int main() {
    std::string root = makeData();
    setenv("LUNARDE_DATA", root.c_str(), 1);
    setenv("LUNARDE_SERIAL", "/nonexistent", 1);
    ofSetDataPathRoot(root);
    static ofAppGlutWindow window;
    ofSetupOpenGL(&window, 2048, 768, OF_WINDOW);
    testApp* app = new testApp();
    app->oscPort = 0;   // a port the kernel picks, so that runs side by side do not collide
    GuiGlobals::Instance()->listener = app;
    ofAppStart(app);
    // The warm-up figures are discarded.
    measure(90);   // past the splash and the second panel build

    print("idle browser", measure(120));
    app->mouseX = 40;
    app->mouseY = 220;
    print("hover preview", measure(120));
    app->mouseX = app->mouseY = 0;
    app->screenState = SCREEN_HELP;
    print("help screen", measure(120));
    app->screenState = SCREEN_NORMAL;

    // Open the 45-clip folder progressively and count loads per frame.
    for (int i = 0; i < app->folderCount; i++)
        if (app->LNfolderName(i) == "many") app->openFolder = i;
    // Each measured frame's update then calls LNchangeFolderStep for as long as thumbLoading is
    // nonzero.
    app->LNchangeFolderStepPrepare();
    int most = 0, last = 0;
    Figures loading = measure(0, [&] {
        // The gain since the previous check is one frame's loads. For example, counts 0, 1, 2, 4
        // give most = 2.
        most = std::max(most, app->thumbLoadCount - last);
        last = app->thumbLoadCount;
        return app->thumbLoading != 0;
    });
    print("loading 45 thumbnails", loading);
    std::printf("%-34s %d\n", "most thumbnails loaded in a frame", most);

    ofAppStop();
    // Removes the generated data folder, including the symlinks and the copied interface.
    sh("rm -rf '" + root + "'");
    return 0;
}
