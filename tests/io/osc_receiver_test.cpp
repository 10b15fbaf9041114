// The OSC receiver over real UDP: a real client, bundles, malformed datagrams,
// a flood, a port that is taken, and the argument accessors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <oscpack/osc/OscOutboundPacketStream.h>

#include "io_test_util.h"
#include "ofxOsc.h"

using iotest::waitFor;

namespace {

struct Receiver : ::testing::Test {
    ofxOscReceiver rx;
    int port = 0;
    void SetUp() override {
        ASSERT_TRUE(rx.setup(0));
        port = rx.getPort();
        ASSERT_GT(port, 0);
    }
    std::vector<ofxOscMessage> drainAll() {
        std::vector<ofxOscMessage> out;
        ofxOscMessage m;
        while (rx.getNextMessage(&m)) out.push_back(m);
        return out;
    }
    // Sends a sentinel and waits for it: everything sent before has been handled.
    std::vector<ofxOscMessage> flush() {
        std::vector<ofxOscMessage> out;
        EXPECT_TRUE(iotest::sendUdp(port, packet("/sentinel")));
        EXPECT_TRUE(waitFor([&] {
            ofxOscMessage m;
            while (rx.getNextMessage(&m)) {
                if (m.getAddress() == "/sentinel") return true;
                out.push_back(m);
            }
            return false;
        }));
        return out;
    }
    static std::string packet(const char* address) {
        char buf[256];
        osc::OutboundPacketStream s(buf, sizeof buf);
        s << osc::BeginMessage(address) << osc::EndMessage;
        return std::string(s.Data(), s.Size());
    }
};

TEST_F(Receiver, RealClientArgumentsReadAsTheirTypesSay) {
    if (!iotest::haveOscsend()) GTEST_SKIP() << "oscsend not installed";
    struct Case {
        std::string types;
        std::vector<std::string> values;
        int32_t asInt;
        float asFloat;
    };
    const std::vector<Case> cases = {
        {"i", {"7"}, 7, 7.0f},
        {"i", {"-3"}, -3, -3.0f},
        {"f", {"2.75"}, 2, 2.75f},
        {"f", {"-2.75"}, -2, -2.75f},   // truncated toward zero
        {"f", {"1e20"}, 2147483647, 1e20f},
        {"s", {"hello"}, 0, 0.0f},      // a string reads as 0
        {"", {}, 0, 0.0f},              // a missing argument reads as 0
        {"d", {"1.5"}, 0, 0.0f},        // other kinds read as 0
        {"T", {}, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.types + (c.values.empty() ? "" : " " + c.values[0]));
        ASSERT_TRUE(iotest::oscsend(port, "/test/arg", c.types, c.values));
        ofxOscMessage m;
        ASSERT_TRUE(waitFor([&] { return rx.getNextMessage(&m); }));
        EXPECT_EQ(m.getAddress(), "/test/arg");
        EXPECT_EQ(m.getArgAsInt32(0), c.asInt);
        EXPECT_FLOAT_EQ(m.getArgAsFloat(0), c.asFloat);
        EXPECT_EQ(m.getArgAsInt32(1), 0);
    }
}

TEST_F(Receiver, StringAndTwoFloatArgumentsKeepTheirOrder) {
    if (!iotest::haveOscsend()) GTEST_SKIP() << "oscsend not installed";
    ASSERT_TRUE(iotest::oscsend(port, "/layer5/feedbackXY", "fsf", {"0.25", "x", "-1"}));
    ofxOscMessage m;
    ASSERT_TRUE(waitFor([&] { return rx.getNextMessage(&m); }));
    ASSERT_EQ(m.getNumArgs(), 3);
    EXPECT_EQ(m.getArgType(0), OFXOSC_TYPE_FLOAT);
    EXPECT_EQ(m.getArgType(1), OFXOSC_TYPE_STRING);
    EXPECT_EQ(m.getArgAsString(1), "x");
    EXPECT_FLOAT_EQ(m.getArgAsFloat(2), -1.0f);
    EXPECT_EQ(m.getArgType(3), OFXOSC_TYPE_NONE);
}

TEST_F(Receiver, ListensOnIpv4AndIpv6Loopback) {
    if (!iotest::haveOscsend()) GTEST_SKIP() << "oscsend not installed";
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        ASSERT_TRUE(iotest::oscsend(port, "/where", "s", {host}, host));
        ofxOscMessage m;
        ASSERT_TRUE(waitFor([&] { return rx.getNextMessage(&m); }));
        EXPECT_EQ(m.getArgAsString(0), host);
    }
    if (!iotest::sendUdp6(port, packet("/six"))) GTEST_SKIP() << "no IPv6 here";
    ofxOscMessage m;
    ASSERT_TRUE(waitFor([&] { return rx.getNextMessage(&m); }));
    EXPECT_EQ(m.getAddress(), "/six");
}

