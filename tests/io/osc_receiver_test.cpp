// The OSC receiver over real UDP: a real client, bundles, malformed datagrams,
// a flood, a port that is taken, and the argument accessors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <oscpack/osc/OscOutboundPacketStream.h>

#include "io_test_util.h"
#include "ofxOsc.h"

using iotest::waitFor;

namespace {

// Each test gets a fresh receiver bound with port 0, so the system picks a free port and tests can
// run side by side. A failed ASSERT in SetUp stops the test before its body runs.
struct Receiver : ::testing::Test {
    ofxOscReceiver rx;
    int port = 0;
    void SetUp() override {
        ASSERT_TRUE(rx.setup(0));
        port = rx.getPort();
        ASSERT_GT(port, 0);
    }
    // Takes only what is queued at this moment and does not wait for datagrams still in flight.
    // Call it only once the queue is known to be settled, as the flood test does after its pacing.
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
    // Builds an OSC message with the given address and no arguments. The 256-byte buffer is enough
    // for the short addresses used here.
    static std::string packet(const char* address) {
        char buf[256];
        osc::OutboundPacketStream s(buf, sizeof buf);
        s << osc::BeginMessage(address) << osc::EndMessage;
        return std::string(s.Data(), s.Size());
    }
};

// Each case sends one message through the external oscsend tool and checks the argument's reported
// type, its numeric flag and both conversions. Out-of-range values saturate: float 1e20 reads as
// int 2147483647, double 1e300 reads as float max, and int64 -9000000000 reads as INT32_MIN.
// INT32_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
TEST_F(Receiver, RealClientArgumentsReadAsTheirTypesSay) {
    // Skipping rather than failing lets the suite pass on machines without oscsend.
    if (!iotest::haveOscsend()) GTEST_SKIP() << "oscsend not installed";
    struct Case {
        std::string types;
        std::vector<std::string> values;
        ofxOscArgType type;
        bool numeric;
        int32_t asInt;
        float asFloat;
    };
    const float big = std::numeric_limits<float>::max();
    const std::vector<Case> cases = {
        {"i", {"7"}, OFXOSC_TYPE_INT32, true, 7, 7.0f},
        {"i", {"-3"}, OFXOSC_TYPE_INT32, true, -3, -3.0f},
        {"f", {"2.75"}, OFXOSC_TYPE_FLOAT, true, 2, 2.75f},
        {"f", {"-2.75"}, OFXOSC_TYPE_FLOAT, true, -2, -2.75f},   // truncated toward zero
        {"f", {"1e20"}, OFXOSC_TYPE_FLOAT, true, 2147483647, 1e20f},
        {"d", {"0.5"}, OFXOSC_TYPE_DOUBLE, true, 0, 0.5f},
        {"d", {"-2.75"}, OFXOSC_TYPE_DOUBLE, true, -2, -2.75f},
        {"d", {"1e300"}, OFXOSC_TYPE_DOUBLE, true, 2147483647, big},   // held within the ranges
        {"d", {"-1e300"}, OFXOSC_TYPE_DOUBLE, true, -2147483647 - 1, -big},
        {"h", {"7"}, OFXOSC_TYPE_INT64, true, 7, 7.0f},
        {"h", {"-40"}, OFXOSC_TYPE_INT64, true, -40, -40.0f},
        {"h", {"9000000000"}, OFXOSC_TYPE_INT64, true, 2147483647, 9e9f},
        {"h", {"-9000000000"}, OFXOSC_TYPE_INT64, true, -2147483647 - 1, -9e9f},
        {"T", {}, OFXOSC_TYPE_TRUE, true, 1, 1.0f},
        {"F", {}, OFXOSC_TYPE_FALSE, true, 0, 0.0f},
        {"s", {"hello"}, OFXOSC_TYPE_STRING, false, 0, 0.0f},      // text reads as 0
        {"S", {"sym"}, OFXOSC_TYPE_STRING, false, 0, 0.0f},
        {"N", {}, OFXOSC_TYPE_OTHER, false, 0, 0.0f},
        {"c", {"a"}, OFXOSC_TYPE_OTHER, false, 0, 0.0f},
        {"", {}, OFXOSC_TYPE_NONE, false, 0, 0.0f},                // a missing argument reads as 0
    };
    // Each case waits for its own message before the next one is sent, so every received message
    // belongs to the current case.
    for (const auto& c : cases) {
        // The trace reads, for example, "f 2.75", or just "T" for a case without values.
        SCOPED_TRACE(c.types + (c.values.empty() ? "" : " " + c.values[0]));
        ASSERT_TRUE(iotest::oscsend(port, "/test/arg", c.types, c.values));
        ofxOscMessage m;
        ASSERT_TRUE(waitFor([&] { return rx.getNextMessage(&m); }));
        EXPECT_EQ(m.getAddress(), "/test/arg");
        EXPECT_EQ(m.getArgType(0), c.type);
        EXPECT_EQ(m.isArgNumeric(0), c.numeric);
        EXPECT_EQ(m.getArgAsInt32(0), c.asInt);
        EXPECT_FLOAT_EQ(m.getArgAsFloat(0), c.asFloat);
        // Index 1 is past the end in every case, so reading it must report non-numeric and return
        // 0. In the empty-type case, index 0 is already missing.
        EXPECT_FALSE(m.isArgNumeric(1));
        EXPECT_EQ(m.getArgAsInt32(1), 0);
    }
}

// The types "fsf" must come back in sending order, with the string between the two floats. Index 3
// lies past the three arguments and must report NONE.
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

// The default bind accepts both address families, as the setup test below shows with bound "::".
// Each hostname is sent its own name as a string, so the trace shows which one failed.
TEST_F(Receiver, ListensOnIpv4AndIpv6Loopback) {
    if (!iotest::haveOscsend()) GTEST_SKIP() << "oscsend not installed";
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        ASSERT_TRUE(iotest::oscsend(port, "/where", "s", {host}, host));
        ofxOscMessage m;
        ASSERT_TRUE(waitFor([&] { return rx.getNextMessage(&m); }));
        EXPECT_EQ(m.getArgAsString(0), host);
    }
    // The IPv4 checks have already passed at this point; only the IPv6 part is skipped on hosts
    // that cannot send over IPv6.
    if (!iotest::sendUdp6(port, packet("/six"))) GTEST_SKIP() << "no IPv6 here";
    ofxOscMessage m;
    ASSERT_TRUE(waitFor([&] { return rx.getNextMessage(&m); }));
    EXPECT_EQ(m.getAddress(), "/six");
}

