#include <cmath>
#include <cstring>
#include <vector>

#include "mediaFixtures.h"
#include "picture_holds.h"
#include "ofMediaInternal.h"
#include "ofUtils.h"
#include "ofVideoPlayer.h"

namespace {

class Player : public ::testing::Test {
protected:
    TempDir dir;
    FakeClock clock;
    std::string clip(int index, int frames = 50, ClipSpec spec = {}) {
        spec.clip = index;
        spec.frames = frames;
        return makeClip(dir / ("clip" + std::to_string(index) + ".mov"), spec);
    }
};

TEST_F(Player, LoadReportsNothingUntilReadyThenTheClipAndItsFirstFrame) {
    ofVideoPlayer p;
    ASSERT_TRUE(p.loadMovie(clip(37, 40)));
    EXPECT_TRUE(p.isLoaded());
    EXPECT_EQ(p.getPixels(), nullptr);   // nothing until it is ready; may be so already
    ASSERT_TRUE(waitUntilReady(p));
    EXPECT_TRUE(p.isLoaded());
    EXPECT_EQ(p.getWidth(), 320);
    EXPECT_EQ(p.getHeight(), 240);
    EXPECT_FLOAT_EQ(p.width, 320);
    EXPECT_EQ(p.getTotalNumFrames(), 40);
    EXPECT_NEAR(p.getDuration(), 40 / 25.0, 1e-4);
    // the first frame is there once it is ready
    Code c = shownCode(p);
    EXPECT_EQ(c.clip, 37);
    EXPECT_EQ(c.frame, 0);
    EXPECT_FLOAT_EQ(p.getPosition(), 0);
    EXPECT_FALSE(p.isPaused());
}

// What the mixer sets right after a load (position, speed, loop, volume,
// play) is kept through the open and applied when the movie is ready.
TEST_F(Player, SettingsMadeWhileOpeningTakeEffectWhenReady) {
    struct Case { const char* what; float position, speed; int loop; bool play, pause; int frameAfter; };
    // 50 frames at 25 fps; the clock moves 0.2 s (5 frames' time) once the movie is ready
    const Case cases[] = {
        {"position, speed 2, playing", 0.5f, 2.0f, OF_LOOP_NORMAL, true, false, 35},
        {"backwards across the start", 0.05f, -1.0f, OF_LOOP_NORMAL, true, false, 47},
        {"no loop stops at the end", 0.95f, 4.0f, OF_LOOP_NONE, true, false, 49},
        {"palindrome turns back", 0.95f, 2.0f, OF_LOOP_PALINDROME, true, false, 42},
        {"paused holds", 0.3f, 1.0f, OF_LOOP_NORMAL, true, true, 15},
        {"not started holds", 0.7f, 1.0f, OF_LOOP_NORMAL, false, false, 35},
    };
    std::string path = clip(14, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ofVideoPlayer p;
        ASSERT_TRUE(p.loadMovie(path));
        p.setLoopState(c.loop);
        p.setSpeed(c.speed);
        p.setPosition(c.position);
        p.setVolume(0);
        if (c.play) p.play();
        if (c.pause) p.setPaused(true);
        EXPECT_FLOAT_EQ(p.getSpeed(), c.speed);
        EXPECT_EQ(p.isPaused(), c.pause);
        EXPECT_FLOAT_EQ(p.getPosition(), c.position);   // while opening too
        ASSERT_TRUE(waitUntilReady(p));
        EXPECT_FLOAT_EQ(p.getPosition(), c.position);   // the clock has not moved yet
        ASSERT_TRUE(waitForFrame(p, int(c.position * 50), 14));
        clock.advance(0.2);
        if (c.frameAfter == int(c.position * 50)) {
            EXPECT_TRUE(holds::pictureHolds(p));
        }
        EXPECT_TRUE(waitForFrame(p, c.frameAfter, 14)) << "shows " << shownCode(p).frame;
    }
}

// The open runs on the player's thread: a clip without an index is read
// through for its frame table there, while the caller goes on.
TEST_F(Player, LoadReturnsBeforeAnUnindexedClipIsReadThrough) {
    std::string ts = dir / "unindexed.ts";
    std::string f = "color=c=0x406080:size=320x240:rate=25:duration=11.98,drawbox=x=0:y=0:w=320:h=20:color=black:t=fill";
    for (int b = 0; b < 10; ++b)
        f += ",drawbox=x=" + std::to_string(b * 32) + ":y=220:w=32:h=20:color=white:t=fill:enable='mod(floor(n/" +
             std::to_string(1 << b) + "),2)'";
    f += ",drawbox=x=0:y=220:w=320:h=20:color=black:t=fill:enable='0'";
    ASSERT_EQ(runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i \"" + f +
                         "\" -c:v mpeg2video -q:v 2 -g 12 -f mpegts '" + ts + "'"),
              0);
    ofVideoPlayer p;
    ASSERT_TRUE(p.loadMovie(ts));
    EXPECT_FALSE(p.isReady());
    EXPECT_EQ(p.getPixels(), nullptr);
    EXPECT_EQ(p.getDuration(), 0);
    EXPECT_EQ(p.getTotalNumFrames(), 0);
    p.draw(0, 0, 64, 48);   // draws nothing, waits for nothing
    int serviced = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!p.isReady() && p.isLoaded() && std::chrono::steady_clock::now() < deadline) {
        ofMovieServiceTask();
        ++serviced;
    }
    ASSERT_TRUE(p.isReady());
    EXPECT_GT(serviced, 0);
    EXPECT_EQ(p.getTotalNumFrames(), 300);
    EXPECT_NEAR(p.getDuration(), 12.0, 0.05);
    EXPECT_EQ(shownCode(p).frame, 0);
    // frame-exact there too, though its seeks go by timestamp
    for (int frame : {150, 7, 299, 64, 200, 13}) {
        p.setPosition((frame + 0.5f) / 300);
        EXPECT_TRUE(waitForFrame(p, frame)) << frame << " shows " << shownCode(p).frame;
    }

    // Left standing still a while, the player lets its decoder go; it comes
    // back for the next frame wanted, and for playback.
    std::this_thread::sleep_for(std::chrono::milliseconds(2600));
    for (int frame : {14, 77}) {   // 14 follows the last one decoded
        p.setPosition((frame + 0.5f) / 300);
        EXPECT_TRUE(waitForFrame(p, frame)) << frame << " shows " << shownCode(p).frame;
    }
    p.play();
    clock.advance(10.0 / 25);
    EXPECT_TRUE(waitForFrame(p, 87)) << shownCode(p).frame;

    // Closed, reloaded or destroyed while opening: no failure line, no wait for the read.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 5; ++i) {
        ofVideoPlayer q;
        ASSERT_TRUE(q.loadMovie(ts));
        if (i % 2) q.closeMovie();
        else ASSERT_TRUE(q.loadMovie(ts));
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
}

