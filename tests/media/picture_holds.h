// A check that a picture holds. Looking once is not enough: the frame shown
// at the first look is the one that should hold, so a decoder that ignores a
// pause would pass. Instead the players are serviced for a stretch of real
// time, and what each one shows, read from its own state (frame number,
// position, texture stamp, pixels), must stay as it was throughout.
// Needs only the player and GoogleTest, so media, mixer and OSC tests can all
// include it.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ofVideoPlayer.h"

namespace holds {

// What a player shows.
struct Shown {
    int frame = -1;
    float position = 0;
    unsigned long stamp = 0;   // changes with each upload, so with each new frame taken
    uint64_t pixels = 0;       // hash of the RGB picture, 0 without one
    bool operator==(const Shown& o) const {
        return frame == o.frame && position == o.position && stamp == o.stamp && pixels == o.pixels;
    }
    std::string str() const {
        std::ostringstream s;
        s << "frame " << frame << ", position " << position << ", texture stamp " << stamp << ", pixels #" << std::hex
          << pixels;
        return s.str();
    }
};

inline Shown shownBy(ofVideoPlayer& p) {
    Shown s;
    s.frame = p.getCurrentFrame();
    s.position = p.getPosition();
    s.stamp = p.getTextureStamp();
    if (const unsigned char* px = p.getPixels()) {
        uint64_t h = 1469598103934665603ull;   // FNV-1a
        const size_t n = size_t(p.getWidth()) * size_t(p.getHeight()) * 3;
        for (size_t i = 0; i < n; ++i) h = (h ^ px[i]) * 1099511628211ull;
        s.pixels = h;
    }
    return s;
}

// Services with `service` (by default the movie service, which takes new
// frames into every player) for `stretch` of real time and fails at the first
// round in which one of the players shows anything else than at the start.
inline ::testing::AssertionResult pictureHolds(const std::vector<ofVideoPlayer*>& players,
                                               std::chrono::milliseconds stretch = std::chrono::milliseconds(400),
                                               const std::function<void()>& service = ofMovieServiceTask) {
    // A pause keeps the position, and the frame at that position may still be
    // on its way from the decoder when the pause comes in: it is let in first
    // (for a second at most), so that only what moves after it counts.
    auto atItsPosition = [](ofVideoPlayer& p) {
        return std::fabs(float(p.getCurrentFrame()) - p.getPosition() * float(p.getTotalNumFrames())) <= 1.0f;
    };
    const auto settleBy = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        bool settled = true;
        for (ofVideoPlayer* p : players) settled = settled && atItsPosition(*p);
        if (settled || std::chrono::steady_clock::now() > settleBy) break;
        service();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    std::vector<Shown> start;
    for (ofVideoPlayer* p : players) {
        p->update();   // the texture brought up to the frame already taken
        start.push_back(shownBy(*p));
    }
    const auto t0 = std::chrono::steady_clock::now();
    int round = 0;
    while (std::chrono::steady_clock::now() - t0 < stretch) {
        service();
        ++round;
        for (size_t i = 0; i < players.size(); ++i) {
            Shown now = shownBy(*players[i]);
            if (!(now == start[i])) {
                auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
                return ::testing::AssertionFailure() << "player " << i << " of " << players.size() << " moved after "
                                                     << ms.count() << " ms (round " << round << "): "
                                                     << start[i].str() << " became " << now.str();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return ::testing::AssertionSuccess() << "held over " << round << " rounds";
}

inline ::testing::AssertionResult pictureHolds(ofVideoPlayer& player,
                                               std::chrono::milliseconds stretch = std::chrono::milliseconds(400),
                                               const std::function<void()>& service = ofMovieServiceTask) {
    return pictureHolds(std::vector<ofVideoPlayer*>{&player}, stretch, service);
}

}  // namespace holds