// A nested immediate bundle sits between /a and /d. Its messages must come out flattened
// depth-first: /a, /b, /c, /d.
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
    // flush returns exactly the four bundled messages. A dropped count of zero shows that bundle
    // headers are not counted as drops.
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

// Each case is one datagram. After each one, nothing may reach the queue and the dropped count
// must rise by exactly one, even for a bundle whose inner message is the broken part.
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
        {"unterminated type tags", "/ab\0,iii"s},
        {"short int argument", "/ab\0,ii\0\0\0\0\1"s},
        {"short float argument", "/ab\0,ff\0\0\0\0\0"s},
        {"short double argument", "/ab\0,d\0\0\0\0\0\0"s},
        {"unterminated string argument", "/ab\0,s\0\0abcd"s},
        {"blob longer than the packet", "/ab\0,b\0\0\0\0\0\x10xxxx"s},
        {"negative blob size", "/ab\0,b\0\0\xff\xff\xff\xfcxxxx"s},
        {"unknown type tag", "/ab\0,q\0\0\0\0\0\1"s},
        {"no type tags, address unterminated", "/abcdefg"s},
        {"bundle header only, short", "#bundle\0"s},
        {"bundle element longer than the bundle", "#bundle\0\0\0\0\0\0\0\0\1\0\0\0\x40/ab\0,\0\0\0"s},
        {"bundle element of size zero", "#bundle\0\0\0\0\0\0\0\0\1\0\0\0\0"s},
        {"bundle element size not a multiple of four", "#bundle\0\0\0\0\0\0\0\0\1\0\0\0\x06/ab\0,\0\0\0"s},
        {"bundle with a malformed message", "#bundle\0\0\0\0\0\0\0\0\1\0\0\0\x08/ab\0,i\0\0"s},
    };
    // The running expected count starts at zero because the fixture's receiver is new for this
    // test.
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

