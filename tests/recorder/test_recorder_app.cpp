// The mixer's recording and snapshot steps against a real window: the output
// area holds a known picture (red over blue, the interface area green).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ofMain.h"
#include "recorder_probe.h"
#include "testApp.h"

using namespace recprobe;
namespace fs = std::filesystem;

namespace {

// Paints the areas of `mixer`'s current sizes; the mixer itself is not run.
class Painter : public ofBaseApp {
public:
    // Holds the mixer by reference to read its area sizes on every draw; it never runs the mixer's
    // own update or draw.
    explicit Painter(testApp& m) : mixer(m) {}
    // Green fills the interface area at the left. The output area starts at faceWidth: red over
    // its top outHeight / 2 rows and blue over the rest, so an odd height gives blue the extra row
    // (121 rows: 60 red, 61 blue).
    void draw() override {
        ofSetColor(0, 255, 0);
        ofRect(0, 0, float(mixer.faceWidth), float(mixer.faceHeight));
        ofSetColor(255, 0, 0);
        ofRect(float(mixer.faceWidth), 0, float(mixer.outWidth), float(mixer.outHeight / 2));
        ofSetColor(0, 0, 255);
        ofRect(float(mixer.faceWidth), float(mixer.outHeight / 2), float(mixer.outWidth),
               float(mixer.outHeight - mixer.outHeight / 2));
    }
    testApp& mixer;
};

class MixerRecording : public ::testing::Test {
protected:
    void SetUp() override {
        data = makeDataFolder();
        ASSERT_FALSE(data.empty());
        ofSetDataPathRoot(data);
        // now is the only clock the platform sees, so each frame lasts exactly 1/60 s and every
        // recorded packet gets 10 units whatever the machine's speed.
        ofSetFrameTimeSource([this] { return now; });
        mixer.outputSizeIndex = 1;      // 180 x 120
        mixer.interfaceSizeIndex = 1;   // 1024 x 768
        // 1204 is the 1024 interface width plus the 180 output width, so both areas fit side by
        // side.
        ofSetupOpenGL(nullptr, 1204, 768, OF_WINDOW);
        ofAppStart(painter);   // the platform deletes it at ofAppStop
        // Applies both size indexes before anything reads them. The two frames after it draw the
        // picture before a test reads it back.
        mixer.LNchangeResolution();
        frame(2);
    }
    void TearDown() override {
        // The recording is finished while the window still exists, so a test that ends
        // mid-recording still closes its movie before the platform stops.
        mixer.LNrecordingFinish();
        ofAppStop();
        ofSetFrameTimeSource(nullptr);
        removeFolder(data);
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // The clock moves 1/60 s before each step, so steps and timestamps stay in lockstep.
            now += 1.0 / 60.0;
            ofAppStep(1);
        }
    }
    // One frame as update then draw see it: the step reads the last frame.
    void recordFrames(int n) {
        for (int i = 0; i < n; ++i) {
            // The step runs before the frame is drawn, so it reads back the previous frame.
            // Waiting on the queue keeps every frame, and the exact packet counts below depend on
            // that.
            mixer.LNrecordingStep();
            mixer.recorder.waitForQueue();   // no frame dropped on a busy machine
            frame();
        }
    }
    std::string recordings() const { return data + "_videos/_Recordings/"; }

    std::string data;
    double now = 0.0;
    // mixer must stay declared before painter, because painter's initialiser binds a reference to
    // it. The Painter goes to the platform at ofAppStart and is freed there, not here.
    testApp mixer;
    Painter* painter = new Painter(mixer);
};

// bits is 0 and rgb empty when the header cannot be read; a file that is not 24-bit bottom-up
// keeps its header fields but gets no pixels.
struct Bmp {
    int width = 0, height = 0, bits = 0;
    std::vector<unsigned char> rgb;   // rows top-down
};

// Reads little-endian header fields at fixed offsets: the pixel data offset at 10, width at 18,
// height at 22 and bit count at 28.
Bmp readBmp(const std::string& path) {
    Bmp bmp;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) { return int(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24); };
    // A file shorter than the 54-byte header, or without the "BM" mark, returns an empty Bmp
    // before any field is read.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return bmp;
    int offset = u32(10);
    bmp.width = u32(18);
    bmp.height = u32(22);
    bmp.bits = b[28] | b[29] << 8;
    // Only 24-bit, bottom-up images (positive height) are unpacked.
    if (bmp.bits != 24 || bmp.height <= 0) return bmp;
    // Rows are padded to four bytes. 180 pixels take 540 bytes, already a multiple of four; 181
    // would take 543, rounded up to 544.
    size_t stride = (size_t(bmp.width) * 3 + 3) & ~size_t(3);
    // A truncated pixel area also gives no pixels.
    if (b.size() < size_t(offset) + stride * size_t(bmp.height)) return bmp;
    bmp.rgb.resize(size_t(bmp.width) * bmp.height * 3);
    for (int y = 0; y < bmp.height; ++y) {
        // File rows run bottom to top, so output row y reads file row height - 1 - y.
        const unsigned char* row = &b[size_t(offset) + stride * size_t(bmp.height - 1 - y)];
        for (int x = 0; x < bmp.width; ++x) {
            unsigned char* p = &bmp.rgb[(size_t(y) * bmp.width + x) * 3];
            // Each pixel is stored blue, green, red in the file and swapped into red, green, blue.
            p[0] = row[x * 3 + 2];
            p[1] = row[x * 3 + 1];
            p[2] = row[x * 3];
        }
    }
    return bmp;
}

