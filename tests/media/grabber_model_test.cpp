/*
 * Tests the camera grabber against sources named in the LUNARDE_CAMERA setting, and the 3DS model
 * loader against intact, damaged and hand-built files. Grabber tests open a lavfi pattern, poll
 * for fresh frames, then close and reopen; settings that cannot open must leave no size and no
 * pixels, and print exactly one line. Model tests capture stdout to count error lines.
 * hierarchyFile writes 3DS chunks directly so the keyframer node tree can take any shape, and
 * assimp's own import gives the true depth that the loader's bound is checked against.
 */
#include <assimp/scene.h>
#include <stdlib.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "mediaFixtures.h"
#include "ofVideoGrabber.h"
#include "ofx3DModelLoader.h"

namespace {

// Puts the value in LUNARDE_CAMERA through ScopedEnv, so each test names its camera source in one
// line.
struct CameraSetting : testsupport::ScopedEnv {
    explicit CameraSetting(const char* value) : ScopedEnv("LUNARDE_CAMERA", value) {}
};

// Calls grabFrame every 2 ms for up to 10 seconds; true as soon as a call leaves isFrameNew set,
// false at the deadline.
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
    // Asks for 800x600, but the grabber must report the source's own 320x240.
    ASSERT_TRUE(g.initGrabber(800, 600));
    EXPECT_EQ(g.width, 320);
    EXPECT_EQ(g.getHeight(), 240);
    ASSERT_TRUE(waitForCameraFrame(g));
    const unsigned char* px = g.getPixels();
    ASSERT_NE(px, nullptr);
    // the test pattern is colourful: not one flat value
    int distinct = 0;
    // Samples every 997th byte from index 3 of the 230400 bytes, 232 samples in all, and counts
    // those unlike byte 0.
    for (int i = 3; i < 320 * 240 * 3; i += 997) distinct += px[i] != px[0];
    EXPECT_GT(distinct, 10);
    // the next frame arrives later; taking none in between is not "new"
    g.grabFrame();
    g.grabFrame();
    // After the two quick grabs a fresh frame must still arrive, so reading does not stop the
    // stream.
    bool again = waitForCameraFrame(g);
    EXPECT_TRUE(again);
    g.videoSettings();
    g.close();
    // After close the width is 0 and the pixels are null, and the same object must then open
    // again.
    EXPECT_EQ(g.width, 0);
    EXPECT_EQ(g.getPixels(), nullptr);
    // opens again after a close
    ASSERT_TRUE(g.initGrabber(800, 600));
    EXPECT_TRUE(waitForCameraFrame(g));
}

TEST(Grabber, NoCameraGivesNoSizeNoPictureAndNoCrash) {
    // A missing v4l2 device, a bare device path, an unknown input format and an unknown lavfi
    // filter.
    const char* settings[] = {"v4l2:/dev/video97", "/dev/video98", "nosuchinput:whatever", "lavfi:notafilter"};
    for (const char* s : settings) {
        CameraSetting setting(s);
        ofVideoGrabber g;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(g.initGrabber(800, 600)) << s;
        std::string out = testing::internal::GetCapturedStdout();
        // Each failure prints exactly one line; the later grabFrame, draw and videoSettings calls
        // on the unopened grabber must just return.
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
    // Writes the demo cube with the Python script; a script failure is recorded, but the path is
    // returned anyway.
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
    // Bytes 2 to 5 hold the main chunk's little-endian length, and bytes 6 and 7 start the first
    // child's id, so bytes 8 and 9 are the low half of that child's length.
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
        // The loader already holds the good model, so each case also checks that a failed load
        // drops the earlier model and prints one line.
        ASSERT_TRUE(m.loadModel(dir / "object.3ds"));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(m.loadModel(path)) << c.name;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(m.isLoaded()) << c.name;
        EXPECT_EQ(countLines(out, "\n"), 1) << c.name << ": " << out;
    }
    ofx3DModelLoader m;
    // A missing path and a directory path must both be refused.
    EXPECT_FALSE(m.loadModel(dir / "missing.3ds"));
    EXPECT_FALSE(m.loadModel(dir.path()));
}

