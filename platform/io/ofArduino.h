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
    // True once the port is open and 4 seconds have passed since it opened;
    // false while a board that was open has gone.
    bool isArduinoReady();
    // Call every frame. A board that was open and has gone (unplugged) is
    // tried again at its device every 2 seconds, silently; true at the call
    // that reopened it (one console line): the 4-second wait starts again and
    // the board must be asked again for its reports.
    bool reconnectIfGone();
    // The board was open and has gone; reopen attempts are running.
    bool isGone() const { return gone_; }
    // 0xC0 + pin, then the mode byte.
    void sendAnalogPinReporting(int pin, int mode);
    // Reads what is waiting and parses the Firmata messages in it.
    void update();
    // Latest 10-bit reading of the pin, or -1 before the board reported it
    // (since the port last opened) and while the board is gone.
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
    void resetLink();
    void noteLoss();

    ofSerial serial_;
    std::string device_;
    int baud_ = 57600;
    uint64_t connectTime_ = 0;
    bool opened_ = false;   // the port is open
    bool gone_ = false;     // it was open and went away
    uint64_t lastAttempt_ = 0;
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