TEST_F(Receiver, BundlesArriveFlattenedInOrder) {
    char buf[1024];
    osc::OutboundPacketStream s(buf, sizeof buf);
    s << osc::BeginBundle(12345)   // a time tag in the future is not waited for
      << osc::BeginMessage("/a") << 1 << osc::EndMessage
      << osc::BeginBundleImmediate
      << osc::BeginMessage("/b") << 2.5f << osc::EndMessage
      << osc::BeginMessage("/c") << "s" << osc::EndMessage
      << osc::EndBundle
      << osc::BeginMessage("/d") << osc::EndMessage
      << osc::EndBundle;
    ASSERT_TRUE(iotest::sendUdp(port, s.Data(), s.Size()));
    auto got = flush();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].getAddress(), "/a");
    EXPECT_EQ(got[0].getArgAsInt32(0), 1);
    EXPECT_EQ(got[1].getAddress(), "/b");
    EXPECT_FLOAT_EQ(got[1].getArgAsFloat(0), 2.5f);
    EXPECT_EQ(got[2].getAddress(), "/c");
    EXPECT_EQ(got[3].getAddress(), "/d");
    EXPECT_EQ(rx.droppedCount(), 0u);
}

TEST_F(Receiver, MalformedDatagramsAreDroppedAndCounted) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty", ""s},
        {"unterminated address", "/abc"s},
        {"address past the end", "/abcdefg"s},
        {"size not a multiple of four", "/ab\0,\0\0\0\0"s},
        {"bad padding", "/a\0x,\0\0\0"s},
        {"missing type tags", "/abc\0\0\0\0"s},
        {"type tags without comma", "/ab\0i\0\0\0\0\0\0\1"s},
        {"unterminated type tags", "/ab\0,iii"s},
        {"short int argument", "/ab\0,ii\0\0\0\0\1"s},
        {"short float argument", "/ab\0,ff\0\0\0\0\0"s},
        {"short double argument", "/ab\0,d\0\0\0\0\0\0"s},
        {"unterminated string argument", "/ab\0,s\0\0abcd"s},
        {"blob longer than the packet", "/ab\0,b\0\0\0\0\0\x10xxxx"s},
        {"negative blob size", "/ab\0,b\0\0\xff\xff\xff\xfcxxxx"s},
        {"unknown type tag", "/ab\0,q\0\0\0\0\0\1"s},
        {"bundle header only, short", "#bundle\0"s},
        {"bundle element longer than the bundle", "#bundle\0\0\0\0\0\0\0\0\1\0\0\0\x40/ab\0,\0\0\0"s},
        {"bundle element of size zero", "#bundle\0\0\0\0\0\0\0\0\1\0\0\0\0"s},
        {"bundle element size not a multiple of four", "#bundle\0\0\0\0\0\0\0\0\1\0\0\0\x06/ab\0,\0\0\0"s},
        {"bundle with a malformed message", "#bundle\0\0\0\0\0\0\0\0\1\0\0\0\x08/ab\0,i\0\0"s},
    };
    uint64_t dropped = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(iotest::sendUdp(port, c.bytes));
        auto got = flush();
        EXPECT_TRUE(got.empty()) << got.size() << " message(s) came through";
        EXPECT_EQ(rx.droppedCount(), ++dropped);
    }
    // The receiver still works after all that.
    ASSERT_TRUE(iotest::sendUdp(port, "/ok\0,i\0\0\0\0\0\x2a"s));
    auto got = flush();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].getArgAsInt32(0), 42);
}

TEST_F(Receiver, AFloodOfBadPacketsGivesFewConsoleLines) {
    testing::internal::CaptureStdout();
    for (uint64_t k = 1; k <= 300; k++) {
        ASSERT_TRUE(iotest::sendUdp(port, std::string("/bad", 4)));
        ASSERT_TRUE(waitFor([&] { return rx.droppedCount() == k; }));   // paced: the kernel drops none
    }
    std::string out = testing::internal::GetCapturedStdout();
    // One line at first, then at most one every few seconds.
    long lines = std::count(out.begin(), out.end(), '\n');
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 3) << out;
}