// Three hundred datagrams each hold a four-byte address with no terminator, the same shape as the
// "unterminated address" case. The printed lines are counted instead of the drops.
TEST_F(Receiver, AFloodOfBadPacketsGivesFewConsoleLines) {
    testing::internal::CaptureStdout();
    for (uint64_t k = 1; k <= 300; k++) {
        ASSERT_TRUE(iotest::sendUdp(port, std::string("/bad", 4)));
        // Waiting for each drop to be counted before sending the next keeps the socket buffer from
        // overflowing. That way every one of the 300 packets reaches the receiver's own error
        // path.
        ASSERT_TRUE(waitFor([&] { return rx.droppedCount() == k; }));   // paced: the kernel drops none
    }
    std::string out = testing::internal::GetCapturedStdout();
    // One line at first, then at most one every few seconds.
    long lines = std::count(out.begin(), out.end(), '\n');
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 3) << out;
}

// These datagrams are unusual but valid, so nothing is dropped. Only the last message of each case
// is checked, and a case with zero messages skips the checks.
TEST_F(Receiver, EmptyBundleAndOddButValidMessagesPass) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string bytes;
        size_t messages;
        const char* address;                // of the last message
        std::vector<ofxOscArgType> types;   // of the last message
    };
    const std::vector<Case> cases = {
        {"empty bundle", "#bundle\0\0\0\0\0\0\0\0\1"s, 0, "", {}},
        {"no arguments", "/abc\0\0\0\0,\0\0\0"s, 1, "/abc", {}},
        {"blob argument", "/b\0\0,b\0\0\0\0\0\3xyz\0"s, 1, "/b", {OFXOSC_TYPE_BLOB}},
        {"nil and booleans", "/n\0\0,NTF\0\0\0\0"s, 1, "/n",
         {OFXOSC_TYPE_OTHER, OFXOSC_TYPE_TRUE, OFXOSC_TYPE_FALSE}},
        // Older senders leave the type tags out: the message has no arguments.
        {"no type tags", "/abc\0\0\0\0"s, 1, "/abc", {}},
        {"no type tags, data after the address", "/ab\0i\0\0\0\0\0\0\1"s, 1, "/ab", {}},
        {"no type tags inside a bundle", "#bundle\0\0\0\0\0\0\0\0\1\0\0\0\x04/ab\0"s, 1, "/ab", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(iotest::sendUdp(port, c.bytes));
        auto got = flush();
        ASSERT_EQ(got.size(), c.messages);
        // The empty bundle yields no messages, so there is no address or type list to compare.
        if (got.empty()) continue;
        const ofxOscMessage& m = got.back();
        EXPECT_EQ(m.getAddress(), c.address);
        ASSERT_EQ(m.getNumArgs(), int(c.types.size()));
        for (size_t k = 0; k < c.types.size(); k++) EXPECT_EQ(m.getArgType(int(k)), c.types[k]) << k;
    }
    EXPECT_EQ(rx.droppedCount(), 0u);
}

// A clock for the console-line limits, stepped by hand.
struct LineClock {
    // The starting time is in milliseconds and is only ever stepped forward by the test.
    uint64_t ms = 1000000;
    // The installed lambda captures this, so the clock object must outlive every read that prints.
    // The destructor passes nullptr to put the normal clock back.
    LineClock() { ofxOscSetClock([this] { return ms; }); }
    ~LineClock() { ofxOscSetClock(nullptr); }
};

// Counts non-overlapping occurrences of prefix anywhere in out, not newline characters. Moving
// past each match keeps the same occurrence from being counted twice.
long countLines(const std::string& out, const std::string& prefix) {
    long n = 0;
    size_t at = 0;
    while ((at = out.find(prefix, at)) != std::string::npos) {
        n++;
        at += prefix.size();
    }
    return n;
}