// Thumbnail players make small pictures: each side bounded on its own, the
// clip still read right; a clip already small enough is left exactly as it is.
TEST_F(Player, MaxPictureSizeBoundsEachSideOfThePicture) {
    std::string big = clip(77, 30, {.width = 640, .height = 480});
    std::string small = clip(78, 30, {.width = 160, .height = 96});
    struct Case { std::string path; int maxW, maxH, w, h, code; };
    const Case cases[] = {{big, 160, 120, 160, 120, 77}, {big, 160, 240, 160, 240, 77}, {big, 0, 0, 640, 480, 77},
                          {small, 160, 120, 160, 96, 78}, {big, 800, 120, 640, 120, 77}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxW << " x " << c.maxH);
        ofVideoPlayer p;
        p.setMaxPictureSize(c.maxW, c.maxH);
        ASSERT_TRUE(loadReady(p, c.path));
        EXPECT_EQ(p.getWidth(), c.w);
        EXPECT_EQ(p.getHeight(), c.h);
        EXPECT_FLOAT_EQ(p.width, float(c.w));
        p.setPosition(21.5f / 30);
        EXPECT_TRUE(waitForFrame(p, 21, c.code)) << shownCode(p).frame;
        ofVideoPlayer plain;
        ASSERT_TRUE(loadReady(plain, c.path));
        if (plain.getWidth() == c.w && plain.getHeight() == c.h) {
            plain.setPosition(21.5f / 30);
            ASSERT_TRUE(waitForFrame(plain, 21, c.code));
            EXPECT_EQ(0, std::memcmp(plain.getPixels(), p.getPixels(), size_t(c.w) * size_t(c.h) * 3));
        }
    }
}

