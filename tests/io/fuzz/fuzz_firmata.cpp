// Any byte stream from a board, in any split: the parser stays within its
// buffers, readings stay in 10 bits, and splitting does not change them.
#include <cstddef>
#include <cstdint>

#include "ofArduino.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ofArduino whole, split;
    whole.parse(data, int(size));
    // The first byte chooses the chunk size of the second parse.
    size_t chunk = size > 0 ? (data[0] % 7) + 1 : 1;
    for (size_t at = 0; at < size; at += chunk) {
        size_t n = size - at < chunk ? size - at : chunk;
        split.parse(data + at, int(n));
    }
    for (int pin = 0; pin < 16; pin++) {
        int a = whole.getAnalog(pin);
        if (a < -1 || a > 1023) __builtin_trap();
        if (a != split.getAnalog(pin)) __builtin_trap();
    }
    int length = 0;
    whole.sysexData(&length);
    if (length < 0 || length > ofArduino::kMaxSysex) __builtin_trap();
    return 0;
}
