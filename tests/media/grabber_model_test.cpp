#include <stdlib.h>

#include <chrono>
#include <thread>

#include "mediaFixtures.h"
#include "ofVideoGrabber.h"
#include "ofx3DModelLoader.h"

namespace {

struct CameraSetting {
    explicit CameraSetting(const char* value) { setenv("LUNARDE_CAMERA", value, 1); }
    ~CameraSetting() { unsetenv("LUNARDE_CAMERA"); }
};

bool waitForCameraFrame(ofVideoGrabber& g) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        g.grabFrame();
        if (g.isFrameNew()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(Grabber, TestPatternSourceDeliversItsOwnSizeAndFreshFrames) {
    CameraSetting setting("lavfi:testsrc=size=320x240:rate=30");
    ofVideoGrabber g;
    g.setVerbose(true);
    g.setDeviceID(0);
    testing::internal::CaptureStdout();
    g.listDevices();
    std::string listed = testing::internal::GetCapturedStdout();
    EXPECT_NE(listed.find("lavfi:testsrc"), std::string::npos) << listed;
    ASSERT_TRUE(g.initGrabber(800, 600));
    EXPECT_EQ(g.width, 320);
    EXPECT_EQ(g.getHeight(), 240);
    ASSERT_TRUE(waitForCameraFrame(g));
    const unsigned char* px = g.getPixels();
    ASSERT_NE(px, nullptr);
    // the test pattern is colourful: not one flat value
    int distinct = 0;
    for (int i = 3; i < 320 * 240 * 3; i += 997) distinct += px[i] != px[0];
    EXPECT_GT(distinct, 10);
    // the next frame arrives later; taking none in between is not "new"
    g.grabFrame();
    g.grabFrame();
    bool again = waitForCameraFrame(g);
    EXPECT_TRUE(again);
    g.videoSettings();
    g.close();
    EXPECT_EQ(g.width, 0);
    EXPECT_EQ(g.getPixels(), nullptr);
    // opens again after a close
    ASSERT_TRUE(g.initGrabber(800, 600));
    EXPECT_TRUE(waitForCameraFrame(g));
}

TEST(Grabber, NoCameraGivesNoSizeNoPictureAndNoCrash) {
    const char* settings[] = {"v4l2:/dev/video97", "/dev/video98", "nosuchinput:whatever", "lavfi:notafilter"};
    for (const char* s : settings) {
        CameraSetting setting(s);
        ofVideoGrabber g;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(g.initGrabber(800, 600)) << s;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(countLines(out, "\n"), 1) << s << ": " << out;
        EXPECT_EQ(g.width, 0);
        EXPECT_EQ(g.height, 0);
        g.grabFrame();
        EXPECT_FALSE(g.isFrameNew());
        EXPECT_EQ(g.getPixels(), nullptr);
        g.draw(0, 0, 80, 60);
        g.videoSettings();
    }
}

class Model : public ::testing::Test {
protected:
    TempDir dir;
    std::string written() {
        std::string out = dir / "object.3ds";
        EXPECT_EQ(runCommand(std::string(LUNARDE_PYTHON) + " " + LUNARDE_MAKE_3DS + " '" + out + "'"), 0);
        return out;
    }
    std::string bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(Model, OurWriterIsReadByTheLoader) {
    ofx3DModelLoader m;
    EXPECT_FALSE(m.isLoaded());
    m.draw();   // nothing loaded: nothing happens
    ASSERT_TRUE(m.loadModel(written(), 1.0f));
    EXPECT_TRUE(m.isLoaded());
}

TEST_F(Model, TruncatedAndGarbageFilesAreRefusedWithOneLine) {
    std::string good = bytesOf(written());
    ASSERT_GT(good.size(), 100u);
    std::string wrongLength = good;
    wrongLength[2] = char(wrongLength[2] + 1);   // main chunk claims a byte more
    std::string badChild = good;
    badChild[8] = char(0xFF);                    // first child chunk far too long
    badChild[9] = char(0xFF);
    std::string garbage(4000, 'x');
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {{"cut.3ds", good.substr(0, good.size() - 7)},
                          {"half.3ds", good.substr(0, good.size() / 2)},
                          {"header.3ds", good.substr(0, 6)},
                          {"length.3ds", wrongLength},
                          {"child.3ds", badChild},
                          {"garbage.3ds", garbage},
                          {"empty.3ds", ""}};
    for (const Case& c : cases) {
        std::string path = dir / c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        ofx3DModelLoader m;
        ASSERT_TRUE(m.loadModel(dir / "object.3ds"));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(m.loadModel(path)) << c.name;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(m.isLoaded()) << c.name;
        EXPECT_EQ(countLines(out, "\n"), 1) << c.name << ": " << out;
    }
    ofx3DModelLoader m;
    EXPECT_FALSE(m.loadModel(dir / "missing.3ds"));
    EXPECT_FALSE(m.loadModel(dir.path.string()));
}

}  // namespace