TEST_F(Player, SetPositionShowsExactlyTheFrameAtThatFraction) {
    ofVideoPlayer p;
    ASSERT_TRUE(loadReady(p, clip(5, 50)));
    struct Case { float fraction; int frame; };
    // 50 frames: frame k covers fractions [k/50, (k+1)/50)
    const Case cases[] = {{0.5f, 25}, {0.0f, 0}, {0.999f, 49}, {1.0f, 49}, {0.02f, 1}, {0.0199f, 0},
                          {0.77f, 38}, {0.3f, 15}, {0.3f, 15}, {-2.0f, 0}, {7.0f, 49}, {0.86f, 43}};
    for (const Case& c : cases) {
        p.setPosition(c.fraction);
        EXPECT_TRUE(waitForFrame(p, c.frame, 5)) << "fraction " << c.fraction << " shows " << shownCode(p).frame;
        EXPECT_NEAR(p.getPosition(), std::clamp(c.fraction, 0.0f, 1.0f), 1e-6) << c.fraction;
    }
}

TEST_F(Player, PlaybackFollowsTheClockTimesTheSpeedAcrossTheLoopPoint) {
    struct Case { float speed; float start; };
    const Case cases[] = {{1.0f, 0.81f}, {-1.0f, 0.21f}, {2.0f, 0.61f}, {-2.0f, 0.41f}, {0.5f, 0.905f}};
    const int frames = 50, fps = 25;
    ofVideoPlayer p;
    ASSERT_TRUE(loadReady(p, clip(9, frames)));
    p.setLoopState(OF_LOOP_NORMAL);
    for (const Case& c : cases) {
        p.setPaused(true);
        p.setSpeed(c.speed);
        p.setPosition(c.start);   // frame centre: start x 50 = k + 0.5
        p.play();
        double pos = c.start * frames;   // in frames
        ASSERT_TRUE(waitForFrame(p, int(pos)));
        // 12 steps of 3 frames' time at each speed: far past the loop point
        for (int step = 1; step <= 12; ++step) {
            clock.advance(3.0 / fps);
            pos = std::fmod(pos + 3 * c.speed + 10 * frames, frames);
            int expected = int(std::floor(pos));
            EXPECT_TRUE(waitForFrame(p, expected)) << "speed " << c.speed << " step " << step << " wants "
                                                   << expected << " shows " << shownCode(p).frame;
            EXPECT_NEAR(p.getPosition(), pos / frames, 1e-4);
        }
    }
}

TEST_F(Player, PauseStopAndSpeedZeroHoldTheFrameAndPlayResumesWithoutRestarting) {
    ofVideoPlayer p;
    ASSERT_TRUE(loadReady(p, clip(2, 50)));
    // loaded but not started: time passes, nothing moves
    clock.advance(0.5);
    EXPECT_TRUE(waitForFrame(p, 0));
    EXPECT_TRUE(holds::pictureHolds(p));
    EXPECT_FLOAT_EQ(p.getPosition(), 0);

    p.play();
    clock.advance(10.5 / 25);
    ASSERT_TRUE(waitForFrame(p, 10));

    p.setPaused(true);
    EXPECT_TRUE(p.isPaused());
    float held = p.getPosition();
    clock.advance(1.0);
    EXPECT_TRUE(waitForFrame(p, 10));
    EXPECT_TRUE(holds::pictureHolds(p)) << "paused";
    EXPECT_FLOAT_EQ(p.getPosition(), held);

    p.play();   // resumes from the held frame
    EXPECT_FALSE(p.isPaused());
    clock.advance(5.0 / 25);
    EXPECT_TRUE(waitForFrame(p, 15));
    p.play();   // a second play changes nothing
    clock.advance(5.0 / 25);
    EXPECT_TRUE(waitForFrame(p, 20));

    p.setSpeed(0);
    EXPECT_FLOAT_EQ(p.getSpeed(), 0);
    clock.advance(2.0);
    EXPECT_TRUE(waitForFrame(p, 20));
    EXPECT_TRUE(holds::pictureHolds(p)) << "speed 0";
    // speed 0 then back to 1 within a frame, as the hovered thumbnail does
    p.setSpeed(1);
    clock.advance(4.0 / 25);
    p.setSpeed(0);
    p.setSpeed(1);
    clock.advance(4.0 / 25);
    EXPECT_TRUE(waitForFrame(p, 28));

    p.stop();
    clock.advance(1.0);
    EXPECT_TRUE(waitForFrame(p, 28));
    EXPECT_TRUE(holds::pictureHolds(p)) << "stopped";
    p.play();
    clock.advance(2.0 / 25);
    EXPECT_TRUE(waitForFrame(p, 30));
}

