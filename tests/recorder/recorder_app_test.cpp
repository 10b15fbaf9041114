// The mixer's recording and snapshot steps against a real window: the output
// area holds a known picture (red over blue, the interface area green).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ofFrameReader.h"
#include "ofMain.h"
#include "recorder_probe.h"
#include "testApp.h"

using namespace recprobe;
namespace fs = std::filesystem;

namespace {

// Paints the areas of `mixer`'s current sizes; the mixer itself is not run.
// With `moving` set, every frame is a new grid of random colours over the
// whole window; with `maxSleep`, each draw takes a random time up to it.
class Painter : public ofBaseApp {
public:
    explicit Painter(testApp& m) : mixer(m) {}
    void draw() override {
        ofSetColor(0, 255, 0);
        ofRect(0, 0, float(mixer.faceWidth), float(mixer.faceHeight));
        ofSetColor(255, 0, 0);
        ofRect(float(mixer.faceWidth), 0, float(mixer.outWidth), float(mixer.outHeight / 2));
        ofSetColor(0, 0, 255);
        ofRect(float(mixer.faceWidth), float(mixer.outHeight / 2), float(mixer.outWidth),
               float(mixer.outHeight - mixer.outHeight / 2));
        if (moving) {
            for (int y = 0; y < ofGetHeight(); y += 7)
                for (int x = 0; x < ofGetWidth(); x += 11) {
                    ofSetColor(int(rng() % 256), int(rng() % 256), int(rng() % 256));
                    ofRect(float(x), float(y), 11, 7);
                }
        }
        if (maxSleep > 0) {
            std::uniform_real_distribution<double> pause(0.0, maxSleep);
            std::this_thread::sleep_for(std::chrono::duration<double>(pause(rng)));
        }
    }
    testApp& mixer;
    bool moving = false;
    double maxSleep = 0;
    std::mt19937 rng{5};
};

class MixerRecording : public ::testing::Test {
protected:
    void SetUp() override {
        data = makeDataFolder();
        ASSERT_FALSE(data.empty());
        ofSetDataPathRoot(data);
        ofSetFrameTimeSource([this] { return now; });
        mixer.outputSizeIndex = 1;      // 180 x 120
        mixer.interfaceSizeIndex = 1;   // 1024 x 768
        ofSetupOpenGL(nullptr, 1204, 768, OF_WINDOW);
        ofAppStart(painter);   // the platform deletes it at ofAppStop
        mixer.LNchangeResolution();
        frame(2);
    }
    void TearDown() override {
        mixer.LNrecordingFinish();
        ofAppStop();
        ofSetFrameTimeSource(nullptr);
        removeFolder(data);
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            now += 1.0 / 60.0;
            ofAppStep(1);
        }
    }
    // One frame as update then draw see it: the step reads the last frame.
    void recordFrames(int n) {
        for (int i = 0; i < n; ++i) {
            mixer.LNrecordingStep();
            mixer.recorder.waitForQueue();   // no frame dropped on a busy machine
            frame();
        }
    }
    std::string recordings() const { return data + "_videos/_Recordings/"; }

    std::string data;
    double now = 0.0;
    testApp mixer;
    Painter* painter = new Painter(mixer);
};

struct Bmp {
    int width = 0, height = 0, bits = 0;
    std::vector<unsigned char> rgb;   // rows top-down
};

Bmp readBmp(const std::string& path) {
    Bmp bmp;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) { return int(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24); };
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return bmp;
    int offset = u32(10);
    bmp.width = u32(18);
    bmp.height = u32(22);
    bmp.bits = b[28] | b[29] << 8;
    if (bmp.bits != 24 || bmp.height <= 0) return bmp;
    size_t stride = (size_t(bmp.width) * 3 + 3) & ~size_t(3);
    if (b.size() < size_t(offset) + stride * size_t(bmp.height)) return bmp;
    bmp.rgb.resize(size_t(bmp.width) * bmp.height * 3);
    for (int y = 0; y < bmp.height; ++y) {
        const unsigned char* row = &b[size_t(offset) + stride * size_t(bmp.height - 1 - y)];
        for (int x = 0; x < bmp.width; ++x) {
            unsigned char* p = &bmp.rgb[(size_t(y) * bmp.width + x) * 3];
            p[0] = row[x * 3 + 2];
            p[1] = row[x * 3 + 1];
            p[2] = row[x * 3];
        }
    }
    return bmp;
}

