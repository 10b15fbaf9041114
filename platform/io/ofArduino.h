// A Firmata client over the serial port: analog reporting and analog readings.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include "ofSerial.h"

class ofArduino {
public:
    // Opens the device; the board counts as ready 4 seconds later.
    bool connect(const std::string& device, int baud = 57600);
    void disconnect();
    bool isArduinoReady();
    // 0xC0 + pin, then the mode byte.
    void sendAnalogPinReporting(int pin, int mode);
    // Reads what is waiting and parses the Firmata messages in it.
    void update();
    // Latest 10-bit reading of the pin, or -1 before the board reported it.
    int getAnalog(int pin) const;
    bool isConnected() const { return serial_.isOpen(); }
    // Tests drive the 4-second wait; nullptr restores the wall clock (milliseconds).
    static void setClock(std::function<uint64_t()> clock);
    // Feeds bytes to the parser directly (the parser's fuzz target and tests).
    void parse(const unsigned char* bytes, int length);
    // The last sysex payload, at most kMaxSysex bytes of it.
    static constexpr int kMaxSysex = 64;
    const unsigned char* sysexData(int* length) const;

private:
    ofSerial serial_;
    uint64_t connectTime_ = 0;
    bool opened_ = false;
    int analog_[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // Parser state.
    unsigned char command_ = 0;
    int expected_ = 0;
    int received_ = 0;
    unsigned char data_[2] = {0, 0};
    bool inSysex_ = false;
    int sysexLength_ = 0;
    unsigned char sysex_[kMaxSysex] = {};
};
