// VideoSaver end to end: frames in, a movie file out, read back with ffprobe/ffmpeg.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "VideoSaver.h"
#include "ofUtils.h"
#include "recorder_folder.h"
#include "recorder_probe.h"

using namespace recprobe;

namespace {

using Recorder = RecorderFolderTest;

// Asserts the movie holds `count` frames red over blue, top side up.
void expectRedOverBlue(const std::string& file, int w, int h, size_t count) {
    // The frame count is checked before any colour is read, so a movie with missing or extra
    // frames fails at once.
    auto frames = decodeFrames(file, w, h);
    ASSERT_EQ(frames.size(), count) << file;
    for (auto& f : frames) {
        double top[3], bottom[3];
        // Away from the edge, where the chroma of the two halves mixes.
        meanColour(f, w, 0, 0, w, h / 2 - 8, top);
        meanColour(f, w, 0, h / 2 + 8, w, h, bottom);
        // The top must be pure red and the bottom pure blue, allowing for JPEG's loss: each wanted
        // channel above 230 and each other channel below 25.
        EXPECT_GT(top[0], 230);
        EXPECT_LT(top[1], 25);
        EXPECT_LT(top[2], 25);
        EXPECT_LT(bottom[0], 25);
        EXPECT_LT(bottom[1], 25);
        EXPECT_GT(bottom[2], 230);
    }
}

}  // namespace

// Each case records one red-over-blue picture. It waits for the worker after every frame so none
// is dropped, then checks the container, each packet's duration, the header's length and the
// decoded pictures.
TEST_F(Recorder, WritesIndexedPhotoJpegMoviesWithFrameDurations) {
    struct Case {
        int w, h;
        float seconds;
        std::vector<int> durations;   // in 1/600 s, the rounding carried on
    } cases[] = {
        {64, 48, 1.0f / 60.0f, {10, 10, 10, 10, 10}},
        {96, 64, 1.0f / 45.0f, {13, 14, 13, 13}},   // 13 1/3 each
        {640, 480, 1.0f / 30.0f, {20, 20, 20}},
        {32, 32, 1.0f / 1000.0f, {1, 1}},   // shorter than one unit still lasts one
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " @" << c.seconds);
        // Each case gets its own file name, so fileName stays equal to the folder plus the name; a
        // repeated name would get a suffix (see SameNameTwiceKeepsBothFiles).
        std::string name = "LNrec case" + std::to_string(n++) + ".mov";
        int frames = int(c.durations.size());
        VideoSaver saver;
        saver.setup(c.w, c.h, name);
        ASSERT_TRUE(saver.ready);
        EXPECT_EQ(saver.fileName, recordings() + name);
        auto frame = redOverBlue(c.w, c.h);
        for (int i = 0; i < frames; ++i) {
            saver.addFrame(frame.data(), c.seconds);
            saver.waitForQueue();   // no frame dropped
        }
        saver.finishMovie();
        // finishMovie leaves the saver not ready, so setup is needed again before it records.
        EXPECT_FALSE(saver.ready);
        EXPECT_EQ(saver.framesWritten(), frames);

        StreamInfo info = probeStream(saver.fileName);
        ASSERT_TRUE(info.ok);
        EXPECT_EQ(info.codec, "mjpeg");
        EXPECT_EQ(info.tag, "jpeg");
        EXPECT_EQ(info.timeBase, "1/600");
        EXPECT_EQ(info.width, c.w);
        EXPECT_EQ(info.height, c.h);
        // Durations come from the rounded running total, not from each frame rounded alone. At
        // 1/45 s a frame is 13.33 units; the totals 13.33, 26.67, 40 and 53.33 round to 13, 27, 40
        // and 53, which gives packets of 13, 14, 13 and 13.
        EXPECT_EQ(packetDurations(saver.fileName), c.durations);
        // A player that trusts the header sees the length and every frame.
        EXPECT_TRUE(isIndexedMovie(saver.fileName, frames));
        // The header's length and ffprobe's length must both equal the summed units over 600; in
        // the 1/45 s case that is 53 / 600 s, about 0.0883 s.
        int units = std::accumulate(c.durations.begin(), c.durations.end(), 0);
        EXPECT_NEAR(readLayout(saver.fileName).headerSeconds, units / 600.0, 0.001);
        EXPECT_NEAR(probeSeconds(saver.fileName), units / 600.0, 1e-6);
        // An empty string means ffmpeg reported no decode error.
        EXPECT_EQ(decodeErrors(saver.fileName), "");
        expectRedOverBlue(saver.fileName, c.w, c.h, size_t(frames));
    }
}

