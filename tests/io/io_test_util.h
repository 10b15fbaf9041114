// Shared helpers of the OSC and serial tests: raw UDP sends, waiting for the
// receive thread, the real OSC client, and a fake Firmata board on a
// pseudo-terminal (with the shared helpers of tests/support).
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "command.h"
#include "temp_dir.h"

namespace iotest {

// Sends one datagram to 127.0.0.1:port.
inline bool sendUdp(int port, const void* data, size_t size) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(uint16_t(port));
    ssize_t n = ::sendto(fd, data, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
    return n == ssize_t(size);
}

inline bool sendUdp(int port, const std::string& bytes) { return sendUdp(port, bytes.data(), bytes.size()); }

// The same to [::1]:port; false when the system has no IPv6.
inline bool sendUdp6(int port, const std::string& bytes) {
    int fd = ::socket(AF_INET6, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_addr = in6addr_loopback;
    to.sin6_port = htons(uint16_t(port));
    ssize_t n = ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
    return n == ssize_t(bytes.size());
}

// The same to any numeric IPv4 or IPv6 address of this machine; false when it cannot be sent.
inline bool sendUdpTo(const std::string& host, int port, const std::string& bytes) {
    sockaddr_storage to{};
    socklen_t length = 0;
    auto* a4 = reinterpret_cast<sockaddr_in*>(&to);
    auto* a6 = reinterpret_cast<sockaddr_in6*>(&to);
    if (::inet_pton(AF_INET, host.c_str(), &a4->sin_addr) == 1) {
        a4->sin_family = AF_INET;
        a4->sin_port = htons(uint16_t(port));
        length = sizeof *a4;
    } else if (::inet_pton(AF_INET6, host.c_str(), &a6->sin6_addr) == 1) {
        a6->sin6_family = AF_INET6;
        a6->sin6_port = htons(uint16_t(port));
        length = sizeof *a6;
    } else {
        return false;
    }
    int fd = ::socket(to.ss_family, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    ssize_t n = ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), length);
    ::close(fd);
    return n == ssize_t(bytes.size());
}

// Runs the real command-line OSC client; false when it is not installed or fails.
inline bool haveOscsend() { return ::access("/usr/bin/oscsend", X_OK) == 0; }

inline bool oscsend(int port, const std::string& address, const std::string& types = "",
                    const std::vector<std::string>& values = {}, const std::string& host = "127.0.0.1") {
    std::vector<std::string> argv = {"/usr/bin/oscsend", host, std::to_string(port), address};
    if (!types.empty()) argv.push_back(types);
    argv.insert(argv.end(), values.begin(), values.end());
    return testsupport::runProcess(argv).ok();
}

// Waits for the receive thread to deliver (delivery, not speed: the limit is generous).
inline bool waitFor(const std::function<bool()>& done, int limitMs = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A board on a pseudo-terminal: the test holds the master side, the code
// under test opens slaveName().
class FakeBoard {
public:
    FakeBoard() {
        char name[256] = {0};
        termios raw{};
        ::cfmakeraw(&raw);
        if (::openpty(&master_, &slave_, name, &raw, nullptr) == 0) {
            name_ = name;
            int flags = ::fcntl(master_, F_GETFL);
            ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
        }
    }
    ~FakeBoard() {
        closeBoard();
    }
    bool ok() const { return master_ >= 0; }
    const std::string& slaveName() const { return name_; }
    // Keeping our own slave descriptor open would hide the hang-up; the code
    // under test opens its own.
    void releaseSlave() {
        if (slave_ >= 0) ::close(slave_);
        slave_ = -1;
    }
    void send(const std::vector<unsigned char>& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) done += size_t(n);
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::tcdrain(master_);
    }
    // Everything the code under test has written so far.
    std::vector<unsigned char> received() {
        std::vector<unsigned char> out;
        unsigned char buf[256];
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN)) break;
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }
    void closeBoard() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
        releaseSlave();
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string name_;
};

inline std::vector<unsigned char> analogMessage(int pin, int value) {
    return {static_cast<unsigned char>(0xE0 | pin), static_cast<unsigned char>(value & 0x7F),
            static_cast<unsigned char>((value >> 7) & 0x7F)};
}

}  // namespace iotest
