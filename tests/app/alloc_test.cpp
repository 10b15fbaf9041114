// A steady frame of the mixer on the repo's data folder, every layer shown,
// takes nothing from the heap on the main thread: its buffers, textures and
// texts are reused once the first frames have grown them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "GuiGlobals.h"
#include "main_thread_allocations.h"
#include "testApp.h"

using namespace mainThreadAllocations;

TEST(SteadyFrame, AllocatesNothingOnTheMainThread) {
    setenv("LUNARDE_DATA", LUNARDE_REPO_DATA, 1);
    setenv("LUNARDE_SERIAL", "/nonexistent/lunarde-serial", 1);
    setenv("LUNARDE_OSC_PORT", std::to_string(20000 + getpid() % 30000).c_str(), 1);
    mainThread = std::this_thread::get_id();

    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 2048, 768, OF_WINDOW);
    testApp* app = new testApp();
    GuiGlobals::Instance()->listener = app;
    ofAppStart(app);
    ofAppStep(90);   // past the splash and the panel rebuilds

    for (int L = 1; L <= 8; L++) app->visibility[L - 1] = 1;
    app->LNinitWebcam();
    for (int L = 2; L <= 4; L++) app->composite[L - 1] = L;
    app->invert[0] = app->invert[2] = app->invert[4] = app->invert[6] = 1;
    for (int L = 1; L <= 8; L++) app->opacity[L - 1] = 0.8f;
    app->masterFade = 0.2f;
    ofAppStep(30);   // the scene's buffers grow here

    count = 0;
    counting = true;
    ofAppStep(60);
    counting = false;
    EXPECT_EQ(count.load(), 0) << "heap allocations in 60 steady frames";
    ofAppStop();
}