// Checks every pixel against pure red above the middle and pure blue below, within the tolerance
// per channel: 0 for lossless BMP snapshots, 40 for JPEG frames.
bool isRedOverBlue(const std::vector<unsigned char>& rgb, int w, int h, int tolerance) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Eight rows around the middle are skipped; for 120 rows those are rows 56 through 63.
            if (y >= h / 2 - 4 && y < h / 2 + 4) continue;   // JPEG mixes the edge
            const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            int want[3] = {y < h / 2 ? 255 : 0, 0, y < h / 2 ? 0 : 255};
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - want[c]) > tolerance) return false;
        }
    return true;
}

// Reads the whole file into a string; a missing file gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// The snapshot step skips numbers whose file exists. With 000 and 001 present, the two requests
// write 002 and 003, and snapshotCount ends at 4.
TEST_F(MixerRecording, SnapshotIsTheOutputAreaAndKeepsEarlierFiles) {
    // Two snapshots of an earlier run are there and must stay as they are.
    for (const char* name : {"snapshot_000.bmp", "snapshot_001.bmp"}) {
        std::ofstream(data + name) << "earlier run";
    }
    mixer.snapshotRequest = true;
    mixer.LNsnapshotStep();
    EXPECT_FALSE(mixer.snapshotRequest);
    // With no request the step writes nothing; the missing snapshot_004 below confirms it.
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
        // With tolerance 0, a BMP snapshot must match the painted output area exactly, without the
        // green interface area.
        EXPECT_TRUE(isRedOverBlue(bmp.rgb, 180, 120, 0)) << name;
    }
}

// Snapshot numbers are padded to three digits but not cut off, so 999 is followed by 1000.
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
    // A data root in a missing folder makes the write fail. The step must report the full path and
    // still clear the request.
    ofSetDataPathRoot(data + "gone/");
    mixer.snapshotRequest = true;
    testing::internal::CaptureStdout();
    mixer.LNsnapshotStep();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("snapshot " + data + "gone/snapshot_000.bmp could not be written"),
              std::string::npos) << out;
    EXPECT_FALSE(mixer.snapshotRequest);
}

// A size change must finish the running movie with its index (the last box is mfra) at the old 180
// x 120 size. The next movie starts at 240 x 180.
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
    EXPECT_EQ(lastBoxType(first), "mfra");   // finished, not cut off
    StreamInfo info = probeStream(first);
    EXPECT_EQ(info.width, 180);
    EXPECT_EQ(info.height, 120);
    // Six frames of exactly 1/60 s from the fake clock give six packets of 10 units.
    EXPECT_EQ(packetDurations(first), std::vector<int>(6, 10));
    auto frames = decodeFrames(first, 180, 120);
    ASSERT_EQ(frames.size(), 6u);
    for (auto& f : frames) EXPECT_TRUE(isRedOverBlue(f, 180, 120, 40));

    frame();
    // Starting again, most likely within the same second, must still give a file name of its own,
    // and dateStamp must match that new name.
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
    // The second movie leaves the first file's six packets in place.
    EXPECT_EQ(packetDurations(first).size(), 6u);   // the first file is untouched
}

// Preparing while a movie runs finishes that movie first, with its two frames and closing mfra
// box, then starts a new file.
TEST_F(MixerRecording, StartingWhileRecordingFinishesTheRunningMovie) {
    mixer.LNrecordingPrepare();
    std::string first = mixer.recorder.fileName;
    recordFrames(2);
    mixer.LNrecordingPrepare();
    EXPECT_TRUE(mixer.recording);
    EXPECT_EQ(lastBoxType(first), "mfra");
    EXPECT_EQ(packetDurations(first).size(), 2u);
    EXPECT_NE(mixer.recorder.fileName, first);
}