// Each of the 5000 rounds makes two unusable reads: text read as an int, and a missing argument
// read as a float. That gives 10000 reads, plus the two single reads below for 10002. With the
// clock held still, all of them produce only the first line.
TEST(OscMessage, ArgumentLinesComeOneEveryFewSecondsWithACount) {
    LineClock clock;
    ofxOscMessage text;
    text.setAddress("/layer1/opacity");
    text.addStringArg("half");
    ofxOscMessage none;
    none.setAddress("/layer2/speed");
    // The counter is process-wide, so other tests may already have raised it; only the increase is
    // checked.
    const uint64_t before = ofxOscUnusableCount();
    testing::internal::CaptureStderr();
    for (int k = 0; k < 5000; k++) {
        EXPECT_EQ(text.getArgAsInt32(0), 0);
        EXPECT_FLOAT_EQ(none.getArgAsFloat(0), 0.0f);
    }
    std::string flood = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(flood, "ofxOscMessage: "), 1) << flood.substr(0, 2000);
    EXPECT_NE(flood.find("/layer1/opacity, argument 0 text"), std::string::npos) << flood;

    // Within the interval still nothing; after it one line with the count so far.
    clock.ms += 4999;
    testing::internal::CaptureStderr();
    // At 4999 ms after the first line, this read is counted but prints nothing.
    none.getArgAsFloat(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    clock.ms += 1;
    testing::internal::CaptureStderr();
    // At exactly 5000 ms, one line appears carrying the running total: before + 10000 + 2. It
    // names the read that triggered it, the missing argument on /layer2/speed.
    none.getArgAsFloat(0);
    std::string later = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(later, "ofxOscMessage: "), 1) << later;
    EXPECT_NE(later.find(std::to_string(before + 10002) + " message(s)"), std::string::npos) << later;
    EXPECT_NE(later.find("/layer2/speed, argument 0 missing"), std::string::npos) << later;
    EXPECT_EQ(ofxOscUnusableCount(), before + 10002);
    // Numbers read without a line or a count.
    ofxOscMessage good;
    // Double and bool arguments convert without error, so the unusable count must stay unchanged.
    good.addDoubleArg(0.5);
    good.addBoolArg(true);
    EXPECT_FLOAT_EQ(good.getArgAsFloat(0), 0.5f);
    EXPECT_EQ(good.getArgAsInt32(1), 1);
    EXPECT_EQ(ofxOscUnusableCount(), before + 10002);
}

// With a queue bound of 1000, for instance, this sends 13 bundles: 1300 messages, of which 300
// must be dropped. Integer division means a bound that is not a multiple of 100 gives at least 300
// extra.
TEST_F(Receiver, FloodIsBoundedAndCounted) {
    // Bundles of 100 messages, so the kernel's socket buffer is not what overflows.
    const int perBundle = 100;
    const int bundles = int(ofxOscReceiver::kMaxQueued) / perBundle + 3;
    const uint64_t total = uint64_t(perBundle) * uint64_t(bundles);
    // One bundle of 100 short messages fits within this buffer.
    std::vector<char> buf(16384);
    for (int b = 0; b < bundles; ++b) {
        osc::OutboundPacketStream s(buf.data(), buf.size());
        s << osc::BeginBundleImmediate;
        // Each message carries its global index b * 100 + k, so the kept messages can be checked
        // for order below.
        for (int k = 0; k < perBundle; ++k) s << osc::BeginMessage("/flood") << (b * perBundle + k) << osc::EndMessage;
        s << osc::EndBundle;
        ASSERT_TRUE(iotest::sendUdp(port, s.Data(), s.Size()));
        // Paced, so that only the queue's bound drops messages, not the kernel.
        const uint64_t handled = uint64_t(perBundle) * uint64_t(b + 1);
        // Nothing is read during the loop, so every message of this bundle ends up either queued
        // or counted as dropped.
        ASSERT_TRUE(waitFor([&] { return rx.getNumWaitingMessages() + rx.droppedCount() == handled; }));
    }
    EXPECT_EQ(rx.getNumWaitingMessages(), ofxOscReceiver::kMaxQueued);
    EXPECT_EQ(rx.droppedCount(), total - ofxOscReceiver::kMaxQueued);
    // The oldest are kept, in order.
    auto got = drainAll();
    ASSERT_EQ(got.size(), ofxOscReceiver::kMaxQueued);
    // Keeping the oldest means message k holds the value k for k from 0 up to the bound; the newer
    // arrivals were the ones dropped.
    for (size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k].getArgAsInt32(0), int32_t(k));
    // Room again once drained.
    EXPECT_EQ(flush().size(), 0u);
}

