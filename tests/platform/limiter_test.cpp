// The frame limiter in the real main loop: a frame that runs late costs no
// extra wait, and frames that finish early are held to the set rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "test_support.h"

namespace {

struct LoopRun {
    int frames = 0;
    double wall = 0, work = 0;
};

LoopRun runProbe(int rate, double drawMs, double seconds) {
    testsupport::ProcessResult r =
        testsupport::runProcess({LIMITER_PROBE_PATH, std::to_string(rate), std::to_string(drawMs), std::to_string(seconds)}, {});
    LoopRun run;
    const char* at = std::strstr(r.output.c_str(), "frames ");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(at && std::sscanf(at, "frames %d wall %lf work %lf", &run.frames, &run.wall, &run.work) == 3)
        << r.output;
    return run;
}

}  // namespace

TEST(FrameLimiter, LateFramesAreNotHeldBack) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "needs an X display";
    // Draws of 40 ms against a 60 fps period: every frame is late, so the
    // limiter must add no wait of its own; one of a whole period after each
    // late frame would be 17 ms. What else lies between the frames' work
    // (presenting, window events) is measured with the limiter off, in turn
    // with the runs limited, so that the machine's load weighs on both alike.
    double idleOn = 0, idleOff = 0;
    int framesOn = 0;
    for (int round = 0; round < 2; ++round) {
        for (int rate : {60, 0}) {
            LoopRun r = runProbe(rate, 40, 2.0);
            ASSERT_GT(r.frames, 10) << "rate " << rate;
            double idlePerFrame = (r.wall - r.work) / r.frames;
            (rate ? idleOn : idleOff) += idlePerFrame / 2;
            if (rate) framesOn += r.frames;
        }
    }
    EXPECT_LT(idleOn - idleOff, 0.008) << framesOn << " limited frames: " << idleOn * 1000 << " ms idle a frame, "
                                       << idleOff * 1000 << " ms unlimited";
}

TEST(FrameLimiter, EarlyFramesAreHeldToTheRate) {
    if (!testsupport::hasDisplay()) GTEST_SKIP() << "needs an X display";
    struct Case { int rate; double drawMs; };
    for (Case c : {Case{30, 2}, Case{60, 5}}) {
        LoopRun r = runProbe(c.rate, c.drawMs, 2.0);
        ASSERT_GT(r.frames, 10);
        double rate = r.frames / r.wall;
        // Never above the set rate (one frame of slack for where the count
        // starts), and not far below it, or below what the frames' own work
        // allows on a machine too busy to keep the rate.
        EXPECT_LE(r.frames, c.rate * r.wall + 1.0) << "rate " << c.rate << ": " << rate << " fps";
        EXPECT_GT(rate, 0.5 * std::min<double>(c.rate, r.frames / r.work)) << "rate " << c.rate << ": " << rate << " fps";
    }
}