TEST_F(Recorder, LengthsAddUpToTheFramesSeconds) {
    // Whatever each frame's rounding, the movie lasts the sum of the frames'
    // seconds within half a unit (frames shorter than a unit get one and the
    // frames after them make up for it).
    std::mt19937 rng(11);
    // A fixed seed gives the same jittered times on every run.
    std::uniform_real_distribution<float> jitter(0.001f, 0.031f);
    std::vector<float> jittered(200);
    for (float& s : jittered) s = jitter(rng);
    std::vector<float> fastThenSlow(10, 0.0005f);
    // Half a millisecond is 0.3 units, so the ten fast frames get 1 unit each: 10 units where 3
    // are owed. The ten 1/60 s frames owe 100 units and together must give about 93, so the movie
    // totals near 103.
    fastThenSlow.insert(fastThenSlow.end(), 10, 1.0f / 60.0f);
    struct Case {
        const char* what;
        std::vector<float> seconds;
    } cases[] = {
        {"a 45th of a second", std::vector<float>(90, 1.0f / 45.0f)},
        {"jittered 1 to 31 ms", jittered},
        {"faster than a unit, then 60 per second", fastThenSlow},
    };
    auto frame = redOverBlue(16, 16);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoSaver saver;
        saver.setup(16, 16, "LNrec sum" + std::to_string(n++) + ".mov");
        ASSERT_TRUE(saver.ready);
        double total = 0;
        for (float s : c.seconds) {
            saver.addFrame(frame.data(), s);
            // Waiting after each frame keeps every frame, so the packet count equals the number of
            // frame times.
            saver.waitForQueue();
            total += double(s);
        }
        saver.finishMovie();
        auto durations = packetDurations(saver.fileName);
        ASSERT_EQ(durations.size(), c.seconds.size());
        // Every packet lasts at least one unit, even when its frame time rounds to zero.
        for (int d : durations) EXPECT_GE(d, 1);
        double units = std::accumulate(durations.begin(), durations.end(), 0.0);
        // The packets' sum must stay within half a unit of the true total rather than drift by up
        // to a unit per frame.
        EXPECT_NEAR(units, total * 600.0, 0.5);
    }
}

// frameDuration turns one frame's seconds into whole 1/600 s units. 1/60 s gives 10, 1/45 s
// (13.33) gives 13 and 1/24 s gives 25. Zero, negative and NaN times all fall to the one-unit
// minimum.
TEST(RecorderDuration, FollowsTheFrameTime) {
    EXPECT_EQ(VideoSaver::frameDuration(1.0f / 60.0f), 10);
    EXPECT_EQ(VideoSaver::frameDuration(1.0f / 45.0f), 13);
    EXPECT_EQ(VideoSaver::frameDuration(1.0f / 24.0f), 25);
    EXPECT_EQ(VideoSaver::frameDuration(0.0f), 1);
    EXPECT_EQ(VideoSaver::frameDuration(-1.0f), 1);
    EXPECT_EQ(VideoSaver::frameDuration(std::nanf("")), 1);
    // Infinity must not fall to the minimum; the test only asks for more than one unit.
    EXPECT_GT(VideoSaver::frameDuration(INFINITY), 1);
}

// Each printed line must start with "codec (k) = ", with k counting up from 0 without a gap. At
// least two characters must follow, and the line must end in a space. The test needs more than one
// line, and at least one line naming JPEG.
TEST(RecorderCodecs, ListsTheMovieEncodersNumbered) {
    VideoSaver saver;
    testing::internal::CaptureStdout();
    saver.listCodecs();
    std::string out = testing::internal::GetCapturedStdout();
    std::istringstream in(out);
    std::string line;
    int expected = 0;
    bool jpeg = false;
    while (std::getline(in, line)) {
        std::string head = "codec (" + std::to_string(expected++) + ") = ";
        ASSERT_EQ(line.compare(0, head.size(), head), 0) << line;
        ASSERT_GT(line.size(), head.size() + 1) << line;
        EXPECT_EQ(line.back(), ' ') << line;
        if (line.find("JPEG") != std::string::npos) jpeg = true;
    }
    EXPECT_GT(expected, 1);
    EXPECT_TRUE(jpeg) << out;
}