// Who can reach the socket: every local address by default, only the one set otherwise.
TEST(ReceiverSetup, AddressKeepsItToThatAddress) {
    // One case per address setting. "received" tells whether a datagram sent to that destination
    // must reach the receiver.
    struct Case {
        const char* address;     // the setting; empty for the default
        const char* bound;       // as getsockname tells it
        std::vector<std::pair<const char*, bool>> senders;   // destination, received
    };
    const std::vector<Case> cases = {
        {"", "::", {{"127.0.0.1", true}, {"127.0.0.2", true}, {"::1", true}}},
        {"127.0.0.1", "127.0.0.1", {{"127.0.0.1", true}, {"127.0.0.2", false}, {"::1", false}}},
        {"::1", "::1", {{"::1", true}, {"127.0.0.1", false}, {"127.0.0.2", false}}},
        {"[::1]", "::1", {{"::1", true}, {"127.0.0.1", false}}},
        {"0.0.0.0", "0.0.0.0", {{"127.0.0.2", true}, {"::1", false}}},
        {"::", "::", {{"127.0.0.2", true}, {"::1", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("address \"") + c.address + "\"");
        ofxOscReceiver rx;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(rx.setup(0, c.address));
        // A successful setup prints nothing.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(rx.getBoundAddress(), c.bound);
        const int port = rx.getPort();
        ASSERT_GT(port, 0);
        // Each sender's datagram, then one that surely arrives: whatever came
        // before it was received, whatever did not will not.
        const std::string sure = c.senders.front().first;
        // The first sender in each case must be one that is received, because the sentinel is sent
        // to that same destination.
        ASSERT_TRUE(c.senders.front().second);
        for (const auto& [to, received] : c.senders) {
            SCOPED_TRACE(to);
            char buf[256];
            osc::OutboundPacketStream s(buf, sizeof buf);
            s << osc::BeginMessage("/from") << to << osc::EndMessage;
            ASSERT_TRUE(iotest::sendUdpTo(to, port, std::string(s.Data(), s.Size())));
            osc::OutboundPacketStream end(buf, sizeof buf);
            end << osc::BeginMessage("/sentinel") << osc::EndMessage;
            ASSERT_TRUE(iotest::sendUdpTo(sure, port, std::string(end.Data(), end.Size())));
            std::vector<std::string> got;
            ASSERT_TRUE(waitFor([&] {
                ofxOscMessage m;
                while (rx.getNextMessage(&m)) {
                    if (m.getAddress() == "/sentinel") return true;
                    got.push_back(m.getArgAsString(0));
                }
                return false;
            }));
            // Each sender's message carries its destination as its only argument, so at most one
            // non-sentinel message can arrive per round.
            EXPECT_EQ(got.size(), received ? 1u : 0u);
        }
    }
}

// Each of these addresses is malformed or is not on this machine. Setup must fail, print exactly
// one line naming the address and "running without OSC", and leave the receiver not listening.
TEST(ReceiverSetup, AddressThatIsNoneOrNotOursRunsWithoutOsc) {
    // 192.0.2.1 is reserved for documentation: no machine has it.
    for (const char* address : {"localhost-ish", "127.0.0.1:9000", "300.1.1.1", "192.0.2.1", "2001:db8::1"}) {
        SCOPED_TRACE(address);
        ofxOscReceiver rx;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(rx.setup(0, address));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_NE(out.find(address), std::string::npos) << out;
        EXPECT_NE(out.find("running without OSC"), std::string::npos) << out;
        EXPECT_FALSE(rx.isListening());
    }
}

// The second receiver asks for the port the first one holds. It must fail with a single line
// naming that port and then behave as an empty, idle receiver.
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
    // 70000 is beyond the 16-bit UDP port range, so setup must refuse it.
    EXPECT_FALSE(second.setup(70000));
}

// Twenty receivers are created and destroyed in a row. Every second one still has a datagram
// pending at destruction.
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
    // An eight-byte message with address /x and an empty type list.
    ASSERT_TRUE(iotest::sendUdp(port, std::string("/x\0\0,\0\0\0", 8)));
    ASSERT_TRUE(waitFor([&] { return rx.hasWaitingMessages(); }));
    // shutdown stops listening, and calling it a second time must be harmless.
    rx.shutdown();
    EXPECT_FALSE(rx.isListening());
    rx.shutdown();
}

// Conversion edge cases: NaN reads as int 0, while -inf and -1e30 saturate to INT32_MIN. An
// "other" argument reads as 0, and INT32_MIN reads as the float -2147483648, which is exact. A
// negative index reads as 0.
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
    // Only NaN and infinity count as non-finite. A large finite value, a non-numeric argument and
    // index 9, which is past the end, all report finite.
    EXPECT_FALSE(m.isArgFinite(0));
    EXPECT_FALSE(m.isArgFinite(1));
    EXPECT_TRUE(m.isArgFinite(2));
    EXPECT_TRUE(m.isArgFinite(3));
    EXPECT_TRUE(m.isArgFinite(9));
}

}  // namespace
