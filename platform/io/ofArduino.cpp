// Firmata client: asks for analog reporting and keeps the analog readings.
// Everything else the board sends is skipped.
#include "ofArduino.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr uint64_t kReadyDelayMs = 4000;   // the board resets when the port opens
constexpr uint64_t kRetryMs = 2000;        // between attempts to reopen a board that went away
constexpr int kMaxReadPerUpdate = 16384;   // bytes; a chatty board cannot hold up a frame

std::function<uint64_t()>& clockSource() {
    static std::function<uint64_t()> source;
    return source;
}

uint64_t nowMs() {
    auto& source = clockSource();
    if (source) return source();
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Data bytes that follow each Firmata command byte.
int dataBytesFor(unsigned char command) {
    unsigned char kind = command < 0xF0 ? (command & 0xF0) : command;
    switch (kind) {
    case 0xE0:   // analog message
    case 0x90:   // digital message
    case 0xF9:   // protocol version
    case 0xF4:   // set pin mode
    case 0xF5:   // set digital pin value
        return 2;
    case 0xC0:   // report analog
    case 0xD0:   // report digital
        return 1;
    default:
        return 0;
    }
}

}  // namespace

void ofArduino::setClock(std::function<uint64_t()> clock) { clockSource() = std::move(clock); }

void ofArduino::resetLink() {
    for (int& a : analog_) a = -1;
    command_ = 0;
    expected_ = received_ = 0;
    inSysex_ = false;
    sysexLength_ = 0;
}

bool ofArduino::connect(const std::string& device, int baud) {
    disconnect();
    resetLink();
    device_ = device;
    baud_ = baud;
    opened_ = serial_.setup(device, baud);
    connectTime_ = nowMs();
    return opened_;
}

void ofArduino::disconnect() {
    serial_.close();
    opened_ = false;
    gone_ = false;
}

// The serial port closes itself when the device goes; from then on the old
// readings say nothing about the knobs.
void ofArduino::noteLoss() {
    if (!opened_ || serial_.isOpen()) return;
    opened_ = false;
    gone_ = true;
    lastAttempt_ = nowMs();
    resetLink();
}

bool ofArduino::isArduinoReady() {
    noteLoss();
    return opened_ && nowMs() - connectTime_ >= kReadyDelayMs;
}

bool ofArduino::reconnectIfGone() {
    noteLoss();
    if (!gone_) return false;
    const uint64_t now = nowMs();
    if (now - lastAttempt_ < kRetryMs) return false;
    lastAttempt_ = now;
    if (!serial_.setup(device_, baud_, true)) return false;
    gone_ = false;
    opened_ = true;
    resetLink();
    connectTime_ = now;
    std::printf("arduino: %s is back; its reports are asked for again once it is ready\n", device_.c_str());
    std::fflush(stdout);
    return true;
}

void ofArduino::sendAnalogPinReporting(int pin, int mode) {
    if (pin < 0 || pin > 15 || !serial_.isOpen()) return;
    unsigned char bytes[2] = {static_cast<unsigned char>(0xC0 + pin), static_cast<unsigned char>(mode & 0x7F)};
    serial_.writeBytes(bytes, 2);
}

void ofArduino::update() {
    unsigned char buffer[1024];
    int total = 0;
    while (serial_.isOpen() && total < kMaxReadPerUpdate) {
        int n = serial_.readBytes(buffer, int(sizeof buffer));
        if (n <= 0) break;
        parse(buffer, n);
        total += n;
    }
    noteLoss();
}

int ofArduino::getAnalog(int pin) const {
    if (pin < 0 || pin > 15) return -1;
    return analog_[pin];
}

const unsigned char* ofArduino::sysexData(int* length) const {
    if (length) *length = sysexLength_ < kMaxSysex ? sysexLength_ : kMaxSysex;
    return sysex_;
}

void ofArduino::parse(const unsigned char* bytes, int length) {
    for (int k = 0; k < length; ++k) {
        unsigned char b = bytes[k];
        if (inSysex_) {
            if (b == 0xF7) {
                inSysex_ = false;
                continue;
            }
            if ((b & 0x80) == 0) {
                if (sysexLength_ < kMaxSysex) sysex_[sysexLength_] = b;
                if (sysexLength_ < kMaxSysex) ++sysexLength_;
                continue;
            }
            inSysex_ = false;   // an unterminated sysex ends at the next command byte
        }
        if (b & 0x80) {
            if (b == 0xF0) {
                inSysex_ = true;
                sysexLength_ = 0;
                command_ = 0;
                expected_ = received_ = 0;
                continue;
            }
            command_ = b;
            expected_ = dataBytesFor(b);
            received_ = 0;
            continue;
        }
        if (expected_ == 0) continue;   // stray data byte
        data_[received_++] = b;
        if (received_ < expected_) continue;
        if ((command_ & 0xF0) == 0xE0) {
            int value = data_[0] | (data_[1] << 7);
            analog_[command_ & 0x0F] = value > 1023 ? 1023 : value;   // readings are 10-bit
        }
        command_ = 0;   // Firmata has no running status
        expected_ = received_ = 0;
    }
}
