/*
 * Binds a UDP socket to port 0 on every address so the kernel picks a free port, then reads the
 * number back with getsockname.
 */
#include "udp_port.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace testsupport {

UdpPort::UdpPort() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd_ < 0) throw std::runtime_error(std::string("no UDP socket: ") + std::strerror(errno));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t len = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        // errno is saved before close(), which may change it.
        std::string why = std::strerror(errno);
        close();
        throw std::runtime_error("cannot bind a UDP port: " + why);
    }
    number_ = ntohs(a.sin_port);
}

UdpPort::~UdpPort() { close(); }

// Clearing fd_ keeps the destructor from closing a socket that now belongs to the caller.
int UdpPort::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void UdpPort::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace testsupport