bool isRedOverBlue(const std::vector<unsigned char>& rgb, int w, int h, int tolerance) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (y >= h / 2 - 4 && y < h / 2 + 4) continue;   // JPEG mixes the edge
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            int want[3] = {y < h / 2 ? 255 : 0, 0, y < h / 2 ? 0 : 255};
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - want[c]) > tolerance) return false;
        }
    return true;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(MixerRecording, SnapshotIsTheOutputAreaAndKeepsEarlierFiles) {
    // Two snapshots of an earlier run are there and must stay as they are.
    for (const char* name : {"snapshot_000.bmp", "snapshot_001.bmp"}) {
        std::ofstream(data + name) << "earlier run";
    }
    mixer.snapshotRequest = true;
    mixer.LNsnapshotStep();
    EXPECT_FALSE(mixer.snapshotRequest);
    mixer.LNsnapshotStep();   // no request: no file
    mixer.snapshotRequest = true;
    mixer.LNsnapshotStep();

    EXPECT_EQ(slurp(data + "snapshot_000.bmp"), "earlier run");
    EXPECT_EQ(slurp(data + "snapshot_001.bmp"), "earlier run");
    EXPECT_FALSE(fs::exists(data + "snapshot_004.bmp"));
    EXPECT_EQ(mixer.snapshotCount, 4);
    for (const char* name : {"snapshot_002.bmp", "snapshot_003.bmp"}) {
        Bmp bmp = readBmp(data + name);
        EXPECT_EQ(bmp.bits, 24) << name;
        ASSERT_EQ(bmp.width, 180) << name;
        ASSERT_EQ(bmp.height, 120) << name;
        EXPECT_TRUE(isRedOverBlue(bmp.rgb, 180, 120, 0)) << name;
    }
}

TEST_F(MixerRecording, SnapshotNumbersGrowPastThreeDigits) {
    mixer.snapshotCount = 999;
    for (int i = 0; i < 2; ++i) {
        mixer.snapshotRequest = true;
        mixer.LNsnapshotStep();
    }
    EXPECT_EQ(readBmp(data + "snapshot_999.bmp").width, 180);
    EXPECT_EQ(readBmp(data + "snapshot_1000.bmp").width, 180);
    EXPECT_EQ(mixer.snapshotCount, 1001);
}

TEST_F(MixerRecording, SnapshotThatCannotBeWrittenSaysSo) {
    ofSetDataPathRoot(data + "gone/");
    mixer.snapshotRequest = true;
    testing::internal::CaptureStdout();
    mixer.LNsnapshotStep();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("snapshot " + data + "gone/snapshot_000.bmp could not be written"),
              std::string::npos) << out;
    EXPECT_FALSE(mixer.snapshotRequest);
}

TEST_F(MixerRecording, SizeChangeFinishesTheMovieAndANewOneTakesTheNewSize) {
    mixer.LNrecordingPrepare();
    ASSERT_TRUE(mixer.recording);
    std::string first = mixer.recorder.fileName;
    EXPECT_EQ(first, recordings() + "LNrec" + mixer.dateStamp + ".mov");
    recordFrames(6);

    mixer.outputSizeIndex = 2;   // 240 x 180
    mixer.LNchangeResolution();
    EXPECT_FALSE(mixer.recording);
    EXPECT_FALSE(mixer.recorder.ready);
    EXPECT_TRUE(isIndexedMovie(first, 6));   // finished, not cut off
    StreamInfo info = probeStream(first);
    EXPECT_EQ(info.width, 180);
    EXPECT_EQ(info.height, 120);
    EXPECT_EQ(packetDurations(first), std::vector<int>(6, 10));
    auto frames = decodeFrames(first, 180, 120);
    ASSERT_EQ(frames.size(), 6u);
    for (auto& f : frames) EXPECT_TRUE(isRedOverBlue(f, 180, 120, 40));

    frame();
    mixer.LNrecordingPrepare();   // likely within the same second: a new name
    ASSERT_TRUE(mixer.recording);
    std::string second = mixer.recorder.fileName;
    EXPECT_NE(second, first);
    EXPECT_EQ(second, recordings() + "LNrec" + mixer.dateStamp + ".mov");
    recordFrames(3);
    mixer.LNrecordingFinish();
    info = probeStream(second);
    EXPECT_EQ(info.width, 240);
    EXPECT_EQ(info.height, 180);
    EXPECT_EQ(decodeFrames(second, 240, 180).size(), 3u);
    EXPECT_EQ(packetDurations(first).size(), 6u);   // the first file is untouched
}

