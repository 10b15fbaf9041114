// Any datagram: parsing never reads outside it, never throws, and the
// accessors of what it yields never fail.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ofxOsc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-sized copy, so any read past the datagram is caught.
    std::vector<char> packet(data, data + size);
    std::vector<ofxOscMessage> out;
    bool ok = ofxOscParsePacket(packet.data(), packet.size(), out);
    if (!ok && !out.empty()) __builtin_trap();
    volatile double sink = 0;
    for (const auto& m : out) {
        sink += double(m.getAddress().size());
        for (int k = -1; k <= m.getNumArgs(); k++) {
            sink += double(m.getArgAsInt32(k));
            sink += double(m.getArgAsFloat(k));
            sink += double(m.getArgAsString(k).size());
            sink += m.isArgFinite(k) ? 1 : 0;
        }
    }
    (void)sink;
    return 0;
}