TEST_F(Player, LoopNoneStopsOnTheLastFrameAndPalindromeTurnsBack) {
    ofVideoPlayer p;
    ASSERT_TRUE(loadReady(p, clip(3, 20)));   // 0.8 s
    p.setLoopState(OF_LOOP_NONE);
    p.setPosition(0.5f);
    p.play();
    clock.advance(5.0);
    EXPECT_TRUE(waitForFrame(p, 19));
    EXPECT_FLOAT_EQ(p.getPosition(), 1.0f);
    clock.advance(1.0);
    EXPECT_TRUE(holds::pictureHolds(p)) << "at the end";

    p.setLoopState(OF_LOOP_PALINDROME);
    p.setPosition(14.5f / 20);
    clock.advance(10.0 / 25);   // 14.5 + 10 = 24.5 -> reflected at 20 -> 15.5
    EXPECT_TRUE(waitForFrame(p, 15));
}

TEST_F(Player, FrameNewOnlyWhenTheServiceTookAFrame) {
    ofVideoPlayer p;
    ASSERT_TRUE(loadReady(p, clip(1, 50)));
    p.setPosition(0.5f);
    ASSERT_TRUE(waitForFrame(p, 25));
    // waitForFrame's last service call may or may not have taken it; settle
    ofMovieServiceTask();
    ofMovieServiceTask();
    EXPECT_FALSE(p.isFrameNew());
    p.setPosition(0.1f);
    bool sawNew = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!sawNew && std::chrono::steady_clock::now() < deadline) {
        ofMovieServiceTask();
        sawNew = p.isFrameNew();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(sawNew);
    EXPECT_EQ(shownCode(p).frame, 5);
}

TEST_F(Player, CloseLeavesNothingAndReloadShowsTheNewClip) {
    ofVideoPlayer p;
    ASSERT_TRUE(loadReady(p, clip(11, 30)));
    p.play();
    p.closeMovie();
    EXPECT_FALSE(p.isLoaded());
    EXPECT_EQ(p.getPixels(), nullptr);
    EXPECT_EQ(p.getWidth(), 0);
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.getDuration(), 0);
    ofMovieServiceTask();   // the closed player is no longer serviced
    p.draw(0, 0, 10, 10);
    p.closeMovie();         // twice is harmless

    ASSERT_TRUE(loadReady(p, clip(12, 30, {.width = 160, .height = 120})));
    EXPECT_EQ(p.getWidth(), 160);
    EXPECT_EQ(shownCode(p).clip, 12);
    // a reload over a loaded movie replaces it
    ASSERT_TRUE(loadReady(p, dir / "clip11.mov"));
    EXPECT_EQ(shownCode(p).clip, 11);
    EXPECT_FLOAT_EQ(p.getPosition(), 0);
}

TEST_F(Player, PathsResolveAgainstTheDataFolder) {
    clip(21, 10);
    std::string saved = ofGetDataPathRoot();
    ofSetDataPathRoot(dir.path() + "/");
    ofVideoPlayer p;
    EXPECT_TRUE(loadReady(p, "clip21.mov"));
    EXPECT_EQ(shownCode(p).clip, 21);
    ofSetDataPathRoot(saved);
}

TEST_F(Player, BadFilesAreRefusedWithOneLineAndDrawNothing) {
    std::string good = clip(4, 40);
    fs::create_directory(dir / "folder.mov");
    { std::ofstream(dir / "notes.txt") << "this is a text file, not a movie\nsecond line\n"; }
    { std::ofstream(dir / "zero.mov"); }
    {
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(dir / "truncated.mov", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        std::string garbage(30000, '\0');
        unsigned seed = 7;
        for (char& ch : garbage) ch = char((seed = seed * 1103515245u + 12345u) >> 16);
        std::ofstream(dir / "garbage.mov", std::ios::binary) << garbage;
        std::ofstream(dir / "header-then-garbage.mov", std::ios::binary) << bytes.substr(0, 64) + garbage;
    }
    ASSERT_EQ(runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i color=red:size=32x32 -frames:v 1 '" +
                         dir / "still.png" + "'"),
              0);
    const char* bad[] = {"folder.mov", "notes.txt", "zero.mov", "truncated.mov", "garbage.mov",
                         "header-then-garbage.mov", "still.png", "missing.mov"};
    for (const char* name : bad) {
        ofVideoPlayer p;
        ASSERT_TRUE(loadReady(p, good));   // a bad load also drops what was loaded
        testing::internal::CaptureStdout();
        bool loaded = p.loadMovie(dir / name);   // true when the file is only found bad while opening
        bool ready = loaded && waitUntilReady(p);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(ready) << name;
        EXPECT_FALSE(p.isLoaded()) << name;
        EXPECT_EQ(p.getPixels(), nullptr) << name;
        EXPECT_EQ(p.getWidth(), 0) << name;
        EXPECT_EQ(countLines(out, "\n"), 1) << name << ": " << out;
        EXPECT_NE(out.find(name), std::string::npos) << out;
        p.play();
        p.setPosition(0.5f);
        ofMovieServiceTask();
        p.draw(0, 0, 10, 10);
    }
}