TEST_F(MixerRecording, StartingWhileRecordingFinishesTheRunningMovie) {
    mixer.LNrecordingPrepare();
    std::string first = mixer.recorder.fileName;
    recordFrames(2);
    mixer.LNrecordingPrepare();
    EXPECT_TRUE(mixer.recording);
    EXPECT_TRUE(isIndexedMovie(first, 2));
    EXPECT_EQ(packetDurations(first).size(), 2u);
    EXPECT_NE(mixer.recorder.fileName, first);
}

TEST_F(MixerRecording, NoRecordingClaimedWithoutAMovieFile) {
    removeFolder(data + "_videos");
    testing::internal::CaptureStdout();
    mixer.LNrecordingPrepare();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(mixer.recording);
    EXPECT_NE(out.find("got to bail somehows"), std::string::npos) << out;
    EXPECT_NE(out.find("recording not started"), std::string::npos) << out;
    // A caller that sets the flag regardless is corrected at the next step.
    mixer.recording = true;
    mixer.LNrecordingStep();
    EXPECT_FALSE(mixer.recording);
}

TEST_F(MixerRecording, FrameReaderGivesThePixelsOfThePlainRead) {
    painter->moving = true;
    frame();
    const int fw = 1204, fh = 768;
    struct Rect {
        const char* what;
        int x, y, w, h;
    } rects[] = {
        {"the output area", mixer.faceWidth, 0, mixer.outWidth, mixer.outHeight},
        {"the whole frame", 0, 0, fw, fh},
        {"over the top left corner", -10, -5, 60, 40},
        {"over the bottom right corner", fw - 30, fh - 20, 50, 40},
        {"odd sizes", 3, 5, 17, 13},
        {"wholly outside", fw + 100, 10, 16, 16},
    };
    for (const Rect& r : rects) {
        SCOPED_TRACE(r.what);
        size_t bytes = size_t(r.w) * size_t(r.h) * 3;
        ofFrameReader reader(3);
        // Three reads in flight, of three different frames, with plain reads
        // between them that must not land in the reader's buffers.
        std::vector<std::vector<unsigned char>> plain;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(reader.start(r.x, r.y, r.w, r.h));
            plain.emplace_back(bytes, 77);
            ofReadFramePixels(r.x, r.y, r.w, r.h, plain.back().data());
            frame();
        }
        EXPECT_FALSE(reader.start(r.x, r.y, r.w, r.h));   // every buffer is busy
        EXPECT_EQ(reader.pending(), 3);
        for (size_t i = 0; i < plain.size(); ++i) {
            std::vector<unsigned char> got(bytes, 99);
            ASSERT_TRUE(reader.collect(got.data()));
            EXPECT_TRUE(got == plain[i]) << "read " << i;
        }
        EXPECT_FALSE(reader.collect(nullptr));
        if (r.x < fw) {
            EXPECT_NE(plain[0], plain[1]);   // frames differ, so order shows
        }
    }
}

