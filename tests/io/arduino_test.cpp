// The Firmata link: the parser on byte tables, and a fake board on a
// pseudo-terminal for readiness, reporting requests, split reads and hang-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "io_test_util.h"
#include "ofArduino.h"

using iotest::analogMessage;
using iotest::FakeBoard;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Replaces the link's time source with a counter the test moves by hand, so the 4-second readiness
// wait and the 2-second spacing of reopen attempts can be stepped to the millisecond. Declared
// before any board, it outlives them, and its destructor clears the clock.
struct ManualClock {
    uint64_t ms = 1000000;
    ManualClock() { ofArduino::setClock([this] { return ms; }); }
    ~ManualClock() { ofArduino::setClock(nullptr); }
};

// Each case is parsed whole and then one byte per call, and both must give the same readings; -1
// means the pin never reported. In {0xE3, 0x7F, 0x7F} the two data bytes make 127 + 127 * 128 =
// 16383, which must be held at 1023.
TEST(FirmataParser, ByteTables) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<std::pair<int, int>> expect;   // pin, reading
    };
    const std::vector<Case> cases = {
        {"nothing yet", {}, {{0, -1}, {5, -1}, {15, -1}}},
        {"analog 0, 512, 1023", cat({analogMessage(0, 0), analogMessage(1, 512), analogMessage(2, 1023)}),
         {{0, 0}, {1, 512}, {2, 1023}, {3, -1}}},
        {"latest wins", cat({analogMessage(4, 10), analogMessage(4, 700)}), {{4, 700}}},
        {"wider than 10 bits is held at 1023", {0xE3, 0x7F, 0x7F}, {{3, 1023}}},
        {"stray data bytes", cat({{0x01, 0x7F, 0x55}, analogMessage(0, 300), {0x22}}), {{0, 300}}},
        {"digital and version messages", cat({{0x90, 0x01, 0x00, 0xF9, 0x02, 0x05}, analogMessage(1, 77)}),
         {{1, 77}}},
        {"sysex skipped", cat({{0xF0, 0x79, 0x02, 0x05, 0x41, 0x00, 0xF7}, analogMessage(2, 9)}), {{2, 9}}},
        {"sysex holding analog-looking data", {0xF0, 0x6F, 0x00, 0x40, 0x07, 0xF7}, {{0, -1}}},
        {"unterminated sysex ends at the next command", cat({{0xF0, 0x01, 0x02}, analogMessage(5, 1000)}),
         {{5, 1000}}},
        {"message cut short by another command", cat({{0xE1, 0x05}, analogMessage(1, 400)}), {{1, 400}}},
        {"cut short and never finished", {0xE1, 0x05}, {{1, -1}}},
        {"unknown commands and a stray sysex end", cat({{0xF7, 0xFF, 0x8A, 0x11}, analogMessage(0, 1)}),
         {{0, 1}}},
        {"long sysex is bounded", cat({{0xF0}, Bytes(5000, 0x33), {0xF7}, analogMessage(3, 3)}), {{3, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Whole, and one byte at a time (reads split anywhere).
        for (int split = 0; split < 2; ++split) {
            // A fresh board for each pass, so the whole-buffer pass leaves no parser state behind
            // for the byte-at-a-time pass.
            ofArduino board;
            if (split == 0) {
                board.parse(c.bytes.data(), int(c.bytes.size()));
            } else {
                for (unsigned char b : c.bytes) board.parse(&b, 1);
            }
            for (auto [pin, reading] : c.expect) EXPECT_EQ(board.getAnalog(pin), reading) << "pin " << pin;
            // Whatever a case leaves in the sysex buffer, its length must stay within kMaxSysex,
            // including after the 5000-byte sysex.
            int length = -1;
            board.sysexData(&length);
            EXPECT_LE(length, ofArduino::kMaxSysex);
        }
    }
    // Pins outside 0..15 read -1; 16 is the first pin past the range.
    ofArduino board;
    EXPECT_EQ(board.getAnalog(-1), -1);
    EXPECT_EQ(board.getAnalog(16), -1);
}

// Both a path that does not exist and a device that opens but is no board must fail connect and
// print exactly one line. The clock then jumps 60 s, so readiness cannot come from the wait alone.
// Reporting requests and updates on the unconnected board must leave readings at -1.
TEST(FirmataBoard, MissingOrUnusableDeviceLeavesItUnconnected) {
    ManualClock clock;
    for (const char* device : {"/nonexistent/lunarde-board", "/dev/null"}) {
        SCOPED_TRACE(device);
        ofArduino board;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(board.connect(device, 57600));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        clock.ms += 60000;
        EXPECT_FALSE(board.isArduinoReady());
        EXPECT_FALSE(board.isConnected());
        board.sendAnalogPinReporting(0, 2);
        board.update();
        EXPECT_EQ(board.getAnalog(0), -1);
    }
}

// Readiness comes exactly 4000 ms after connect: false at 3999, true at 4000.
TEST(FirmataBoard, ReadyAfterFourSecondsOnTheInjectedClock) {
    ManualClock clock;
    FakeBoard fake;
    ASSERT_TRUE(fake.ok());
    ofArduino board;
    ASSERT_TRUE(board.connect(fake.slaveName(), 57600));
    EXPECT_FALSE(board.isArduinoReady());
    clock.ms += 3999;
    EXPECT_FALSE(board.isArduinoReady());
    clock.ms += 1;
    EXPECT_TRUE(board.isArduinoReady());
}

// Each reporting request is two bytes: 0xC0 plus the pin, then 2.
TEST(FirmataBoard, ReportingRequestsAndSplitAnalogReadsOverThePty) {
    ManualClock clock;
    FakeBoard fake;
    ASSERT_TRUE(fake.ok());
    ofArduino board;
    ASSERT_TRUE(board.connect(fake.slaveName(), 57600));
    for (int pin = 0; pin < 6; ++pin) board.sendAnalogPinReporting(pin, 2);
    EXPECT_EQ(fake.received(), (Bytes{0xC0, 2, 0xC1, 2, 0xC2, 2, 0xC3, 2, 0xC4, 2, 0xC5, 2}));

    // Messages split over reads, with junk, a sysex and an unterminated sysex.
    fake.send({0x12, 0xF0, 0x79, 0x01, 0xF7, 0xF0, 0x01, 0xE5, 0x00});
    // The byte 0x04 finishes the pin-5 message begun by 0xE5, 0x00 in the previous read (which
    // also ended the unterminated sysex): 0 + 4 * 128 = 512. The stray 0xF7 is skipped, and 0xE5,
    // 0x7F starts another message left unfinished.
    fake.send({0x04, 0xF7, 0xE5, 0x7F});
    ASSERT_TRUE(iotest::waitFor([&] {
        board.update();
        return board.getAnalog(5) == 512;
    }));
    // 0x07 completes it: 127 + 7 * 128 = 1023.
    fake.send({0x07});
    ASSERT_TRUE(iotest::waitFor([&] {
        board.update();
        return board.getAnalog(5) == 1023;
    }));
    // Pin 0 was never in the stream, so it stays unreported.
    EXPECT_EQ(board.getAnalog(0), -1);
}

// A device path that a board leaves and comes back to, as a USB serial board
// unplugged and plugged in again: a link to a pseudo-terminal, made anew.
class BoardPath {
public:
    BoardPath() : path_(dir_ / "board") {}
    ~BoardPath() { unplug(); }
    const std::string& path() const { return path_; }
    // Any previous fake is destroyed first, which closes its master. The stale link is removed
    // before linking to the new slave name; this returns false if no pseudo-terminal could be
    // opened.
    bool plug() {
        board_.reset(new FakeBoard());
        if (!board_->ok()) return false;
        ::unlink(path_.c_str());
        return ::symlink(board_->slaveName().c_str(), path_.c_str()) == 0;
    }
    // The link goes first, so a reopen finds no path. Closing the master then hangs up the
    // descriptor the board holds.
    void unplug() {
        ::unlink(path_.c_str());
        board_.reset();
    }
    // Valid only between plug and unplug.
    FakeBoard& board() { return *board_; }

private:
    testsupport::TempDir dir_{"lunarde-board"};
    std::string path_;
    std::unique_ptr<FakeBoard> board_;
};

TEST(FirmataBoard, BoardThatVanishesIsClosedOnceAndDropsItsReadings) {
    ManualClock clock;
    // Through a link of its own: a pseudo-terminal's name, once free, may be
    // given to another process's, and the attempts to reopen would find it.
    BoardPath device;
    ASSERT_TRUE(device.plug());
    ofArduino board;
    ASSERT_TRUE(board.connect(device.path(), 57600));
    // Only the board's own descriptor remains on the slave, so closing the master reaches it as a
    // hang-up.
    device.board().releaseSlave();
    clock.ms += 4000;
    device.board().send(analogMessage(2, 512));
    ASSERT_TRUE(iotest::waitFor([&] {
        board.update();
        return board.getAnalog(2) == 512;
    }));
    // Across 100 updates and a reporting request, the hang-up must print its line once.
    device.unplug();
    testing::internal::CaptureStdout();
    for (int k = 0; k < 100; ++k) board.update();
    board.sendAnalogPinReporting(0, 2);
    // Its device is gone for good: the attempts to reopen it say nothing.
    for (int k = 0; k < 10; ++k) {
        // Each 2-second step allows one reopen attempt on the missing path, and each must stay
        // silent.
        clock.ms += 2000;
        EXPECT_FALSE(board.reconnectIfGone());
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_FALSE(board.isConnected());
    EXPECT_TRUE(board.isGone());
    EXPECT_EQ(board.getAnalog(2), -1);
    EXPECT_FALSE(board.isArduinoReady()) << "a gone board's last readings would go on being applied";
}

TEST(FirmataBoard, BoardPluggedInAgainIsReopenedEveryTwoSecondsAndWaitedForAgain) {
    ManualClock clock;
    BoardPath device;
    ASSERT_TRUE(device.plug());
    ofArduino board;
    ASSERT_TRUE(board.connect(device.path(), 57600));
    device.board().releaseSlave();
    // A connected board makes no reopen attempt.
    EXPECT_FALSE(board.reconnectIfGone()) << "not gone";
    clock.ms += 4000;
    device.board().send(analogMessage(1, 300));
    ASSERT_TRUE(iotest::waitFor([&] {
        board.update();
        return board.getAnalog(1) == 300;
    }));

    device.unplug();
    testing::internal::CaptureStdout();
    board.update();
    EXPECT_TRUE(board.isGone());
    // Attempts are spaced 2000 ms apart from the hang-up: none at 1999, one (failing) at 2000.
    clock.ms += 1999;
    EXPECT_FALSE(board.reconnectIfGone());
    clock.ms += 1;
    EXPECT_FALSE(board.reconnectIfGone()) << "the path does not exist yet";
    std::string gone = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(gone.begin(), gone.end(), '\n'), 1) << gone;   // the "has gone" line alone

    ASSERT_TRUE(device.plug());
    // The spacing counts from that last failed attempt, not from the plug, so 1999 ms later there
    // is still no attempt.
    clock.ms += 1999;   // since the last attempt
    EXPECT_FALSE(board.reconnectIfGone());
    EXPECT_FALSE(board.isConnected());
    clock.ms += 1;
    testing::internal::CaptureStdout();
    // A successful reopen prints one line that names the device path.
    EXPECT_TRUE(board.reconnectIfGone());
    std::string back = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(back.begin(), back.end(), '\n'), 1) << back;
    EXPECT_NE(back.find(device.path()), std::string::npos) << back;
    device.board().releaseSlave();
    EXPECT_TRUE(board.isConnected());
    EXPECT_FALSE(board.isGone());
    EXPECT_FALSE(board.reconnectIfGone());
    // Readings from the earlier connection are dropped on reopening.
    EXPECT_EQ(board.getAnalog(1), -1) << "readings from before the unplugging";

    // The board resets on opening: ready 4 seconds later, then it is asked again.
    clock.ms += 3999;
    EXPECT_FALSE(board.isArduinoReady());
    clock.ms += 1;
    EXPECT_TRUE(board.isArduinoReady());
    board.sendAnalogPinReporting(3, 2);
    // Exactly these two bytes arrive, so nothing was sent on the new link before this request.
    EXPECT_EQ(device.board().received(), (Bytes{0xC3, 2}));
    device.board().send(analogMessage(3, 1000));
    ASSERT_TRUE(iotest::waitFor([&] {
        board.update();
        return board.getAnalog(3) == 1000;
    }));
}

}  // namespace
