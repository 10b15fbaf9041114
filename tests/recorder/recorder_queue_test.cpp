// The recorder's frame queue between the main thread and the worker: a held
// encoder (the worker's stall hook) makes frames drop on any machine, and a
// bounded producer and consumer run checks every frame that reaches the movie.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "VideoSaver.h"
#include "recorder_folder.h"
#include "recorder_probe.h"

using namespace recprobe;

namespace {

// Frames carry their number as a 4 x 4 grid of black and white blocks, which
// survives JPEG, so each recorded frame tells which frame it was.
constexpr int kSide = 64, kBlock = kSide / 4;
constexpr int kUnitsPerFrame = 10;   // 1/60 s in 1/600 s
constexpr float kFrameSeconds = 1.0f / 60.0f;

void paintNumber(unsigned char* rgb, int number) {
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            int bit = (y / kBlock) * 4 + x / kBlock;
            unsigned char v = (number >> bit) & 1 ? 255 : 0;
            std::memset(rgb + (size_t(y) * kSide + x) * 3, v, 3);
        }
}

// The number a decoded frame carries; -1 when a block is neither black nor
// white (a frame torn between two numbers, or garbage).
int readNumber(const std::vector<unsigned char>& rgb) {
    int number = 0;
    for (int bit = 0; bit < 16; ++bit) {
        double mean[3];
        int x0 = (bit % 4) * kBlock + 4, y0 = (bit / 4) * kBlock + 4;
        meanColour(rgb, kSide, x0, y0, x0 + kBlock - 8, y0 + kBlock - 8, mean);
        double grey = (mean[0] + mean[1] + mean[2]) / 3;
        if (grey > 200) number |= 1 << bit;
        else if (grey > 55) return -1;
    }
    return number;
}

// A door the worker's stall hook waits at while a test holds it shut.
class Gate {
public:
    void hold() {
        std::lock_guard<std::mutex> g(m_);
        open_ = false;
    }
    void release() {
        {
            std::lock_guard<std::mutex> g(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    void pass() {
        std::unique_lock<std::mutex> g(m_);
        cv_.wait(g, [this] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = true;
};

// Opens the gate when a test ends early, before the recorder joins its worker.
struct OpenAtExit {
    Gate& gate;
    ~OpenAtExit() { gate.release(); }
};

class RecorderQueue : public RecorderFolderTest {
protected:
    // Checks the finished movie frame by frame: the numbers rise, none is
    // torn, and each frame lasts until the next recorded one (a dropped
    // frame's time goes to the frame before it), the last one until `total`.
    void expectFramesInOrder(const std::string& file, int written, int total) {
        auto frames = decodeFrames(file, kSide, kSide);
        auto durations = packetDurations(file);
        ASSERT_EQ(int(frames.size()), written);
        ASSERT_EQ(int(durations.size()), written);
        std::vector<int> numbers;
        for (auto& f : frames) numbers.push_back(readNumber(f));
        ASSERT_EQ(numbers.front(), 0) << "the first frame is never dropped";
        for (int i = 0; i < written; ++i) {
            ASSERT_GE(numbers[size_t(i)], 0) << "frame " << i << " is torn";
            int next = i + 1 < written ? numbers[size_t(i) + 1] : total;
            ASSERT_LT(numbers[size_t(i)], next) << "frame " << i;
            EXPECT_EQ(durations[size_t(i)], kUnitsPerFrame * (next - numbers[size_t(i)])) << "frame " << i;
        }
    }
};

}  // namespace

TEST_F(RecorderQueue, HeldEncoderDropsWhatTheQueueCannotHoldAndKeepsItsTime) {
    // The queue is empty and the worker held before it takes the first frame:
    // exactly the queue's worth is kept, the rest dropped, whatever the speed.
    const int n = 10;
    Gate gate;
    std::atomic<int> stalls{0};
    VideoSaver saver;
    saver.workerStall = [&] {
        ++stalls;
        gate.pass();
    };
    OpenAtExit opener{gate};
    gate.hold();
    saver.setup(kSide, kSide, "LNrec held.mov");
    ASSERT_TRUE(saver.ready);
    std::vector<unsigned char> frame(size_t(kSide) * kSide * 3);
    for (int i = 0; i < n; ++i) {
        paintNumber(frame.data(), i);
        saver.addFrame(frame.data(), kFrameSeconds);
    }
    EXPECT_EQ(saver.framesDropped(), n - VideoSaver::kQueueSlots);
    EXPECT_EQ(saver.framesWritten(), 0);
    gate.release();
    testing::internal::CaptureStdout();
    saver.finishMovie();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_GE(stalls.load(), VideoSaver::kQueueSlots);
    EXPECT_EQ(saver.framesWritten(), VideoSaver::kQueueSlots);
    EXPECT_EQ(saver.framesDropped(), n - VideoSaver::kQueueSlots);
    EXPECT_NE(out.find(std::to_string(VideoSaver::kQueueSlots) + " frames, " +
                       std::to_string(n - VideoSaver::kQueueSlots) + " dropped"),
              std::string::npos)
        << out;
    // Frames 0..3 kept; the last kept one lasts for the six dropped after it.
    expectFramesInOrder(saver.fileName, VideoSaver::kQueueSlots, n);
}

TEST_F(RecorderQueue, ProducerAndWorkerRaceThroughFullAndEmptyQueues) {
    // A fixed number of rounds; in each, the producer either bursts into a
    // held worker (the queue fills and drops for certain) or trades frames
    // with it at random small paces (the queue fills and empties in any
    // order). Both hand-over paths are used: addFrame and beginFrame/endFrame.
    const int rounds = 60, burst = 9;
    Gate gate;
    std::atomic<bool> jitter{false};
    std::mt19937 workerRandom(7);   // used on the worker thread only
    VideoSaver saver;
    saver.workerStall = [&] {
        gate.pass();
        if (jitter.load() && workerRandom() % 3 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(workerRandom() % 400));
    };
    OpenAtExit opener{gate};
    saver.setup(kSide, kSide, "LNrec stress.mov");
    ASSERT_TRUE(saver.ready);

    std::mt19937 random(11);
    std::vector<unsigned char> frame(size_t(kSide) * kSide * 3);
    int number = 0, heldDrops = 0;
    auto give = [&] {
        if (random() % 2 == 0) {
            paintNumber(frame.data(), number);
            saver.addFrame(frame.data(), kFrameSeconds);
        } else if (unsigned char* slot = saver.beginFrame(kFrameSeconds)) {
            paintNumber(slot, number);
            saver.endFrame();
        }
        ++number;
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 3 == 0) {
            saver.waitForQueue();
            jitter = false;
            gate.hold();
            int before = saver.framesDropped();
            for (int i = 0; i < burst; ++i) give();
            ASSERT_EQ(saver.framesDropped() - before, burst - VideoSaver::kQueueSlots) << "round " << round;
            heldDrops += burst - VideoSaver::kQueueSlots;
            gate.release();
        } else {
            jitter = true;
            for (int i = 0; i < burst; ++i) {
                give();
                if (random() % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
            }
        }
        ASSERT_TRUE(saver.ready) << "round " << round;
    }
    saver.finishMovie();
    const int total = number;
    EXPECT_EQ(saver.framesWritten() + saver.framesDropped(), total);
    EXPECT_GE(saver.framesDropped(), heldDrops);
    expectFramesInOrder(saver.fileName, saver.framesWritten(), total);
}