// A 3DS file with one triangle and a keyframer hierarchy: node i has the
// stored parent parents[i] (-1: none).
std::string hierarchyFile(const std::vector<int>& parents) {
    // A chunk is a two-byte id and a four-byte total length, header included, both little-endian,
    // then the payload; chunk(0xB030, le16(5)) is the 8 bytes 30 B0 08 00 00 00 05 00.
    auto chunk = [](uint16_t id, const std::string& payload) {
        std::string c(6, '\0');
        uint32_t length = uint32_t(6 + payload.size());
        c[0] = char(id & 0xFF), c[1] = char(id >> 8);
        for (int b = 0; b < 4; ++b) c[size_t(2 + b)] = char((length >> (8 * b)) & 0xFF);
        return c + payload;
    };
    auto le16 = [](int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
    auto le32f = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return std::string{char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
    };
    // Three vertices as nine floats, then one face with corners 0, 1, 2 and a trailing word of 7.
    std::string verts = le16(3);
    for (float v : {-0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 0.0f}) verts += le32f(v);
    std::string faces = le16(1) + le16(0) + le16(1) + le16(2) + le16(7);
    // The four-byte "tri" string includes its NUL, which ends the object name.
    std::string object = chunk(0x4000, std::string("tri", 4) + chunk(0x4100, chunk(0x4110, verts) + chunk(0x4120, faces)));
    std::string nodes;
    for (size_t i = 0; i < parents.size(); ++i) {
        std::string name = i == 0 ? std::string("tri") : "n" + std::to_string(i);
        name.push_back('\0');
        // Each node holds its index in B030 and, in B010, its NUL-ended name, two zero words and
        // its stored parent; node 0 is named like the mesh object.
        nodes += chunk(0xB002, chunk(0xB030, le16(int(i))) +
                                   chunk(0xB010, name + le16(0) + le16(0) + le16(parents[i])));
    }
    // Main chunk 4D4D wraps a version chunk holding 3, the 3D3D chunk with the object, and the
    // B000 keyframer with the nodes.
    return chunk(0x4D4D, chunk(0x0002, std::string("\3\0\0\0", 4)) + chunk(0x3D3D, object) + chunk(0xB000, nodes));
}

// Counts edges on the longest downward path: a leaf gives 0, and a node whose only child is a leaf
// gives 1.
int treeDepth(const aiNode* n) {
    int d = 0;
    for (unsigned i = 0; i < n->mNumChildren; ++i) d = std::max(d, 1 + treeDepth(n->mChildren[i]));
    return d;
}

TEST_F(Model, HierarchiesDeeperThanTheReaderCanTakeAreRefusedWithOneLine) {
    // chain(n) parents each node on the one before, a single line n deep; wrapped gives every node
    // -2 instead.
    auto chain = [](int n, int wrapped = 0) {
        std::vector<int> p(static_cast<size_t>(n));
        // -2 is stored parent 0xFFFE: the reader's 16-bit sums nest every such node one deeper
        for (int i = 0; i < n; ++i) p[size_t(i)] = wrapped ? -2 : i - 1;
        return p;
    };
    std::vector<int> flat(3000, -1);
    std::vector<int> bushy;   // 2000 nodes, each under one of the last ten
    // The first ten are roots; node i hangs under i-1-(i*7)%10, one of the ten before it: 10 under
    // 9, 11 under 3, 12 under 7.
    for (int i = 0; i < 2000; ++i) bushy.push_back(i < 10 ? -1 : i - 1 - (i * 7) % 10);
    struct Case { const char* name; std::vector<int> parents; bool loads; };
    const Case cases[] = {
        {"chain20000.3ds", chain(20000), false},   // 650 KB: overflowed the reader's stack
        {"wrapped20000.3ds", chain(20000, 1), false},
        {"chain1001.3ds", chain(1001), false},
        {"chain1000.3ds", chain(1000), true},
        {"flat3000.3ds", flat, true},
        {"bushy2000.3ds", bushy, true},
    };
    // chain1000 must load and chain1001 be refused, which puts the bound exactly between them. A
    // refusal prints one line naming the 1000-level limit, and a success prints nothing.
    for (const Case& c : cases) {
        std::string path = dir / c.name;
        std::ofstream(path, std::ios::binary) << hierarchyFile(c.parents);
        ofx3DModelLoader m;
        testing::internal::CaptureStdout();
        bool loaded = m.loadModel(path);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded, c.loads) << c.name << ": " << out;
        EXPECT_EQ(m.isLoaded(), c.loads) << c.name;
        EXPECT_EQ(countLines(out, "\n"), c.loads ? 0 : 1) << c.name << ": " << out;
        if (!c.loads) {
            EXPECT_NE(out.find("1000 levels deep"), std::string::npos) << out;
        }
    }
}

// Random shapes around the bound, read by assimp itself for their true depth
// (it survives these depths): the loader refuses exactly the deeper ones.
TEST_F(Model, TheDepthBoundFollowsTheTreeTheReaderBuilds) {
    // The fixed seed makes every run build the same twelve trees, each of 970 to 1119 nodes.
    std::mt19937 random(11);
    for (int round = 0; round < 12; ++round) {
        int n = 970 + int(random() % 150);
        std::vector<int> parents(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            unsigned pick = random() % 2000;
            // Most nodes nest under the one before; when pick is below 16, the node backs up to
            // between 2 and 7 nodes earlier, but never above -1.
            int parent = i - 1;                                                   // nest
            if (pick < 16) parent = std::max(-1, i - 2 - int(random() % 6));       // back up a little
            else if (pick < 9) parent = -1;
            else if (pick < 10) parent = int(int16_t(random()));                  // anything 16 bits hold
            parents[size_t(i)] = parent;
        }
        std::string path = dir / ("random" + std::to_string(round) + ".3ds");
        std::ofstream(path, std::ios::binary) << hierarchyFile(parents);
        Assimp::Importer importer;
        // assimp reads the file with no post-processing flags; the loader must accept it exactly
        // when that tree is at most 1000 deep.
        const aiScene* scene = importer.ReadFile(path, 0);
        ASSERT_NE(scene, nullptr);
        int depth = treeDepth(scene->mRootNode);
        ofx3DModelLoader m;
        testing::internal::CaptureStdout();
        bool loaded = m.loadModel(path);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded, depth <= 1000) << "round " << round << ", depth " << depth << ": " << out;
    }
}

}  // namespace