TEST(RecorderQuality, RefusesLevelsAbove1024) {
    // Levels 0 through 1024 are taken as given. Above 1024 or below 0, INT32_MIN included, the old
    // level stays and one line is printed.
    struct Case {
        int level;
        bool taken;
    } cases[] = {{1024, true}, {0, true}, {512, true}, {1025, false}, {-1, false}, {INT32_MIN, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        VideoSaver saver;
        // Setting 700 first makes a refused level visible: the quality stays 700, which differs
        // from the 768 default.
        saver.setCodecQualityLevel(700);
        testing::internal::CaptureStdout();
        saver.setCodecQualityLevel(c.level);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(saver.codecQuality, c.taken ? c.level : 700);
        // A taken level prints nothing at all.
        EXPECT_EQ(out, c.taken ? "" : "please see the defines in VideoSaver.h \n");
    }
    EXPECT_EQ(VideoSaver().codecQuality, 768);
}

// Random noise is used because JPEG cannot smooth it away, so each quality level's loss shows as a
// larger mean error against the source.
TEST_F(Recorder, HigherQualityKeepsMoreDetail) {
    const int w = 128, h = 96;
    std::vector<unsigned char> noise(size_t(w) * h * 3);
    std::mt19937 rng(3);
    for (auto& b : noise) b = (unsigned char)(rng() & 0xFF);
    long sizes[3];
    int levels[3] = {0, 768, 1024};
    for (int i = 0; i < 3; ++i) {
        VideoSaver saver;
        saver.setCodecQualityLevel(levels[i]);
        saver.setup(w, h, "LNrec q" + std::to_string(levels[i]) + ".mov");
        ASSERT_TRUE(saver.ready);
        saver.addFrame(noise.data(), 1.0f / 60.0f);
        saver.finishMovie();
        auto frames = decodeFrames(saver.fileName, w, h);
        ASSERT_EQ(frames.size(), 1u);
        // Mean error against the source: smaller is better.
        double err = 0;
        for (size_t k = 0; k < noise.size(); ++k) err += std::abs(int(frames[0][k]) - int(noise[k]));
        // Each entry is the mean absolute error per byte, times 1000 and truncated, so three
        // decimals survive the conversion to long.
        sizes[i] = long(err / double(noise.size()) * 1000);
    }
    // Quality 0 must lose more than the 768 default, and 768 must lose more than 1024.
    EXPECT_GT(sizes[0], sizes[1]);
    EXPECT_GT(sizes[1], sizes[2]);
}

// setup creates the file at once. Finishing with no frame prints one line and deletes the file,
// leaving the recordings folder empty.
TEST_F(Recorder, MovieWithoutAFrameIsRemovedWithOneLine) {
    VideoSaver saver;
    saver.setup(64, 48, "LNrec empty.mov");
    ASSERT_TRUE(saver.ready);
    EXPECT_TRUE(std::filesystem::exists(saver.fileName));
    testing::internal::CaptureStdout();
    saver.finishMovie();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "recording " + saver.fileName + ": no frame recorded, the file is removed\n");
    EXPECT_TRUE(listFiles(recordings()).empty());
    // The recorder records again after that.
    auto frame = redOverBlue(64, 48);
    // The name is free again after the removal, so the second movie takes it without a suffix and
    // the plain path is checked.
    saver.setup(64, 48, "LNrec empty.mov");
    saver.addFrame(frame.data(), 1.0f / 60.0f);
    saver.finishMovie();
    EXPECT_TRUE(isIndexedMovie(recordings() + "LNrec empty.mov", 1));
}

