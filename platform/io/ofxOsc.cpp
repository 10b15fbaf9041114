// OSC receiver: a UDP socket read by one thread, packets checked for shape,
// parsed by oscpack and queued as messages under a lock.
#include "ofxOsc.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include <oscpack/osc/OscReceivedElements.h>

// ---------------------------------------------------------------- messages

void ofxOscMessage::clear() {
    address_.clear();
    args_.clear();
}

ofxOscArgType ofxOscMessage::getArgType(int index) const {
    if (index < 0 || index >= int(args_.size())) return OFXOSC_TYPE_NONE;
    return args_[size_t(index)].type;
}

namespace {

int32_t floatToInt(float f) {
    if (std::isnan(f)) return 0;
    if (f >= 2147483647.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return int32_t(f);   // truncates toward zero
}

}  // namespace

int32_t ofxOscMessage::getArgAsInt32(int index) const {
    if (index < 0 || index >= int(args_.size())) {
        std::fprintf(stderr, "ofxOscMessage: %s has no argument %d, reading 0\n", address_.c_str(), index);
        return 0;
    }
    const Arg& a = args_[size_t(index)];
    switch (a.type) {
    case OFXOSC_TYPE_INT32: return a.i;
    case OFXOSC_TYPE_FLOAT: return floatToInt(a.f);
    default:
        std::fprintf(stderr, "ofxOscMessage: argument %d of %s is not a number, reading 0\n", index, address_.c_str());
        return 0;
    }
}

float ofxOscMessage::getArgAsFloat(int index) const {
    if (index < 0 || index >= int(args_.size())) {
        std::fprintf(stderr, "ofxOscMessage: %s has no argument %d, reading 0\n", address_.c_str(), index);
        return 0.0f;
    }
    const Arg& a = args_[size_t(index)];
    switch (a.type) {
    case OFXOSC_TYPE_FLOAT: return a.f;
    case OFXOSC_TYPE_INT32: return float(a.i);
    default:
        std::fprintf(stderr, "ofxOscMessage: argument %d of %s is not a number, reading 0\n", index, address_.c_str());
        return 0.0f;
    }
}

std::string ofxOscMessage::getArgAsString(int index) const {
    if (index < 0 || index >= int(args_.size())) return std::string();
    const Arg& a = args_[size_t(index)];
    return a.type == OFXOSC_TYPE_STRING ? a.s : std::string();
}

bool ofxOscMessage::isArgFinite(int index) const {
    if (index < 0 || index >= int(args_.size())) return true;
    const Arg& a = args_[size_t(index)];
    return a.type != OFXOSC_TYPE_FLOAT || std::isfinite(a.f);
}

void ofxOscMessage::addIntArg(int32_t v) { args_.push_back(Arg{OFXOSC_TYPE_INT32, v, 0.0f, std::string()}); }
void ofxOscMessage::addFloatArg(float v) { args_.push_back(Arg{OFXOSC_TYPE_FLOAT, 0, v, std::string()}); }
void ofxOscMessage::addStringArg(const std::string& v) { args_.push_back(Arg{OFXOSC_TYPE_STRING, 0, 0.0f, v}); }
void ofxOscMessage::addOtherArg() { args_.push_back(Arg{OFXOSC_TYPE_OTHER, 0, 0.0f, std::string()}); }

// ---------------------------------------------------------------- parsing

namespace {

constexpr int kMaxBundleDepth = 8;

uint32_t readBE32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// A zero-terminated string padded with zeros to a multiple of 4, starting at
// pos; returns the position after the padding, or 0 when it does not fit.
size_t checkString(const unsigned char* p, size_t pos, size_t end) {
    size_t i = pos;
    while (i < end && p[i] != 0) ++i;
    if (i >= end) return 0;
    size_t next = (i + 4) & ~size_t(3);
    if (next > end) return 0;
    for (size_t k = i; k < next; ++k)
        if (p[k] != 0) return 0;
    return next;
}

// The shape of one message: address, type tags and the size of every
// argument lie inside [pos, end). oscpack is only handed what passes this.
bool checkMessage(const unsigned char* p, size_t pos, size_t end) {
    size_t tags = checkString(p, pos, end);
    if (tags == 0 || tags >= end || p[tags] != ',') return false;
    size_t args = checkString(p, tags, end);
    if (args == 0) return false;
    size_t at = args;
    for (size_t t = tags + 1; p[t] != 0; ++t) {
        size_t need = 0;
        switch (p[t]) {
        case 'i': case 'f': case 'c': case 'r': case 'm': need = 4; break;
        case 'h': case 't': case 'd': need = 8; break;
        case 'T': case 'F': case 'N': case 'I': case '[': case ']': need = 0; break;
        case 's': case 'S': {
            size_t next = checkString(p, at, end);
            if (next == 0) return false;
            at = next;
            continue;
        }
        case 'b': {
            if (end - at < 4) return false;
            uint32_t n = readBE32(p + at);
            if (n > 0x7FFFFFFCu) return false;
            size_t padded = (size_t(n) + 3) & ~size_t(3);
            if (padded > end - at - 4) return false;
            at += 4 + padded;
            continue;
        }
        default: return false;
        }
        if (end - at < need) return false;
        at += need;
    }
    return true;
}

bool isBundle(const unsigned char* p, size_t pos, size_t end) {
    return end - pos >= 8 && std::memcmp(p + pos, "#bundle\0", 8) == 0;
}

bool checkPacket(const unsigned char* p, size_t pos, size_t end, int depth) {
    size_t size = end - pos;
    if (size == 0 || (size & 3) != 0) return false;
    if (!isBundle(p, pos, end)) return checkMessage(p, pos, end);
    if (depth >= kMaxBundleDepth || size < 16) return false;
    size_t at = pos + 16;
    while (at < end) {
        if (end - at < 4) return false;
        uint32_t n = readBE32(p + at);
        if (n == 0 || n > end - at - 4) return false;
        if (!checkPacket(p, at + 4, at + 4 + n, depth + 1)) return false;
        at += 4 + n;
    }
    return true;
}

void convertMessage(const osc::ReceivedMessage& in, std::vector<ofxOscMessage>& out) {
    ofxOscMessage m;
    m.setAddress(in.AddressPattern());
    for (auto arg = in.ArgumentsBegin(); arg != in.ArgumentsEnd(); ++arg) {
        if (arg->IsInt32()) m.addIntArg(arg->AsInt32Unchecked());
        else if (arg->IsFloat()) m.addFloatArg(arg->AsFloatUnchecked());
        else if (arg->IsString()) m.addStringArg(arg->AsStringUnchecked());
        else if (arg->IsSymbol()) m.addStringArg(arg->AsSymbolUnchecked());
        else m.addOtherArg();   // other kinds read as 0, like a missing argument
    }
    out.push_back(std::move(m));
}

void convertBundle(const osc::ReceivedBundle& b, std::vector<ofxOscMessage>& out) {
    for (auto e = b.ElementsBegin(); e != b.ElementsEnd(); ++e) {
        if (e->IsBundle()) convertBundle(osc::ReceivedBundle(*e), out);
        else convertMessage(osc::ReceivedMessage(*e), out);
    }
}

}  // namespace

bool ofxOscParsePacket(const char* data, size_t size, std::vector<ofxOscMessage>& out) {
    if (data == nullptr || size > 0x7FFFFFFCu) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    if (!checkPacket(p, 0, size, 0)) return false;
    std::vector<ofxOscMessage> parsed;
    try {
        osc::ReceivedPacket packet(data, size);
        if (packet.IsBundle()) convertBundle(osc::ReceivedBundle(packet), parsed);
        else convertMessage(osc::ReceivedMessage(packet), parsed);
    } catch (const osc::Exception&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
    for (auto& m : parsed) out.push_back(std::move(m));
    return true;
}

// ---------------------------------------------------------------- receiver

struct ofxOscReceiver::Impl {
    int fd = -1;
    int wake = -1;   // eventfd that ends the receive thread at once
    std::thread thread;
    std::mutex lock;
    std::deque<ofxOscMessage> queue;
    std::atomic<uint64_t> dropped{0};
    std::chrono::steady_clock::time_point lastReport{};
    uint64_t reported = 0;

    void run();
    void drop(const char* why, uint64_t count = 1);
};

void ofxOscReceiver::Impl::drop(const char* why, uint64_t count) {
    uint64_t n = dropped += count;
    // One line now and then, so a flood of bad packets cannot flood the console.
    auto t = std::chrono::steady_clock::now();
    if (reported == 0 || t - lastReport >= std::chrono::seconds(5)) {
        std::printf("osc: dropped %llu packet(s) or message(s) so far (last: %s)\n", (unsigned long long)n, why);
        std::fflush(stdout);
        lastReport = t;
        reported = n;
    }
}

void ofxOscReceiver::Impl::run() {
    std::vector<char> buffer(65536);
    std::vector<ofxOscMessage> parsed;
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        int r = ::poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) {
            if (fds[0].revents & (POLLERR | POLLNVAL)) return;
            continue;
        }
        ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT);
        if (n < 0) continue;
        if (size_t(n) > buffer.size()) {
            drop("too long");
            continue;
        }
        parsed.clear();
        if (!ofxOscParsePacket(buffer.data(), size_t(n), parsed)) {
            drop("malformed");
            continue;
        }
        size_t overflow = 0;
        {
            std::lock_guard<std::mutex> g(lock);
            for (auto& m : parsed) {
                if (queue.size() >= ofxOscReceiver::kMaxQueued) {
                    ++overflow;
                    continue;
                }
                queue.push_back(std::move(m));
            }
        }
        if (overflow > 0) drop("queue full", overflow);
    }
}

