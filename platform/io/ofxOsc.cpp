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
#include <cfloat>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include <oscpack/osc/OscReceivedElements.h>

// ---------------------------------------------------------------- console lines

namespace {

// Empty until ofxOscSetClock installs one; while empty, nowMs falls back to the steady clock in
// milliseconds.
std::function<uint64_t()>& clockSource() {
    static std::function<uint64_t()> source;
    return source;
}

// The receive thread reads the clock too.
std::mutex& clockLock() {
    // Guards the source both while it is replaced and while it is called, so a swap on the main
    // thread never races a call from the receive thread.
    static std::mutex lock;
    return lock;
}

uint64_t nowMs() {
    {
        std::lock_guard<std::mutex> g(clockLock());
        auto& source = clockSource();
        if (source) return source();
    }
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Shortest spacing between two console lines from one limit.
constexpr uint64_t kLineIntervalMs = 5000;

ofxOscLineLimit& unusableLines() {
    // One limit for every message, so the unusable-argument count runs across the whole process.
    static ofxOscLineLimit limit;
    return limit;
}

}  // namespace

// Every call adds n to the count, printed or not; the answer is true on the first call and then
// only once 5000 ms have passed since the last true. With true at t=0, calls at 1000 and 4999 give
// false and one at 5000 gives true.
bool ofxOscLineLimit::add(uint64_t n, uint64_t* count) {
    std::lock_guard<std::mutex> g(lock_);
    count_ += n;
    if (count) *count = count_;
    uint64_t t = nowMs();
    if (printed_ && t - last_ < kLineIntervalMs) return false;
    printed_ = true;
    last_ = t;
    return true;
}

uint64_t ofxOscLineLimit::count() {
    std::lock_guard<std::mutex> g(lock_);
    return count_;
}

void ofxOscSetClock(std::function<uint64_t()> clock) {
    std::lock_guard<std::mutex> g(clockLock());
    clockSource() = std::move(clock);
}

// The count in the line includes reports that were suppressed. Types other than the listed three,
// such as OFXOSC_TYPE_OTHER, fall under "not a number".
void ofxOscReportUnusable(const ofxOscMessage& m, int index, const char* outcome) {
    uint64_t n = 0;
    if (!unusableLines().add(1, &n)) return;
    const char* what = "not a number";
    switch (m.getArgType(index)) {
    case OFXOSC_TYPE_NONE: what = "missing"; break;
    case OFXOSC_TYPE_STRING: what = "text"; break;
    case OFXOSC_TYPE_BLOB: what = "a blob"; break;
    default: break;
    }
    std::fprintf(stderr, "ofxOscMessage: %llu message(s) so far without a number where one is needed "
                 "(last: %s, argument %d %s, %s)\n",
                 (unsigned long long)n, m.getAddress().c_str(), index, what, outcome);
    std::fflush(stderr);
}

uint64_t ofxOscUnusableCount() { return unusableLines().count(); }

// ---------------------------------------------------------------- messages

void ofxOscMessage::clear() {
    address_.clear();
    args_.clear();
}

ofxOscArgType ofxOscMessage::getArgType(int index) const {
    // Any index outside the arguments, negative included, reads as NONE, which the numeric getters
    // report as missing.
    if (index < 0 || index >= int(args_.size())) return OFXOSC_TYPE_NONE;
    return args_[size_t(index)].type;
}

bool ofxOscMessage::isArgNumeric(int index) const {
    // TRUE and FALSE count as numbers, so booleans read as 1 and 0 without a report.
    switch (getArgType(index)) {
    case OFXOSC_TYPE_INT32: case OFXOSC_TYPE_INT64: case OFXOSC_TYPE_FLOAT: case OFXOSC_TYPE_DOUBLE:
    case OFXOSC_TYPE_TRUE: case OFXOSC_TYPE_FALSE:
        return true;
    default:
        return false;
    }
}

namespace {

int32_t realToInt(double f) {
    // NaN gives 0 and reals beyond the int32 range saturate: 3e9 gives INT32_MAX, while -2.7 gives
    // -2.
    if (std::isnan(f)) return 0;
    if (f >= 2147483647.0) return INT32_MAX;
    if (f <= -2147483648.0) return INT32_MIN;
    return int32_t(f);   // truncates toward zero
}

int32_t int64ToInt(int64_t v) {
    // Clamps to the int32 range; 5000000000 gives INT32_MAX.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

float doubleToFloat(double d) {
    // Finite doubles beyond float range clamp to plus or minus FLT_MAX instead of turning into
    // infinity, e.g. 1e300 gives FLT_MAX; NaN and infinities keep their value.
    if (std::isnan(d) || std::isinf(d)) return float(d);
    if (d > double(FLT_MAX)) return FLT_MAX;
    if (d < -double(FLT_MAX)) return -FLT_MAX;
    return float(d);
}

}  // namespace

int32_t ofxOscMessage::getArgAsInt32(int index) const {
    // A non-numeric or missing argument is counted, possibly printed, and reads as 0; FALSE takes
    // the default branch and also gives 0.
    const ofxOscArgType type = getArgType(index);
    if (!isArgNumeric(index)) {
        ofxOscReportUnusable(*this, index, "read as 0");
        return 0;
    }
    const Arg& a = args_[size_t(index)];
    switch (type) {
    case OFXOSC_TYPE_INT32: case OFXOSC_TYPE_INT64: return int64ToInt(a.i);
    case OFXOSC_TYPE_FLOAT: case OFXOSC_TYPE_DOUBLE: return realToInt(a.f);
    case OFXOSC_TYPE_TRUE: return 1;
    default: return 0;
    }
}

float ofxOscMessage::getArgAsFloat(int index) const {
    const ofxOscArgType type = getArgType(index);
    if (!isArgNumeric(index)) {
        ofxOscReportUnusable(*this, index, "read as 0");
        return 0.0f;
    }
    const Arg& a = args_[size_t(index)];
    switch (type) {
    case OFXOSC_TYPE_FLOAT: return float(a.f);
    case OFXOSC_TYPE_DOUBLE: return doubleToFloat(a.f);
    // Integers beyond 2^24 round to the nearest float, e.g. 16777217 gives 16777216.
    case OFXOSC_TYPE_INT32: case OFXOSC_TYPE_INT64: return float(a.i);
    case OFXOSC_TYPE_TRUE: return 1.0f;
    default: return 0.0f;
    }
}

std::string ofxOscMessage::getArgAsString(int index) const {
    // Only STRING arguments give text, symbols included since they are stored as strings; any
    // other type or a bad index gives an empty string without a report.
    if (index < 0 || index >= int(args_.size())) return std::string();
    const Arg& a = args_[size_t(index)];
    return a.type == OFXOSC_TYPE_STRING ? a.s : std::string();
}

bool ofxOscMessage::isArgFinite(int index) const {
    // Only a FLOAT or DOUBLE holding NaN or an infinity answers false; a bad index or any other
    // type counts as finite.
    if (index < 0 || index >= int(args_.size())) return true;
    const Arg& a = args_[size_t(index)];
    if (a.type != OFXOSC_TYPE_FLOAT && a.type != OFXOSC_TYPE_DOUBLE) return true;
    return std::isfinite(a.f);
}

// Integers sit in i, reals in f as double, text in s; booleans carry their value in the type, and
// blobs and other types keep no payload.
void ofxOscMessage::addIntArg(int32_t v) { args_.push_back(Arg{OFXOSC_TYPE_INT32, v, 0.0, std::string()}); }
void ofxOscMessage::addInt64Arg(int64_t v) { args_.push_back(Arg{OFXOSC_TYPE_INT64, v, 0.0, std::string()}); }
void ofxOscMessage::addFloatArg(float v) { args_.push_back(Arg{OFXOSC_TYPE_FLOAT, 0, double(v), std::string()}); }
void ofxOscMessage::addDoubleArg(double v) { args_.push_back(Arg{OFXOSC_TYPE_DOUBLE, 0, v, std::string()}); }
void ofxOscMessage::addBoolArg(bool v) {
    args_.push_back(Arg{v ? OFXOSC_TYPE_TRUE : OFXOSC_TYPE_FALSE, 0, 0.0, std::string()});
}
void ofxOscMessage::addStringArg(const std::string& v) { args_.push_back(Arg{OFXOSC_TYPE_STRING, 0, 0.0, v}); }
void ofxOscMessage::addBlobArg() { args_.push_back(Arg{OFXOSC_TYPE_BLOB, 0, 0.0, std::string()}); }
void ofxOscMessage::addOtherArg() { args_.push_back(Arg{OFXOSC_TYPE_OTHER, 0, 0.0, std::string()}); }

// ---------------------------------------------------------------- parsing

namespace {

// A bundle nested this deep is refused, which bounds the recursion in checkPacket and later in
// convertBundle.
constexpr int kMaxBundleDepth = 8;

uint32_t readBE32(const unsigned char* p) {
    // OSC sizes are big-endian.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// A zero-terminated string padded with zeros to a multiple of 4, starting at
// pos; returns the position after the padding, or 0 when it does not fit.
size_t checkString(const unsigned char* p, size_t pos, size_t end) {
    // Padding always includes the terminator: "/a" at 0 stops i at 2, next is (2+4)&~3 = 4 and
    // bytes 2 and 3 must be zero; "/abc" stops at 4 and needs up to 8. A valid result is always
    // past pos, so 0 can mark failure.
    size_t i = pos;
    while (i < end && p[i] != 0) ++i;
    if (i >= end) return 0;
    size_t next = (i + 4) & ~size_t(3);
    if (next > end) return 0;
    for (size_t k = i; k < next; ++k)
        if (p[k] != 0) return 0;
    return next;
}

// A type-tag string starts with a comma.
bool hasTypeTags(const unsigned char* p, size_t tags, size_t end) { return tags < end && p[tags] == ','; }

// The shape of one message: address, type tags and the size of every
// argument lie inside [pos, end). oscpack is only handed what passes this.
// A message without a type-tag string (older senders) passes on the address
// alone: what follows it cannot be read and counts as no arguments.
bool checkMessage(const unsigned char* p, size_t pos, size_t end) {
    size_t tags = checkString(p, pos, end);
    if (tags == 0) return false;
    if (!hasTypeTags(p, tags, end)) return true;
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
            // A blob is a 4-byte length then data padded to 4: n = 5 takes 4 + 8 = 12 bytes.
            // Lengths above 0x7FFFFFFC are refused before rounding up.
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
    // The 8-byte id is "#bundle" with its terminating zero.
    return end - pos >= 8 && std::memcmp(p + pos, "#bundle\0", 8) == 0;
}

bool checkPacket(const unsigned char* p, size_t pos, size_t end, int depth) {
    // Every packet and element must be a nonzero multiple of 4 bytes. A bundle has a 16-byte head
    // (id and time tag), then elements each made of a 4-byte size and that many bytes, checked
    // recursively; each must end inside the bundle. A 36-byte bundle with one 16-byte message is
    // 16 + 4 + 16.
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

// One message that passed checkMessage, size bytes at data.
void convertMessage(const char* data, size_t size, std::vector<ofxOscMessage>& out) {
    // Only called on bytes checkMessage passed, so the address string is known to end in range.
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    ofxOscMessage m;
    if (!hasTypeTags(p, checkString(p, 0, size), size)) {
        m.setAddress(data);   // zero-terminated, as checked
        out.push_back(std::move(m));
        return;
    }
    // Symbols become string arguments and blobs keep only their type; each argument oscpack offers
    // is added, so indexes follow the type-tag order.
    osc::ReceivedMessage in{osc::ReceivedPacket(data, osc::osc_bundle_element_size_t(size))};
    m.setAddress(in.AddressPattern());
    for (auto arg = in.ArgumentsBegin(); arg != in.ArgumentsEnd(); ++arg) {
        if (arg->IsInt32()) m.addIntArg(arg->AsInt32Unchecked());
        else if (arg->IsFloat()) m.addFloatArg(arg->AsFloatUnchecked());
        else if (arg->IsInt64()) m.addInt64Arg(int64_t(arg->AsInt64Unchecked()));
        else if (arg->IsDouble()) m.addDoubleArg(arg->AsDoubleUnchecked());
        else if (arg->IsBool()) m.addBoolArg(arg->AsBoolUnchecked());
        else if (arg->IsString()) m.addStringArg(arg->AsStringUnchecked());
        else if (arg->IsSymbol()) m.addStringArg(arg->AsSymbolUnchecked());
        else if (arg->IsBlob()) m.addBlobArg();
        else m.addOtherArg();   // nil, impulse, char, colour, MIDI, time tag, array marks
    }
    out.push_back(std::move(m));
}

void convertBundle(const osc::ReceivedBundle& b, std::vector<ofxOscMessage>& out) {
    // Recursion depth here is bounded by the depth check already done on the same bytes.
    for (auto e = b.ElementsBegin(); e != b.ElementsEnd(); ++e) {
        if (e->IsBundle()) convertBundle(osc::ReceivedBundle(*e), out);
        else convertMessage(e->Contents(), size_t(e->Size()), out);
    }
}

}  // namespace

bool ofxOscParsePacket(const char* data, size_t size, std::vector<ofxOscMessage>& out) {
    // Sizes above 0x7FFFFFFC are refused before any parsing.
    if (data == nullptr || size > 0x7FFFFFFCu) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    if (!checkPacket(p, 0, size, 0)) return false;
    // Messages collect in a local vector and reach out only on full success, so a malformed or
    // throwing packet leaves out unchanged.
    std::vector<ofxOscMessage> parsed;
    try {
        osc::ReceivedPacket packet(data, osc::osc_bundle_element_size_t(size));
        if (packet.IsBundle()) convertBundle(osc::ReceivedBundle(packet), parsed);
        else convertMessage(data, size, parsed);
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
    // main thread: opened by setup before the receive thread starts, closed
    // by shutdown after it is joined; the receive thread only reads them
    int fd = -1;
    int wake = -1;   // eventfd that ends the receive thread at once
    std::thread thread;

    // shared with the receive thread under lock
    std::mutex lock;
    // Filled by the receive thread up to kMaxQueued, emptied by getNextMessage.
    std::deque<ofxOscMessage> queue;

    // written by the receive thread, read by any
    std::atomic<uint64_t> dropped{0};

    // receive thread only (the limit has a lock of its own)
    ofxOscLineLimit dropLines;

    void run();   // receive thread
    void drop(const char* why, uint64_t count = 1);   // receive thread
};

void ofxOscReceiver::Impl::drop(const char* why, uint64_t count) {
    // The total counts every drop; dropLines is separate from the unusable-argument limit, so each
    // keeps its own 5-second spacing.
    uint64_t n = dropped += count;
    // One line now and then, so a flood of bad packets cannot flood the console.
    if (dropLines.add(count)) {
        std::printf("osc: dropped %llu packet(s) or message(s) so far (last: %s)\n", (unsigned long long)n, why);
        std::fflush(stdout);
    }
}

void ofxOscReceiver::Impl::run() {
    // MSG_TRUNC makes recv report a datagram's full length, so one longer than the buffer shows as
    // n above its size and is dropped whole instead of parsed cut short.
    std::vector<char> buffer(65536);
    std::vector<ofxOscMessage> parsed;
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        // Waits without a timeout; any event on the eventfd ends the thread at once, and an error
        // or invalid socket ends it too.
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
        // A failed receive, such as EAGAIN after a spurious wake, just goes back to poll.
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
        // Messages beyond kMaxQueued are counted, and the drop is reported after the lock is
        // released so console output never holds up the main thread's reads.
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

// impl_ exists for the object's whole life, so shutdown and the getters can always dereference it.
ofxOscReceiver::ofxOscReceiver() : impl_(new Impl) {}

ofxOscReceiver::~ofxOscReceiver() { shutdown(); }

void ofxOscReceiver::shutdown() {
    // Writing to the eventfd wakes poll; the thread is joined before either descriptor closes, so
    // it never polls a closed one. A second call finds no thread and both descriptors at -1 and
    // does nothing.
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

// A UDP socket bound to addr; -1 with errno set.
int bindUdp(const sockaddr_storage& addr, socklen_t length, bool dualStack) {
    // errno from bind is saved across close so the caller's message shows the bind failure.
    int fd = ::socket(addr.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (addr.ss_family == AF_INET6) {
        // Every address: IPv4 senders too. One IPv6 address: that one alone.
        int v6only = dualStack ? 0 : 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

sockaddr_storage anyAddress(int family, int port, socklen_t& length) {
    // Wildcard address of the family with the port in network order; length is set to match the
    // family.
    sockaddr_storage s{};
    if (family == AF_INET6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&s);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_any;
        a->sin6_port = htons(uint16_t(port));
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&s);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_ANY);
        a->sin_port = htons(uint16_t(port));
        length = sizeof *a;
    }
    return s;
}

// A numeric IPv4 or IPv6 address (brackets allowed around IPv6); false when it is neither.
bool parseAddress(const std::string& text, int port, sockaddr_storage& s, socklen_t& length) {
    // Only numeric addresses; host names fail. "[::1]" becomes "::1", and IPv4 is tried before
    // IPv6.
    std::string host = text;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    s = sockaddr_storage{};
    auto* a4 = reinterpret_cast<sockaddr_in*>(&s);
    if (::inet_pton(AF_INET, host.c_str(), &a4->sin_addr) == 1) {
        a4->sin_family = AF_INET;
        a4->sin_port = htons(uint16_t(port));
        length = sizeof *a4;
        return true;
    }
    s = sockaddr_storage{};
    auto* a6 = reinterpret_cast<sockaddr_in6*>(&s);
    if (::inet_pton(AF_INET6, host.c_str(), &a6->sin6_addr) == 1) {
        a6->sin6_family = AF_INET6;
        a6->sin6_port = htons(uint16_t(port));
        length = sizeof *a6;
        return true;
    }
    return false;
}

}  // namespace

bool ofxOscReceiver::setup(int port, const std::string& address) {
    // A repeated setup first stops the old thread and socket, so a failure leaves the receiver not
    // listening.
    shutdown();
    if (port < 0 || port > 65535) {
        std::printf("osc: port %d is not a valid UDP port, running without OSC\n", port);
        return false;
    }
    int fd = -1;
    if (address.empty()) {
        // IPv6 and IPv4 senders alike on one dual-stack socket; IPv4 alone where
        // the system has no IPv6.
        socklen_t length = 0;
        const sockaddr_storage any6 = anyAddress(AF_INET6, port, length);
        fd = bindUdp(any6, length, true);
        // Only family or address errors fall back to IPv4; a port already in use fails at once.
        if (fd < 0 && (errno == EAFNOSUPPORT || errno == EADDRNOTAVAIL || errno == EPROTONOSUPPORT)) {
            const sockaddr_storage any4 = anyAddress(AF_INET, port, length);
            fd = bindUdp(any4, length, false);
        }
        if (fd < 0) {
            std::printf("osc: cannot listen on UDP port %d (%s), running without OSC\n", port, std::strerror(errno));
            return false;
        }
    } else {
        sockaddr_storage addr{};
        socklen_t length = 0;
        if (!parseAddress(address, port, addr, length)) {
            std::printf("osc: \"%s\" is not an IPv4 or IPv6 address, running without OSC\n", address.c_str());
            return false;
        }
        // "::" is every address, as the default; any other one stands alone.
        bool everyAddress = addr.ss_family == AF_INET6 &&
                            IN6_IS_ADDR_UNSPECIFIED(&reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr);
        fd = bindUdp(addr, length, everyAddress);
        if (fd < 0) {
            std::printf("osc: cannot listen on %s UDP port %d (%s), running without OSC\n", address.c_str(), port,
                        std::strerror(errno));
            return false;
        }
    }
    // Room for a burst from a controller while the thread is busy.
    int bytes = 1 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    // The eventfd is made before any thread starts; on failure the bound socket is closed again.
    int wake = ::eventfd(0, EFD_CLOEXEC);
    if (wake < 0) {
        std::printf("osc: cannot start the receiver (%s), running without OSC\n", std::strerror(errno));
        ::close(fd);
        return false;
    }
    // Descriptors are stored before the thread starts, as run reads them without a lock.
    impl_->fd = fd;
    impl_->wake = wake;
    // The lambda captures this; the destructor's shutdown joins the thread before impl_ goes away.
    impl_->thread = std::thread([this] { impl_->run(); });
    return true;
}

bool ofxOscReceiver::isListening() const { return impl_->fd >= 0; }

int ofxOscReceiver::getPort() const {
    // Reads the port back from the socket, so setup with port 0 shows the one the system chose.
    if (impl_->fd < 0) return 0;
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(impl_->fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
}

std::string ofxOscReceiver::getBoundAddress() const {
    // Gives the bound address as text, such as "::" for the dual-stack default; empty when not
    // listening or on failure.
    if (impl_->fd < 0) return std::string();
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(impl_->fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return std::string();
    char text[INET6_ADDRSTRLEN] = {0};
    if (addr.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr, text, sizeof text);
    else
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&addr)->sin_addr, text, sizeof text);
    return text;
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
    // Oldest first; a null message returns false and leaves the queue untouched.
    if (impl_->queue.empty() || message == nullptr) return false;
    *message = std::move(impl_->queue.front());
    impl_->queue.pop_front();
    return true;
}

// An atomic read, with no lock.
uint64_t ofxOscReceiver::droppedCount() const { return impl_->dropped.load(); }