// A saver that never ran setup must ignore finishMovie and addFrame silently, even with a null
// frame, and stay not ready.
TEST_F(Recorder, FinishWithoutRecordingDoesNothing) {
    VideoSaver idle;
    testing::internal::CaptureStdout();
    idle.finishMovie();
    idle.addFrame(nullptr, 1.0f / 60.0f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(idle.ready);

    VideoSaver saver;
    saver.setup(32, 32, "LNrec twice.mov");
    ASSERT_TRUE(saver.ready);
    auto frame = redOverBlue(32, 32);
    saver.addFrame(frame.data(), 1.0f / 60.0f);
    saver.finishMovie();
    testing::internal::CaptureStdout();
    // A second finish, and a frame after it, must print nothing and leave the finished file with
    // its single packet.
    saver.finishMovie();
    saver.addFrame(frame.data(), 1.0f / 60.0f);   // not ready: ignored
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(packetDurations(saver.fileName).size(), 1u);
}

// Removing the _videos folder removes the recordings folder with it. Creating the movie file then
// fails with the code shown in the message, and setup leaves ready false.
TEST_F(Recorder, MissingFolderBailsOut) {
    removeFolder(data + "_videos");
    VideoSaver saver;
    testing::internal::CaptureStdout();
    saver.setup(64, 48, "LNrec nowhere.mov");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(saver.ready);
    EXPECT_NE(out.find("CreateMovieFile failed -2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("got to bail somehows \n"), std::string::npos) << out;
    // Frames and a finish on a saver whose setup failed must be ignored.
    auto frame = redOverBlue(64, 48);
    saver.addFrame(frame.data(), 1.0f / 60.0f);
    saver.finishMovie();
    // Once the folder is there, the same recorder records.
    std::filesystem::create_directories(recordings());
    saver.setup(64, 48, "LNrec nowhere.mov");
    EXPECT_TRUE(saver.ready);
}

// A second setup with the same name must not overwrite the first movie. It gets "-2" before the
// extension, and each file keeps its own frame count.
TEST_F(Recorder, SameNameTwiceKeepsBothFiles) {
    const std::string name = "LNrec 2010-05-04 21.30.15.mov";
    auto frame = redOverBlue(48, 32);
    VideoSaver saver;
    saver.setup(48, 32, name);
    ASSERT_TRUE(saver.ready);
    for (int i = 0; i < 3; ++i) {
        saver.addFrame(frame.data(), 1.0f / 60.0f);
        saver.waitForQueue();
    }
    saver.finishMovie();
    std::string first = saver.fileName;
    saver.setup(48, 32, name);
    ASSERT_TRUE(saver.ready);
    saver.addFrame(frame.data(), 1.0f / 60.0f);
    saver.finishMovie();
    std::string second = saver.fileName;

    EXPECT_EQ(first, recordings() + name);
    EXPECT_EQ(second, recordings() + "LNrec 2010-05-04 21.30.15-2.mov");
    EXPECT_EQ(packetDurations(first).size(), 3u);
    EXPECT_EQ(packetDurations(second).size(), 1u);
    auto files = listFiles(recordings());
    EXPECT_EQ(files.size(), 2u);
}

// 1280 x 720 frames are added with no wait, so the worker can fall behind. Forty frames of 1/60 s
// must still total 400 units, so the time of dropped frames is carried by the kept ones.
TEST_F(Recorder, KeepsRealTimeWhenTheEncoderFallsBehind) {
    // Frames handed over far faster than they compress: some may be dropped,
    // but no time is lost and nothing waits.
    const int w = 1280, h = 720, n = 40;
    auto frame = redOverBlue(w, h);
    VideoSaver saver;
    saver.setup(w, h, "LNrec burst.mov");
    ASSERT_TRUE(saver.ready);
    for (int i = 0; i < n; ++i) saver.addFrame(frame.data(), 1.0f / 60.0f);
    testing::internal::CaptureStdout();
    saver.finishMovie();
    std::string out = testing::internal::GetCapturedStdout();
    int written = saver.framesWritten(), dropped = saver.framesDropped();
    EXPECT_EQ(written + dropped, n);
    // At least one frame reaches the file.
    EXPECT_GE(written, 1);
    auto durations = packetDurations(saver.fileName);
    EXPECT_EQ(int(durations.size()), written);
    EXPECT_EQ(std::accumulate(durations.begin(), durations.end(), 0), 10 * n);
    // The finish line is checked for the drop count only when frames were dropped.
    if (dropped > 0) {
        EXPECT_NE(out.find(std::to_string(dropped) + " dropped"), std::string::npos) << out;
    }
}

// RECORDER_CHILD runs in kill mode in a process of its own. It reports how many frames it wrote
// and dies by SIGKILL, so no finish step runs; the file must still play as written.
TEST_F(Recorder, KilledRecorderLeavesPlayableMovie) {
    const int n = 30;
    int status = 0;
    std::string out = run(std::string(RECORDER_CHILD) + " " + quote(data) + " kill " +
                              std::to_string(n) + "; echo exit=$?",
                          &status);
    // The shell reports a death by SIGKILL as 128 + 9.
    EXPECT_NE(out.find("written 30"), std::string::npos) << out;
    EXPECT_NE(out.find("exit=137"), std::string::npos) << out;
    std::string file = recordings() + "LNrec killed.mov";
    StreamInfo info = probeStream(file);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.tag, "jpeg");
    // Every frame handed over before the kill is in the file, with its length:
    // the fragments, whole, play without an error.
    Layout layout = readLayout(file);
    // readLayout must report the movie as fragmented and whole; the test counts on that to play it
    // without a finish step.
    EXPECT_TRUE(layout.fragments);
    EXPECT_TRUE(layout.whole);
    EXPECT_EQ(decodeErrors(file), "");
    // All 30 frames must be there with 10 units each, at the child's 160 x 120 size.
    EXPECT_EQ(packetDurations(file), std::vector<int>(size_t(n), 10));
    expectRedOverBlue(file, 160, 120, size_t(n));
}

// A recordings folder on a file system of its own, a few hundred kilobytes
// large, when this user may mount one.
class SmallDisk {
public:
    // Tries to mount a 400 KB tmpfs over the folder. mounted_ is true only if the output is
    // exactly "mounted", which the && prints only after mount succeeded.
    explicit SmallDisk(const std::string& folder) : folder_(folder) {
        mounted_ = run("mount -t tmpfs -o size=400k lunarde-test " + quote(folder) +
                       " 2>/dev/null && echo mounted") == "mounted\n";
    }
    // Unmounts only what this object mounted, so a failed mount leaves the folder as it was.
    ~SmallDisk() {
        if (mounted_) run("umount " + quote(folder_));
    }
    bool mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

// The child records until a write fails, either on a file size limit or on a small full file
// system. Either way it must exit 0, print the failing call's error and "stopped 1", and leave a
// file of whole frames.
TEST_F(Recorder, FullDiskStopsTheRecordingAndKeepsTheWholeFrames) {
    struct Case {
        const char* what;
        std::string args;
        const char* error;
    } cases[] = {
        {"file size limit", "limit 200000 500", "AddMediaSample failed -27\n"},   // EFBIG
        {"full file system", "limit 0 500", "AddMediaSample failed -28\n"},       // ENOSPC
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallDisk disk(recordings());
        // Without permission to mount, the full file system cannot be made, so that case prints a
        // note and is skipped instead of failing.
        if (std::string(c.error).find("-28") != std::string::npos && !disk.mounted()) {
            std::printf("no file system could be mounted here: the full disk is met as a file size limit only\n");
            continue;
        }
        int status = 0;
        std::string out = run(std::string(RECORDER_CHILD) + " " + quote(data) + " " + c.args, &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find(c.error), std::string::npos) << out;
        EXPECT_NE(out.find("stopped 1"), std::string::npos) << out;
        int written = 0;
        // The number of frames written is read from the child's ", written N" output.
        ASSERT_EQ(std::sscanf(out.c_str() + out.find(", written "), ", written %d", &written), 1) << out;
        // At least two frames must be written before the limit is hit.
        EXPECT_GE(written, 2);
        std::string file = recordings() + "LNrec full.mov";
        StreamInfo info = probeStream(file);
        ASSERT_TRUE(info.ok) << out;
        // The half-written frame is cut off: the file ends with its last whole
        // one, every frame written plays, and ffmpeg reads no further.
        Layout layout = readLayout(file);
        EXPECT_TRUE(layout.whole) << out;
        EXPECT_EQ(decodeErrors(file), "") << out;
        EXPECT_EQ(decodeFrames(file, 160, 120).size(), size_t(written));
        // An unfragmented file must carry an index that lists every written frame.
        if (!layout.fragments) {
            EXPECT_TRUE(isIndexedMovie(file, written));
        }
        // The file is removed so the next case starts with an empty folder and the same name.
        std::filesystem::remove(file);
    }
}
