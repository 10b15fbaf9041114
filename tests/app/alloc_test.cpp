// A steady frame of the mixer takes nothing from the heap on the main thread:
// its buffers, textures and texts are reused once the first frames have grown
// them. Held for the reference scene that bench/mixer measures, and for the
// same scene with every other effect on.
#include <gtest/gtest.h>

#include <thread>

#include "GuiGlobals.h"
#include "main_thread_allocations.h"
#include "reference_scene.h"
#include "scoped_env.h"
#include "testApp.h"

using namespace mainThreadAllocations;

namespace {

long allocationsIn(int frames) {
    count = 0;
    counting = true;
    ofAppStep(frames);
    counting = false;
    return count.load();
}

}  // namespace

TEST(SteadyFrame, AllocatesNothingOnTheMainThread) {
    referencescene::Data data(LUNARDE_REPO_DATA, referencescene::clips(LUNARDE_REPO_DATA));
    ASSERT_TRUE(data.ok());
    testsupport::ScopedEnv dataSetting("LUNARDE_DATA", data.path() + "/");
    testsupport::ScopedEnv camera("LUNARDE_CAMERA", referencescene::kCamera);
    testsupport::ScopedEnv serial("LUNARDE_SERIAL", "/nonexistent/lunarde-serial");
    mainThread = std::this_thread::get_id();

    ofAppGlutWindow window;
    ofSetupOpenGL(&window, 2048, 768, OF_WINDOW);
    testApp* app = new testApp();
    app->oscPort = 0;   // a port the kernel picks, so that runs side by side never share one
    GuiGlobals::Instance()->listener = app;
    ofAppStart(app);
    ofAppStep(90);   // past the splash and the panel rebuilds

    ASSERT_TRUE(referencescene::setUp(*app));
    EXPECT_EQ(allocationsIn(60), 0) << "heap allocations in 60 steady frames of the reference scene";

    referencescene::addEveryEffect(*app);
    ofAppStep(30);   // the effects' buffers grow here
    EXPECT_EQ(allocationsIn(60), 0) << "heap allocations in 60 steady frames with every effect on";
    ofAppStop();
}
