// Prints how fast OSC datagrams are parsed, how many messages a second the
// receiver takes in over loopback, and how fast Firmata bytes are parsed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <oscpack/osc/OscOutboundPacketStream.h>

#include "ofArduino.h"
#include "ofxOsc.h"

namespace {

// Seconds elapsed on the steady clock since `since`, as a double, so each rate below is a count
// divided by this value.
double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
    char buf[8192];
    osc::OutboundPacketStream one(buf, sizeof buf);
    one << osc::BeginMessage("/layer1/opacity") << 0.5f << osc::EndMessage;
    // The encoded bytes are copied out because `buf` is reused by the bundle stream below.
    std::vector<char> message(one.Data(), one.Data() + one.Size());

    osc::OutboundPacketStream bundle(buf, sizeof buf);
    bundle << osc::BeginBundleImmediate;
    // Each bundle holds 50 messages, so the bundle loop runs rounds / 50 times and parses the same
    // 200000 messages in total as the single-message loop.
    for (int k = 0; k < 50; k++) bundle << osc::BeginMessage("/layer5/feedbackXY") << 0.1f << 0.2f << osc::EndMessage;
    bundle << osc::EndBundle;
    std::vector<char> bundled(bundle.Data(), bundle.Data() + bundle.Size());

    std::vector<ofxOscMessage> out;
    const int rounds = 200000;
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < rounds; k++) {
        // Clearing each round keeps the vector's capacity, so the timing covers parsing rather
        // than growth of `out`.
        out.clear();
        ofxOscParsePacket(message.data(), message.size(), out);
    }
    std::printf("osc parse, single message: %.0f messages/s\n", rounds / seconds(t0));
    t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < rounds / 50; k++) {
        out.clear();
        ofxOscParsePacket(bundled.data(), bundled.size(), out);
    }
    std::printf("osc parse, bundles of 50: %.0f messages/s\n", rounds / seconds(t0));

    // Loopback: datagrams sent as fast as possible, drained as a frame would.
    ofxOscReceiver rx;
    // Port 0 asks the kernel for a free port; the datagrams below are sent to rx.getPort().
    if (rx.setup(0)) {
        int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(uint16_t(rx.getPort()));
        const int sends = 50000;
        size_t received = 0;
        ofxOscMessage m;
        t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < sends; k++) {
            ::sendto(fd, message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            while (rx.getNextMessage(&m)) received++;
        }
        // Until nothing more comes for 200 ms; the rate counts up to the last arrival.
        auto last = std::chrono::steady_clock::now();
        // Each arrival moves `last` forward, so the loop ends 200 ms after the final message; the
        // 1 ms sleep keeps the polling from spinning.
        while (std::chrono::steady_clock::now() - last < std::chrono::milliseconds(200)) {
            while (rx.getNextMessage(&m)) {
                received++;
                last = std::chrono::steady_clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The time runs from the first send to the last arrival, so the 200 ms idle tail is not in
        // the rate.
        double took = std::chrono::duration<double>(last - t0).count();
        std::printf("osc loopback, unpaced sender: %zu of %d datagrams received (%.0f/s), %llu dropped by the queue\n",
                    received, sends, received / took, (unsigned long long)rx.droppedCount());
        ::close(fd);
    }

    std::vector<unsigned char> stream;
    for (int k = 0; k < 100000; k++) {
        // Each k adds three bytes: a status byte whose low bits cycle through 0 to 5, then the low
        // 7 bits of k and its next 3 bits; every 100th k also adds a fixed five-byte sequence.
        stream.push_back(static_cast<unsigned char>(0xE0 | (k % 6)));
        stream.push_back(static_cast<unsigned char>(k & 0x7F));
        stream.push_back(static_cast<unsigned char>((k >> 7) & 0x07));
        if (k % 100 == 0) stream.insert(stream.end(), {0xF0, 0x79, 0x02, 0x05, 0xF7});
    }
    ofArduino board;
    t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < 20; r++) board.parse(stream.data(), int(stream.size()));
    // The stream is 100000 * 3 + 1000 * 5 = 305000 bytes, so the 20 passes parse 6.1 MB, which is
    // then divided by the elapsed seconds.
    std::printf("firmata parse: %.1f MB/s\n", 20.0 * stream.size() / seconds(t0) / 1e6);
    return 0;
}