TEST_F(Receiver, EmptyBundleAndOddButValidMessagesPass) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string bytes;
        size_t messages;
    };
    const std::vector<Case> cases = {
        {"empty bundle", "#bundle\0\0\0\0\0\0\0\0\1"s, 0},
        {"no arguments", "/abc\0\0\0\0,\0\0\0"s, 1},
        {"blob argument", "/b\0\0,b\0\0\0\0\0\3xyz\0"s, 1},
        {"nil and booleans", "/n\0\0,NTF\0\0\0\0"s, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(iotest::sendUdp(port, c.bytes));
        EXPECT_EQ(flush().size(), c.messages);
    }
    EXPECT_EQ(rx.droppedCount(), 0u);
}

TEST_F(Receiver, FloodIsBoundedAndCounted) {
    // Bundles of 100 messages, so the kernel's socket buffer is not what overflows.
    const int perBundle = 100;
    const int bundles = int(ofxOscReceiver::kMaxQueued) / perBundle + 3;
    const uint64_t total = uint64_t(perBundle) * uint64_t(bundles);
    std::vector<char> buf(16384);
    for (int b = 0; b < bundles; ++b) {
        osc::OutboundPacketStream s(buf.data(), buf.size());
        s << osc::BeginBundleImmediate;
        for (int k = 0; k < perBundle; ++k) s << osc::BeginMessage("/flood") << (b * perBundle + k) << osc::EndMessage;
        s << osc::EndBundle;
        ASSERT_TRUE(iotest::sendUdp(port, s.Data(), s.Size()));
        // Paced, so that only the queue's bound drops messages, not the kernel.
        const uint64_t handled = uint64_t(perBundle) * uint64_t(b + 1);
        ASSERT_TRUE(waitFor([&] { return rx.getNumWaitingMessages() + rx.droppedCount() == handled; }));
    }
    EXPECT_EQ(rx.getNumWaitingMessages(), ofxOscReceiver::kMaxQueued);
    EXPECT_EQ(rx.droppedCount(), total - ofxOscReceiver::kMaxQueued);
    // The oldest are kept, in order.
    auto got = drainAll();
    ASSERT_EQ(got.size(), ofxOscReceiver::kMaxQueued);
    for (size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k].getArgAsInt32(0), int32_t(k));
    // Room again once drained.
    EXPECT_EQ(flush().size(), 0u);
}

TEST(ReceiverSetup, PortTakenLeavesItSilentAndHarmless) {
    ofxOscReceiver first;
    ASSERT_TRUE(first.setup(0));
    ofxOscReceiver second;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(second.setup(first.getPort()));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(std::to_string(first.getPort())), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_FALSE(second.isListening());
    EXPECT_FALSE(second.hasWaitingMessages());
    ofxOscMessage m;
    EXPECT_FALSE(second.getNextMessage(&m));
    EXPECT_FALSE(second.setup(70000));
}

TEST(ReceiverSetup, StopsAndRestartsCleanly) {
    // A destructor that hung would time this test out.
    for (int k = 0; k < 20; ++k) {
        ofxOscReceiver rx;
        ASSERT_TRUE(rx.setup(0));
        if (k % 2) {
            ASSERT_TRUE(iotest::sendUdp(rx.getPort(), std::string("/x\0\0,\0\0\0", 8)));
        }
    }
    ofxOscReceiver rx;
    ASSERT_TRUE(rx.setup(0));
    ASSERT_TRUE(rx.setup(0));   // a second set-up replaces the first
    int port = rx.getPort();
    ASSERT_TRUE(iotest::sendUdp(port, std::string("/x\0\0,\0\0\0", 8)));
    ASSERT_TRUE(waitFor([&] { return rx.hasWaitingMessages(); }));
    rx.shutdown();
    EXPECT_FALSE(rx.isListening());
    rx.shutdown();
}

TEST(OscMessage, AccessorsNeverFailOnOddValues) {
    ofxOscMessage m;
    m.setAddress("/x");
    m.addFloatArg(std::numeric_limits<float>::quiet_NaN());
    m.addFloatArg(-std::numeric_limits<float>::infinity());
    m.addFloatArg(-1e30f);
    m.addOtherArg();
    m.addIntArg(-2147483647 - 1);
    EXPECT_EQ(m.getArgAsInt32(0), 0);
    EXPECT_EQ(m.getArgAsInt32(1), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(m.getArgAsInt32(2), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(m.getArgAsInt32(3), 0);
    EXPECT_FLOAT_EQ(m.getArgAsFloat(4), -2147483648.0f);
    EXPECT_EQ(m.getArgAsInt32(-1), 0);
    EXPECT_FALSE(m.isArgFinite(0));
    EXPECT_FALSE(m.isArgFinite(1));
    EXPECT_TRUE(m.isArgFinite(2));
    EXPECT_TRUE(m.isArgFinite(3));
    EXPECT_TRUE(m.isArgFinite(9));
}

}  // namespace
