// A UDP port nobody else holds: the kernel picks it (bind to port 0) and it
// is read back from the socket. The socket stays bound while the object
// lives, so no one can take the port in between; release() hands the bound
// socket over, close() gives the port up (for a process that must be told the
// number and binds it itself: see the caller for why that short window is
// acceptable there).
#pragma once

namespace testsupport {

class UdpPort {
public:
    UdpPort();   // on 0.0.0.0; throws when no socket can be bound
    ~UdpPort();
    UdpPort(const UdpPort&) = delete;
    UdpPort& operator=(const UdpPort&) = delete;

    int number() const { return number_; }
    // The bound socket, still ours (-1 once released or closed).
    int fd() const { return fd_; }
    // The bound socket, now the caller's to close.
    int release();
    void close();

private:
    int fd_ = -1;
    int number_ = 0;
};

}  // namespace testsupport
