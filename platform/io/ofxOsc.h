// OSC over UDP on oscpack: one receive thread queues messages under a lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum ofxOscArgType {
    OFXOSC_TYPE_NONE, OFXOSC_TYPE_INT32, OFXOSC_TYPE_FLOAT, OFXOSC_TYPE_STRING, OFXOSC_TYPE_OTHER,
    OFXOSC_TYPE_INT64, OFXOSC_TYPE_DOUBLE, OFXOSC_TYPE_TRUE, OFXOSC_TYPE_FALSE, OFXOSC_TYPE_BLOB
};

class ofxOscMessage {
public:
    void clear();
    void setAddress(const std::string& address) { address_ = address; }
    const std::string& getAddress() const { return address_; }
    int getNumArgs() const { return int(args_.size()); }
    ofxOscArgType getArgType(int index) const;
    // True for an argument that carries a number: int32, int64, float, double, true or false.
    bool isArgNumeric(int index) const;
    // int32 unchanged; int64 held within the int32 range; float and double
    // truncated toward zero (held within the range); true 1, false 0. A missing
    // or non-numeric argument reads 0 (rate-limited line on stderr).
    int32_t getArgAsInt32(int index) const;
    // float unchanged; int32, int64 and double converted (a double beyond the
    // float range is held at the largest float); true 1, false 0. A missing or
    // non-numeric argument reads 0 (rate-limited line on stderr).
    float getArgAsFloat(int index) const;
    std::string getArgAsString(int index) const;
    // False only for a float or double argument that is NaN or infinite.
    bool isArgFinite(int index) const;
    void addIntArg(int32_t v);
    void addInt64Arg(int64_t v);
    void addFloatArg(float v);
    void addDoubleArg(double v);
    void addBoolArg(bool v);
    void addStringArg(const std::string& v);
    void addBlobArg();
    void addOtherArg();

private:
    struct Arg { ofxOscArgType type; int64_t i; double f; std::string s; };
    std::string address_;
    std::vector<Arg> args_;
};

// Threads: setup, shutdown, isListening, getPort and getBoundAddress are only
// safe to call from the thread that owns the receiver (the main thread); the
// queue (hasWaitingMessages, getNumWaitingMessages, getNextMessage) and
// droppedCount may be read from any thread while the receiver is set up.
// The receive thread only parses datagrams and appends to the queue.
class ofxOscReceiver {
public:
    ofxOscReceiver();
    ~ofxOscReceiver();
    ofxOscReceiver(const ofxOscReceiver&) = delete;
    ofxOscReceiver& operator=(const ofxOscReceiver&) = delete;

    // At most this many messages wait; later ones are dropped and counted.
    static constexpr size_t kMaxQueued = 4096;

    // Binds the UDP port and starts the receive thread. An empty address
    // listens on every local address, IPv6 and IPv4; a numeric IPv4 or IPv6
    // address (127.0.0.1, ::1, [::1]) on that one only. False (one console
    // line) when the address is not one or the port cannot be bound. Port 0
    // lets the system choose one (getPort tells which).
    bool setup(int port, const std::string& address = std::string());
    bool isListening() const;
    int getPort() const;
    // The address the socket is bound to, as text ("::" for every address).
    std::string getBoundAddress() const;
    // Stops the receive thread and closes the socket (the destructor does it too).
    void shutdown();
    bool hasWaitingMessages();
    // Messages queued now: a drain takes only these, so a flood cannot stall it.
    size_t getNumWaitingMessages();
    // Takes the oldest queued message; false when none.
    bool getNextMessage(ofxOscMessage* message);
    // Datagrams dropped as malformed, plus messages dropped because the queue was full.
    uint64_t droppedCount() const;

    struct Impl;
private:
    std::unique_ptr<Impl> impl_;
};

// Console lines of a kind that may come in floods: the first at once, then at
// most one every 5 seconds; each line due carries the count so far. Any thread.
class ofxOscLineLimit {
public:
    // Counts n more; true when a line is due now (the count is then in *count).
    bool add(uint64_t n = 1, uint64_t* count = nullptr);
    uint64_t count();

private:
    std::mutex lock_;
    uint64_t count_ = 0;
    uint64_t last_ = 0;
    bool printed_ = false;
};

// A message without a number at argument index where one is needed: counted,
// with one console line on stderr now and then (the first at once, then at
// most one every 5 seconds, with the count), so that a flood of them cannot
// flood the console. outcome says what became of the message.
void ofxOscReportUnusable(const ofxOscMessage& m, int index, const char* outcome);
uint64_t ofxOscUnusableCount();

// Clock of the console-line limits, in milliseconds; nullptr restores the
// steady clock (tests step it by hand). Any thread; the receive thread calls
// the clock too.
void ofxOscSetClock(std::function<uint64_t()> clock);

// Parses one datagram (a message or a bundle, flattened in order) and appends
// its messages to out; false, with out untouched, when it is not well-formed OSC.
// A message without a type-tag string reads as one without arguments.
bool ofxOscParsePacket(const char* data, size_t size, std::vector<ofxOscMessage>& out);
