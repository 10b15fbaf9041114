// Serial port on termios: raw 8N1, no flow control, non-blocking reads.
#include "ofSerial.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Only these ten rates map to a termios constant; any other, such as 250000, returns false and
// setup refuses before opening the device.
bool baudConstant(int baud, speed_t& out) {
    switch (baud) {
    case 300: out = B300; return true;
    case 1200: out = B1200; return true;
    case 2400: out = B2400; return true;
    case 4800: out = B4800; return true;
    case 9600: out = B9600; return true;
    case 19200: out = B19200; return true;
    case 38400: out = B38400; return true;
    case 57600: out = B57600; return true;
    case 115200: out = B115200; return true;
    case 230400: out = B230400; return true;
    default: return false;
    }
}

}  // namespace

ofSerial::~ofSerial() { close(); }

bool ofSerial::setup(const std::string& device, int baud, bool quiet) {
    // Any earlier descriptor is closed first, so a failed setup always leaves the port closed,
    // never still on the old device.
    close();
    speed_t speed;
    if (!baudConstant(baud, speed)) {
        if (!quiet) std::printf("serial: %d baud is not supported, %s left closed\n", baud, device.c_str());
        return false;
    }
    // O_NONBLOCK keeps open from waiting on modem lines and makes reads return at once; O_NOCTTY
    // stops the device from becoming the controlling terminal.
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (!quiet) std::printf("serial: cannot open %s (%s)\n", device.c_str(), std::strerror(errno));
        return false;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        if (!quiet) std::printf("serial: %s is not a serial device (%s)\n", device.c_str(), std::strerror(errno));
        ::close(fd);
        return false;
    }
    ::cfmakeraw(&tio);
    // After cfmakeraw, clearing the size, parity and two-stop-bit flags and setting CS8 gives 8N1;
    // clearing CRTSCTS and the IX flags turns off hardware and software flow control, CLOCAL
    // ignores modem status and CREAD enables receiving.
    tio.c_cflag &= ~tcflag_t(CSTOPB | PARENB | CSIZE | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    // VMIN 1 with O_NONBLOCK: no data reads as EAGAIN, so 0 can only mean hang-up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        if (!quiet) std::printf("serial: cannot set up %s (%s)\n", device.c_str(), std::strerror(errno));
        ::close(fd);
        return false;
    }
    ::tcflush(fd, TCIOFLUSH);
    // The descriptor is stored only after every step succeeded; device_ is kept for the line that
    // lost prints.
    fd_ = fd;
    device_ = device;
    return true;
}

void ofSerial::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void ofSerial::lost(const char* why) {
    // This line prints even for a port opened quietly, so a reconnect loop still reports each loss
    // once; later reads see fd_ at -1 and return -1 silently.
    std::printf("serial: %s has gone (%s), closing it\n", device_.c_str(), why);
    close();
}

int ofSerial::readBytes(unsigned char* buffer, int length) {
    if (fd_ < 0) return -1;
    if (length <= 0) return 0;
    for (;;) {
        ssize_t n = ::read(fd_, buffer, size_t(length));
        if (n > 0) return int(n);
        if (n == 0) {
            // A non-blocking tty with no data says EAGAIN; 0 is end of file.
            lost("end of file");
            return -1;
        }
        // A signal during read is retried rather than taken as the device going away.
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        lost(std::strerror(errno));
        return -1;
    }
}

int ofSerial::writeBytes(const unsigned char* buffer, int length) {
    if (fd_ < 0) return -1;
    int done = 0;
    // Partial writes loop until every byte is out; a full buffer ends the loop and the count
    // written so far is returned.
    while (done < length) {
        ssize_t n = ::write(fd_, buffer + done, size_t(length - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;   // full: what is left is dropped
        lost(n < 0 ? std::strerror(errno) : "write returned 0");
        return -1;
    }
    return done;
}