TEST_F(MixerRecording, RecordedMovieIsTheOneOfThePlainRead) {
    // The recording step reads asynchronously; the same frames read plainly
    // and handed to a second recorder must give the same movie, packet for packet.
    painter->moving = true;
    mixer.LNrecordingPrepare();
    ASSERT_TRUE(mixer.recording);
    VideoSaver plain;
    plain.setup(mixer.outWidth, mixer.outHeight, "plain.mov");
    ASSERT_TRUE(plain.ready);
    std::vector<unsigned char> pixels(size_t(mixer.outWidth) * mixer.outHeight * 3);
    for (int i = 0; i < 12; ++i) {
        mixer.LNrecordingStep();
        ofReadFramePixels(mixer.faceWidth, 0, mixer.outWidth, mixer.outHeight, pixels.data());
        plain.addFrame(pixels.data(), 1.0f / 60.0f);
        plain.waitForQueue();
        mixer.recorder.waitForQueue();
        frame();
    }
    std::string recorded = mixer.recorder.fileName;
    mixer.LNrecordingFinish();
    plain.finishMovie();
    // Per packet: time, duration, size and a hash of the compressed data.
    auto packets = [](const std::string& file) {
        std::vector<std::string> lines;
        std::istringstream in(run(std::string(FFMPEG_EXE) + " -nostdin -v error -i " + quote(file) +
                                  " -map 0:v -c copy -f framemd5 - 2>&1"));
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] != '#') lines.push_back(l);
        return lines;
    };
    auto a = packets(recorded), b = packets(plain.fileName);
    EXPECT_EQ(a.size(), 12u);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(isIndexedMovie(recorded, 12));
    auto frames = decodeFrames(recorded, mixer.outWidth, mixer.outHeight);
    ASSERT_EQ(frames.size(), 12u);
    EXPECT_NE(frames[0], frames[1]);
}

TEST_F(MixerRecording, MovieLastsTheWallClockTimeUnderJitter) {
    // The real clock, and frames that take 0 to 30 ms more at random: the
    // movie lasts as long as the recording did.
    ofSetFrameTimeSource(nullptr);
    painter->maxSleep = 0.030;
    mixer.LNrecordingPrepare();
    ASSERT_TRUE(mixer.recording);
    std::string file = mixer.recorder.fileName;
    double start = ofGetClockSeconds();
    int frames = 0;
    while (ofGetClockSeconds() - start < 3.0) {
        mixer.LNrecordingStep();
        ofAppStep(1);
        ++frames;
    }
    double elapsed = ofGetClockSeconds() - start;
    mixer.LNrecordingFinish();
    int written = mixer.recorder.framesWritten(), dropped = mixer.recorder.framesDropped();
    EXPECT_EQ(written + dropped, frames);
    EXPECT_TRUE(isIndexedMovie(file, written));
    double tolerance = std::max(0.01 * elapsed, elapsed / frames);
    EXPECT_NEAR(probeSeconds(file), elapsed, tolerance) << frames << " frames, " << dropped << " dropped";
    EXPECT_NEAR(readLayout(file).headerSeconds, elapsed, tolerance);
}

TEST_F(MixerRecording, TwoStartsWithinAFrameLeaveOneMovie) {
    testing::internal::CaptureStdout();
    mixer.keyPressed('n');
    mixer.keyPressed('n');   // before any frame was read
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(mixer.recording);
    recordFrames(3);
    mixer.LNrecordingFinish();
    auto files = listFiles(recordings());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(isIndexedMovie(recordings() + files[0], 3));
    size_t at = out.find(": no frame recorded, the file is removed\n");
    EXPECT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(": no frame recorded", at + 1), std::string::npos) << out;
}