TEST_F(Player, ClipFailingMidStreamKeepsItsLastGoodFrameAndSaysSoOnce) {
    ClipSpec spec;
    spec.faststart = true;   // the index survives the cut
    std::string full = clip(6, 50, spec);
    std::ifstream in(full, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir / "cut.mov", std::ios::binary) << bytes.substr(0, bytes.size() * 6 / 10);

    ofVideoPlayer p;
    ASSERT_TRUE(loadReady(p, dir / "cut.mov"));
    ASSERT_EQ(p.getTotalNumFrames(), 50);
    p.setPosition(0.2f);
    ASSERT_TRUE(waitForFrame(p, 10));
    testing::internal::CaptureStdout();
    for (float f : {0.95f, 0.9f, 0.99f}) {
        p.setPosition(f);
        for (int i = 0; i < 200; ++i) {
            ofMovieServiceTask();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(shownCode(p).frame, 10);
        EXPECT_EQ(shownCode(p).clip, 6);
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countLines(out, "fails"), 1) << out;
    // frames before the cut still play
    p.setPosition(0.3f);
    EXPECT_TRUE(waitForFrame(p, 15));
}

// Closing a player cuts its decoder's reads short: no fault of the movie, and
// no line saying it fails.
TEST_F(Player, PlayersClosedWhileTheyDecodeSayNothing) {
    ClipSpec spec;
    spec.width = 1280;
    spec.height = 720;
    std::string path = clip(8, 30, spec);
    testing::internal::CaptureStdout();
    for (int round = 0; round < 100; ++round) {
        ofVideoPlayer p;
        ASSERT_TRUE(loadReady(p, path));
        for (int i = 0; i < 3 + round % 5; ++i) {
            p.setPosition(float((i * 7 + round) % 30) / 30.0f);
            std::this_thread::sleep_for(std::chrono::microseconds(400 * (round % 4)));
        }
        if (round % 2) p.closeMovie();   // else the destructor closes it
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countLines(out, "fails"), 0) << out;
}

TEST_F(Player, UnloadedPlayersStartNoThreadAndIgnoreEveryCall) {
    int before = threadCount();
    std::vector<ofVideoPlayer> many(2000);
    EXPECT_EQ(threadCount(), before);
    for (auto& p : many) {
        p.play();
        p.setSpeed(2);
        p.setPosition(0.5f);
        p.setPaused(true);
        p.setVolume(0);
        p.setLoopState(OF_LOOP_NORMAL);
        p.update();
        p.draw(0, 0, 64, 48);
        EXPECT_EQ(p.getPixels(), nullptr);
        EXPECT_FALSE(p.isFrameNew());
        EXPECT_EQ(p.getPosition(), 0);
        EXPECT_EQ(p.getCurrentFrame(), -1);
    }
    ofMovieServiceTask();
    EXPECT_EQ(threadCount(), before);
}

TEST_F(Player, ManyOpenPlayersEachShowTheirOwnClipAndReleaseTheirThreads) {
    int before = threadCount();
    std::vector<std::string> clips;
    for (int i = 0; i < 6; ++i) clips.push_back(clip(40 + i, 20, {.width = 160, .height = 120}));
    {
        std::vector<ofVideoPlayer> players(61);
        for (size_t i = 0; i < players.size(); ++i) ASSERT_TRUE(players[i].loadMovie(clips[i % clips.size()]));   // all open at once
        for (size_t i = 0; i < players.size(); ++i) {
            players[i].setPosition(float(i % 20) / 20 + 0.01f);
            if (i % 3 == 0) players[i].play();
        }
        clock.advance(0.0);
        for (size_t i = 0; i < players.size(); ++i) {
            EXPECT_TRUE(waitForFrame(players[i], int(i % 20), 40 + int(i % clips.size()))) << i;
        }
    }
    EXPECT_EQ(threadCount(), before);
}

TEST_F(Player, ClipsWithSoundPlayAndNoDeviceIsSaidAtMostOnce) {
    ClipSpec spec;
    spec.toneHz = 440;
    std::string a = clip(7, 25, spec);
    spec.toneHz = 660;
    std::string b = clip(8, 25, spec);
    testing::internal::CaptureStdout();
    ofVideoPlayer p, q;
    ASSERT_TRUE(loadReady(p, a));
    ASSERT_TRUE(loadReady(q, b));
    p.setVolume(256);
    q.setVolume(128);
    p.play();
    q.play();
    q.setSpeed(-1);
    clock.advance(5.5 / 25);
    EXPECT_TRUE(waitForFrame(p, 5, 7));
    EXPECT_TRUE(waitForFrame(q, 19, 8));
    p.setPaused(true);
    p.closeMovie();
    q.closeMovie();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_LE(countLines(out, "no audio device"), 1) << out;
    EXPECT_EQ(countLines(out, "\n"), countLines(out, "no audio device")) << out;
}

// Frames are converted for display only when a draw will show them. Played on
// the wall clock and shown at 15 frames a second, a 25 fps clip shows each
// frame's picture byte for byte as the plain path (every frame converted) has it.
TEST(PlayerOnTheWallClock, FramesShownAtALowerDisplayRateAreThePlainPathsPictures) {
    TempDir dir;
    ClipSpec spec;
    spec.clip = 90;
    spec.frames = 100;
    std::string path = makeClip(dir / "pace.mov", spec);
    ofVideoPlayer reference;
    ASSERT_TRUE(loadReady(reference, path));
    for (float speed : {1.0f, -1.0f}) {
        SCOPED_TRACE(speed);
        ofVideoPlayer p;
        ASSERT_TRUE(loadReady(p, path));
        p.setSpeed(speed);
        p.setPosition(0.1f);
        p.play();
        auto played = std::chrono::steady_clock::now();
        // the frame due at a time, on the same clock as the player's
        auto dueAt = [&](std::chrono::steady_clock::time_point t) {
            double frames = 10.5 + std::chrono::duration<double>(t - played).count() * 25 * speed;
            return ((int(std::floor(frames)) % 100) + 100) % 100;
        };
        int late = 0;
        std::vector<std::pair<int, std::vector<unsigned char>>> shown;
        auto start = std::chrono::steady_clock::now();
        const int settling = 15, displays = 30;   // the first second lets the decoder learn the display rate
        auto previous = start;
        for (int k = 1; k <= settling + displays; ++k) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(k * 1000000 / 15));
            ofMovieServiceTask();
            auto now = std::chrono::steady_clock::now();
            // No older than the frame due at the display before: a frame held
            // back too long would show here.
            int behind = ((dueAt(previous) - p.getCurrentFrame()) * int(speed) + 100) % 100;
            previous = now;
            if (k > settling && behind > 0 && behind < 50) ++late;
            if (k <= settling || !p.isFrameNew()) continue;
            const unsigned char* px = p.getPixels();
            shown.emplace_back(p.getCurrentFrame(), std::vector<unsigned char>(px, px + 320 * 240 * 3));
        }
        // playback moved on with nearly every display, in order and in time
        EXPECT_GE(shown.size(), size_t(displays * 6 / 10));
        EXPECT_LE(late, displays / 5);
        for (size_t i = 1; i < shown.size(); ++i) {
            int step = (shown[i].first - shown[i - 1].first) * int(speed);
            EXPECT_GT((step + 100) % 100, 0) << i;
            EXPECT_LT((step + 100) % 100, 12) << i;
        }
        ofMedia::setConvertEveryFrame(true);
        for (auto& [frame, pixels] : shown) {
            EXPECT_EQ(readCode(pixels.data(), 320, 240).frame, frame);
            reference.setPosition((frame + 0.5f) / 100);
            ASSERT_TRUE(waitForFrame(reference, frame, 90));
            EXPECT_EQ(0, std::memcmp(reference.getPixels(), pixels.data(), pixels.size())) << frame;
        }
        ofMedia::setConvertEveryFrame(false);
    }
}

}  // namespace
