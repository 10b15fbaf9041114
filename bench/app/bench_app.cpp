// Prints the cost of a mixer frame with every layer shown on the repo's data
// folder (or LUNARDE_DATA): milliseconds per frame and main-thread heap
// allocations per frame, for the whole frame and for the layer steps alone.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "main_thread_allocations.h"
#include "reference_scene.h"
#include "testApp.h"

using namespace mainThreadAllocations;

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    if (frames < 1) frames = 300;
    mainThread = std::this_thread::get_id();
    if (!getenv("LUNARDE_CAMERA")) setenv("LUNARDE_CAMERA", referencescene::kCamera, 1);
    if (!getenv("LUNARDE_SERIAL")) setenv("LUNARDE_SERIAL", "/nonexistent/lunarde-serial", 1);

    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 2048, 768, OF_WINDOW);
    testApp* app = new testApp();
    if (!getenv("LUNARDE_OSC_PORT")) app->oscPort = 0;   // a port the kernel picks
    ofAppStart(app);
    ofAppStep(90);   // past the splash and the panel rebuilds

    // Every layer shown, inverted where it can be, with blending modes.
    referencescene::showLayers(*app, 4, true);
    app->LNinitWebcam();
    referencescene::addEveryEffect(*app);
    ofAppStep(30);

    auto run = [&](const char* what, auto&& step) {
        count = 0;
        counting = true;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; i++) step();
        auto t1 = std::chrono::steady_clock::now();
        counting = false;
        double ms = std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
        printf("%-34s %8.2f ms/frame %10.2f allocations/frame\n", what, ms, double(count) / frames);
    };
    printf("\n%d frames at interface %dx%d, output %dx%d\n", frames, app->faceWidth, app->faceHeight, app->outWidth,
           app->outHeight);
    run("whole frame (update, draw)", [] { ofAppStep(1); });
    run("layer steps only", [&] { app->LNdrawLayers(); });
    ofAppStop();
    return 0;
}
