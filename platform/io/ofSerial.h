// A serial port on termios: raw 8N1, non-blocking.
#pragma once
#include <string>

class ofSerial {
public:
    ofSerial() = default;
    ~ofSerial();
    ofSerial(const ofSerial&) = delete;
    ofSerial& operator=(const ofSerial&) = delete;

    // Opens the device raw 8N1; false, with one console line unless quiet, when it cannot.
    bool setup(const std::string& device, int baud, bool quiet = false);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // Bytes read (0 when none waiting); -1 once the device has gone (then closed).
    int readBytes(unsigned char* buffer, int length);
    // Bytes written; -1 once the device has gone (then closed).
    int writeBytes(const unsigned char* buffer, int length);

    const std::string& device() const { return device_; }

private:
    void lost(const char* why);
    int fd_ = -1;
    std::string device_;
};