ofxOscReceiver::ofxOscReceiver() : impl_(new Impl) {}

ofxOscReceiver::~ofxOscReceiver() { shutdown(); }

void ofxOscReceiver::shutdown() {
    if (impl_->thread.joinable()) {
        uint64_t one = 1;
        ssize_t w = ::write(impl_->wake, &one, sizeof one);
        (void)w;
        impl_->thread.join();
    }
    if (impl_->fd >= 0) ::close(impl_->fd);
    if (impl_->wake >= 0) ::close(impl_->wake);
    impl_->fd = -1;
    impl_->wake = -1;
}

namespace {

// A UDP socket bound to every local address of the family; -1 with errno set.
int bindUdp(int family, int port) {
    int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int r;
    if (family == AF_INET6) {
        int off = 0;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        sockaddr_in6 addr{};
        addr.sin6_family = AF_INET6;
        addr.sin6_addr = in6addr_any;
        addr.sin6_port = htons(uint16_t(port));
        r = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    } else {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        addr.sin_port = htons(uint16_t(port));
        r = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    if (r != 0) {
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

}  // namespace

bool ofxOscReceiver::setup(int port) {
    shutdown();
    if (port < 0 || port > 65535) {
        std::printf("osc: port %d is not a valid UDP port, running without OSC\n", port);
        return false;
    }
    // IPv6 and IPv4 senders alike on one dual-stack socket; IPv4 alone where
    // the system has no IPv6.
    int fd = bindUdp(AF_INET6, port);
    if (fd < 0 && (errno == EAFNOSUPPORT || errno == EADDRNOTAVAIL || errno == EPROTONOSUPPORT))
        fd = bindUdp(AF_INET, port);
    if (fd < 0) {
        std::printf("osc: cannot listen on UDP port %d (%s), running without OSC\n", port, std::strerror(errno));
        return false;
    }
    // Room for a burst from a controller while the thread is busy.
    int bytes = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    int wake = ::eventfd(0, EFD_CLOEXEC);
    if (wake < 0) {
        std::printf("osc: cannot start the receiver (%s), running without OSC\n", std::strerror(errno));
        ::close(fd);
        return false;
    }
    impl_->fd = fd;
    impl_->wake = wake;
    impl_->thread = std::thread([this] { impl_->run(); });
    return true;
}

bool ofxOscReceiver::isListening() const { return impl_->fd >= 0; }

int ofxOscReceiver::getPort() const {
    if (impl_->fd < 0) return 0;
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(impl_->fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
}

bool ofxOscReceiver::hasWaitingMessages() {
    std::lock_guard<std::mutex> g(impl_->lock);
    return !impl_->queue.empty();
}

size_t ofxOscReceiver::getNumWaitingMessages() {
    std::lock_guard<std::mutex> g(impl_->lock);
    return impl_->queue.size();
}

bool ofxOscReceiver::getNextMessage(ofxOscMessage* message) {
    std::lock_guard<std::mutex> g(impl_->lock);
    if (impl_->queue.empty() || message == nullptr) return false;
    *message = std::move(impl_->queue.front());
    impl_->queue.pop_front();
    return true;
}

uint64_t ofxOscReceiver::droppedCount() const { return impl_->dropped.load(); }
