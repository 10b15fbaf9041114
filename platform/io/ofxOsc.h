// OSC over UDP on oscpack: one receive thread queues messages under a lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum ofxOscArgType { OFXOSC_TYPE_NONE, OFXOSC_TYPE_INT32, OFXOSC_TYPE_FLOAT, OFXOSC_TYPE_STRING, OFXOSC_TYPE_OTHER };

class ofxOscMessage {
public:
    void clear();
    void setAddress(const std::string& address) { address_ = address; }
    const std::string& getAddress() const { return address_; }
    int getNumArgs() const { return int(args_.size()); }
    ofxOscArgType getArgType(int index) const;
    // int32 unchanged, float truncated toward zero; missing or string reads 0 (line on stderr).
    int32_t getArgAsInt32(int index) const;
    // float unchanged, int32 converted; missing or string reads 0 (line on stderr).
    float getArgAsFloat(int index) const;
    std::string getArgAsString(int index) const;
    // False only for a float argument that is NaN or infinite.
    bool isArgFinite(int index) const;
    void addIntArg(int32_t v);
    void addFloatArg(float v);
    void addStringArg(const std::string& v);
    void addOtherArg();

private:
    struct Arg { ofxOscArgType type; int32_t i; float f; std::string s; };
    std::string address_;
    std::vector<Arg> args_;
};

class ofxOscReceiver {
public:
    ofxOscReceiver();
    ~ofxOscReceiver();
    ofxOscReceiver(const ofxOscReceiver&) = delete;
    ofxOscReceiver& operator=(const ofxOscReceiver&) = delete;

    // At most this many messages wait; later ones are dropped and counted.
    static constexpr size_t kMaxQueued = 4096;

    // Binds the UDP port on any local address and starts the receive thread.
    // False (one console line) when the port cannot be bound. Port 0 lets the
    // system choose one (getPort tells which).
    bool setup(int port);
    bool isListening() const;
    int getPort() const;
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

// Parses one datagram (a message or a bundle, flattened in order) and appends
// its messages to out; false, with out untouched, when it is not well-formed OSC.
bool ofxOscParsePacket(const char* data, size_t size, std::vector<ofxOscMessage>& out);
