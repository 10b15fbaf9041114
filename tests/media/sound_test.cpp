// What the movie sound would put out, read from the mix instead of a device.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mediaFixtures.h"
#include "ofMediaInternal.h"

namespace {

// Each test gets a player with a 4 s, 441 Hz tone clip, ready at full volume, whose sound is
// pulled from the mix (useSoundPull) and whose playback time moves only when the fake clock is
// advanced.
class Sound : public ::testing::Test {
protected:
    TempDir dir;
    FakeClock clock;
    ofVideoPlayer player;
    void SetUp() override {
        ofMedia::useSoundPull();
        ClipSpec spec;
        spec.clip = 3;
        spec.frames = 100;   // 4 s
        spec.toneHz = 441;
        ASSERT_TRUE(loadReady(player, makeClip(dir / "tone.mov", spec)));
        player.setVolume(256);
    }
    // 0.2 s of the mix, pulled in small pieces with time for the decoder to
    // refill in between, so no piece runs short; playback time moves with it.
    std::vector<float> listen() {
        // Only the left channel is kept: chunk holds interleaved stereo frames, so chunk[2 * f] is
        // frame f's left sample. 441 frames a pull at 44100 Hz is 0.01 s, matching the clock step;
        // 20 pulls give 8820 samples.
        std::vector<float> left;
        std::vector<float> chunk(2 * 441);
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            ofMedia::pullSound(chunk.data(), 441);
            clock.advance(0.01);
            for (int f = 0; f < 441; ++f) left.push_back(chunk[2 * f]);
        }
        return left;
    }
    // Waits for the decoder's first samples after a change, dropping them.
    void settle() {
        // Returns at the first non-zero sample; after 10 s of silence it just returns, and the
        // following listen shows what is heard.
        std::vector<float> chunk(2 * 64);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            ofMedia::pullSound(chunk.data(), 64);
            if (std::any_of(chunk.begin(), chunk.end(), [](float v) { return v != 0; })) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Each period of a tone crosses zero twice. Example: 0.2 s of 441 Hz gives about 176 sign
    // changes, and 176 / 2 / 0.2 = 440 Hz.
    static double frequency(const std::vector<float>& s) {
        int crossings = 0;
        for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
        return crossings / 2.0 / (s.size() / 44100.0);
    }
    static float peak(const std::vector<float>& s) {
        float p = 0;
        for (float v : s) p = std::max(p, std::fabs(v));
        return p;
    }
};

TEST_F(Sound, PlaysForwardWithThePitchFollowingTheSpeed) {
    player.play();
    settle();
    auto normal = listen();
    EXPECT_NEAR(frequency(normal), 441, 441 * 0.05);
    player.setSpeed(2);
    settle();
    auto fast = listen();
    EXPECT_NEAR(frequency(fast), 882, 882 * 0.05);
    player.setSpeed(0.5f);
    settle();
    EXPECT_NEAR(frequency(listen()), 220.5, 220.5 * 0.05);
    // Double speed raises the pitch but not the loudness: the peak stays within 10% of normal
    // speed's.
    EXPECT_NEAR(peak(fast), peak(normal), peak(normal) * 0.1);
}

TEST_F(Sound, VolumeScalesTheSamples) {
    player.play();
    settle();
    float full = peak(listen());
    ASSERT_GT(full, 0.01f);
    // 128 of 256 must give half the peak, within 0.05 of the ratio; volume 0 must give exact
    // zeros, not just quiet.
    player.setVolume(128);
    float half = peak(listen());
    EXPECT_NEAR(half / full, 0.5, 0.05);
    player.setVolume(0);
    EXPECT_EQ(peak(listen()), 0.0f);
}

TEST_F(Sound, SilentWhenNotPlayingPausedStillOrReversed) {
    EXPECT_EQ(peak(listen()), 0.0f);   // loaded, never started
    player.play();
    settle();
    ASSERT_GT(peak(listen()), 0.01f);
    struct Case { const char* what; std::function<void()> apply, undo; };
    std::vector<Case> cases = {
        {"paused", [&] { player.setPaused(true); }, [&] { player.setPaused(false); }},
        {"speed 0", [&] { player.setSpeed(0); }, [&] { player.setSpeed(1); }},
        {"reversed", [&] { player.setSpeed(-1); }, [&] { player.setSpeed(1); }},
        {"stopped", [&] { player.stop(); }, [&] { player.play(); }},
    };
    // Each case must give exact silence, then sound again after its undo and a settle, so a state
    // left muted would fail the next case.
    for (auto& c : cases) {
        c.apply();
        EXPECT_EQ(peak(listen()), 0.0f) << c.what;
        c.undo();
        settle();
        EXPECT_GT(peak(listen()), 0.01f) << "after " << c.what;
    }
    player.closeMovie();
    EXPECT_EQ(peak(listen()), 0.0f);
}

TEST_F(Sound, EndsWithTheClipUnlessItLoops) {
    auto heard = [&](int loopState) {
        player.setPaused(true);
        player.setLoopState(loopState);
        // 0.95 of 4 s is 3.8 s. The two listens cover 0.4 s, so without a loop about 0.2 s (8820
        // samples) is non-zero; with a normal loop sound goes on past the end, over 0.38 s.
        player.setPosition(0.95f);   // 0.2 s before the end
        player.play();
        settle();
        auto first = listen();
        auto second = listen();
        first.insert(first.end(), second.begin(), second.end());
        return std::count_if(first.begin(), first.end(), [](float v) { return v != 0; }) / 44100.0;
    };
    EXPECT_NEAR(heard(OF_LOOP_NONE), 0.2, 0.05);
    EXPECT_GT(heard(OF_LOOP_NORMAL), 0.38);
}

}  // namespace