// The platform ends the program with the mixer in the middle of a recording.
TEST(MixerRecordingEnd, EscapeAndSigtermFinishTheMovie) {
    for (const char* mode : {"escape", "term"}) {
        SCOPED_TRACE(mode);
        std::string data = makeDataFolder();
        int status = -1;
        std::string out = run(std::string(RECORDER_APP_CHILD) + " " + quote(data) + " " + mode, &status);
        EXPECT_EQ(status, 0) << out;
        int frames = 0;
        auto at = out.find("frames ");
        ASSERT_NE(at, std::string::npos) << out;
        std::sscanf(out.c_str() + at, "frames %d", &frames);
        EXPECT_GE(frames, 12);
        auto files = listFiles(data + "_videos/_Recordings/");
        ASSERT_EQ(files.size(), 1u) << out;
        std::string file = data + "_videos/_Recordings/" + files[0];
        EXPECT_TRUE(isIndexedMovie(file, frames)) << out;
        EXPECT_EQ(packetDurations(file), std::vector<int>(size_t(frames), 10));
        auto decoded = decodeFrames(file, 180, 120);
        EXPECT_EQ(decoded.size(), size_t(frames));
        for (auto& f : decoded) EXPECT_TRUE(isRedOverBlue(f, 180, 120, 40));
        removeFolder(data);
    }
}

// A request to end the program stops a build of panels at the next element:
// the build says it did not finish, and the loop can end the program.
TEST(MixerRecordingEnd, PanelBuildStopsOnceTheProgramIsEnding) {
    std::string data = makeDataFolder(false);
    {
        std::ofstream xml(data + "many.xml");
        xml << "<UI><ISACTIVE>1</ISACTIVE>\n";
        for (int i = 0; i < 500; ++i)
            xml << "<OBJECT><ID>" << 1000 + i << "</ID><TYPE>PANEL</TYPE><LEFT>0</LEFT><TOP>0</TOP>"
                << "<OBJECT><ID>9</ID><TYPE>SLIDER</TYPE><WIDTH>10</WIDTH><HEIGHT>7</HEIGHT></OBJECT></OBJECT>\n";
        xml << "</UI>\n";
    }
    int status = -1;
    std::string out = run(std::string(RECORDER_APP_CHILD) + " " + quote(data) + " abandon many.xml", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("built 1 500\n"), std::string::npos) << out;   // in full without the request
    EXPECT_NE(out.find("built 0 0\n"), std::string::npos) << out;     // left at the first panel with it
    removeFolder(data);
}

// The whole mixer on the repo's data: the 'n' key records what the mixer
// draws, Escape ends the program, and the movie is complete.
TEST(MixerRecordingEnd, WholeMixerRecordsUntilEscape) {
    const char* repo = std::getenv("LUNARDE_DATA");
    if (!repo || !fs::exists(fs::path(repo) / "gui.xml")) GTEST_SKIP() << "no data folder";
    // The repo's data seen through links, with a recordings folder of its own.
    std::string data = makeDataFolder(false);
    for (auto& e : fs::directory_iterator(repo)) {
        if (e.path().filename() == "_videos") continue;
        fs::create_symlink(fs::absolute(e.path()), data + e.path().filename().string());
    }
    fs::create_directories(data + "_videos/_Recordings");
    if (fs::exists(fs::path(repo) / "_videos"))
        for (auto& e : fs::directory_iterator(fs::path(repo) / "_videos"))
            if (e.path().filename() != "_Recordings")
                fs::create_symlink(fs::absolute(e.path()), data + "_videos/" + e.path().filename().string());

    int status = -1;
    std::string out = run(std::string(RECORDER_APP_CHILD) + " " + quote(data) + " mixer", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("recording 1"), std::string::npos) << out;
    auto files = listFiles(data + "_videos/_Recordings/");
    ASSERT_EQ(files.size(), 1u) << out;
    std::string file = data + "_videos/_Recordings/" + files[0];
    EXPECT_EQ(files[0].substr(0, 6), "LNrec ");
    auto durations = packetDurations(file);
    EXPECT_TRUE(isIndexedMovie(file, long(durations.size()))) << out;
    StreamInfo info = probeStream(file);
    EXPECT_EQ(info.tag, "jpeg");
    EXPECT_EQ(info.width, 640);   // the output size at start
    EXPECT_EQ(info.height, 480);
    // One frame per update from the key on; every one lasts a sixtieth.
    EXPECT_GE(durations.size(), 19u);
    EXPECT_LE(durations.size(), 21u);
    for (int d : durations) EXPECT_EQ(d, 10);
    removeFolder(data);
}