TEST_F(MixerRecording, NoRecordingClaimedWithoutAMovieFile) {
    // Without the recordings folder, prepare must pass on the saver's failure message, print
    // "recording not started" and leave recording false.
    removeFolder(data + "_videos");
    testing::internal::CaptureStdout();
    mixer.LNrecordingPrepare();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(mixer.recording);
    EXPECT_NE(out.find("got to bail somehows"), std::string::npos) << out;
    EXPECT_NE(out.find("recording not started"), std::string::npos) << out;
    // A caller that sets the flag regardless is corrected at the next step.
    mixer.recording = true;
    // The step turns the recording flag back off while the recorder is not ready.
    mixer.LNrecordingStep();
    EXPECT_FALSE(mixer.recording);
}

// The platform ends the program with the mixer in the middle of a recording.
TEST(MixerRecordingEnd, EscapeAndSigtermFinishTheMovie) {
    // RECORDER_APP_CHILD runs the app in its own process, ended either by the Escape key or by
    // SIGTERM. Either way the process must exit 0 and leave exactly one finished movie.
    for (const char* mode : {"escape", "term"}) {
        SCOPED_TRACE(mode);
        std::string data = makeDataFolder();
        int status = -1;
        std::string out = run(std::string(RECORDER_APP_CHILD) + " " + quote(data) + " " + mode, &status);
        EXPECT_EQ(status, 0) << out;
        int frames = 0;
        auto at = out.find("frames ");
        ASSERT_NE(at, std::string::npos) << out;
        // The child reports how many frames it recorded. At least 12 are expected, each lasting 10
        // units and showing red over blue.
        std::sscanf(out.c_str() + at, "frames %d", &frames);
        EXPECT_GE(frames, 12);
        auto files = listFiles(data + "_videos/_Recordings/");
        ASSERT_EQ(files.size(), 1u) << out;
        std::string file = data + "_videos/_Recordings/" + files[0];
        EXPECT_EQ(lastBoxType(file), "mfra") << out;
        EXPECT_EQ(packetDurations(file), std::vector<int>(size_t(frames), 10));
        auto decoded = decodeFrames(file, 180, 120);
        EXPECT_EQ(decoded.size(), size_t(frames));
        for (auto& f : decoded) EXPECT_TRUE(isRedOverBlue(f, 180, 120, 40));
        // Each mode gets a fresh data folder, removed at the end of the loop.
        removeFolder(data);
    }
}

// The whole mixer on the repo's data: the 'n' key records what the mixer
// draws, Escape ends the program, and the movie is complete.
TEST(MixerRecordingEnd, WholeMixerRecordsUntilEscape) {
    // LUNARDE_DATA names the repo's data folder; the test is skipped without it or without its
    // gui.xml.
    const char* repo = std::getenv("LUNARDE_DATA");
    if (!repo || !fs::exists(fs::path(repo) / "gui.xml")) GTEST_SKIP() << "no data folder";
    // The repo's data seen through links, with a recordings folder of its own.
    std::string data = makeDataFolder(false);
    // Every entry but _videos is linked, so the mixer reads the repo's data while its recordings
    // land in this test's own folder.
    for (auto& e : fs::directory_iterator(repo)) {
        if (e.path().filename() == "_videos") continue;
        fs::create_symlink(fs::absolute(e.path()), data + e.path().filename().string());
    }
    fs::create_directories(data + "_videos/_Recordings");
    // The repo's other video entries are linked into the real _videos folder, so only _Recordings
    // is local.
    if (fs::exists(fs::path(repo) / "_videos"))
        for (auto& e : fs::directory_iterator(fs::path(repo) / "_videos"))
            if (e.path().filename() != "_Recordings")
                fs::create_symlink(fs::absolute(e.path()), data + "_videos/" + e.path().filename().string());

    int status = -1;
    std::string out = run(std::string(RECORDER_APP_CHILD) + " " + quote(data) + " mixer", &status);
    EXPECT_EQ(status, 0) << out;
    // The child's "recording 1" output confirms that the 'n' key started a recording.
    EXPECT_NE(out.find("recording 1"), std::string::npos) << out;
    auto files = listFiles(data + "_videos/_Recordings/");
    ASSERT_EQ(files.size(), 1u) << out;
    std::string file = data + "_videos/_Recordings/" + files[0];
    EXPECT_EQ(files[0].substr(0, 6), "LNrec ");
    EXPECT_EQ(lastBoxType(file), "mfra") << out;
    StreamInfo info = probeStream(file);
    EXPECT_EQ(info.tag, "jpeg");
    // The movie keeps the output size the mixer had when recording started.
    EXPECT_EQ(info.width, 640);   // the output size at start
    EXPECT_EQ(info.height, 480);
    // One frame per update from the key on; every one lasts a sixtieth.
    auto durations = packetDurations(file);
    // The packet count may be one above or below 20.
    EXPECT_GE(durations.size(), 19u);
    EXPECT_LE(durations.size(), 21u);
    for (int d : durations) EXPECT_EQ(d, 10);
    removeFolder(data);
}
