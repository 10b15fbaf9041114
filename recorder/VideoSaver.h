// Movie recorder: writes the output area to a QuickTime movie (.mov) with one
// video track, Photo-JPEG ('jpeg') by default, time scale 600. Compression and
// writing run on a worker thread behind a small bounded queue, so the mixer's
// frame never waits for the encoder; when the queue is full a frame is dropped
// and its time goes to the frame before it, so the movie keeps real time.
// The file is written as a fragmented movie, flushed frame by frame: a mixer
// that dies mid-recording still leaves a playable file. A movie finished in
// order gets a complete index (sample tables, durations) in place, so players
// that trust the header see its length and can seek; a movie that ends with
// no frame is removed.
//
// Threads: only safe to call from the main thread (the one that calls setup;
// captureFrame needs its GL context too), except framesWritten and
// framesDropped, which any thread may call. The worker only compresses and
// writes; it starts in setup and is joined by finishMovie, so each field it
// shares with the main thread is either under `lock` or handed over at those
// two points (see the blocks below).
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ofFrameReader.h"

struct AVFormatContext;
struct AVStream;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// Compression quality levels accepted by setCodecQualityLevel.
enum {
    kRecordQualityLeast = 0,
    kRecordQualityNormal = 768,
    kRecordQualityBest = 1024
};

class VideoSaver {
public:
    VideoSaver();
    // Finishes a movie that is still open, so that no recording is left half-written.
    ~VideoSaver();
    VideoSaver(const VideoSaver&) = delete;
    VideoSaver& operator=(const VideoSaver&) = delete;

    // Prints the video encoders the movie format takes: "codec (%i) = %s ".
    void listCodecs();
    // kRecordQualityLeast..kRecordQualityBest; anything above 1024 taken as
    // unsigned is refused with a line and the quality stays.
    void setCodecQualityLevel(int quality);
    // Opens a new movie `name` in "_videos/_Recordings/" of the data folder.
    // An existing file is never replaced: the name then gets "-2", "-3", ...
    // after its stem. On success `ready` is true.
    void setup(int width, int height, std::string name);
    // One frame of frameWidth x frameHeight RGB pixels (rows top-down) lasting
    // `seconds`. Does nothing unless `ready`. Never waits for the encoder.
    // After a compression or write failure it finishes the movie, so `ready`
    // is false on return. Lengths are kept in 1/600 s with the rounding carried
    // on, so the movie lasts the sum of the frames' seconds.
    void addFrame(unsigned char* rgb, float seconds);
    // Reads the window's rectangle at (x, y), origin top left, of frameWidth x
    // frameHeight as the next frame, read at `now` on the frame clock
    // (ofGetClockSeconds). The read completes on the GL side meanwhile; its
    // pixels are collected at the next call, which also gives the frame its
    // length: from its read to the next one. finishMovie collects the last.
    // Main thread with the window's GL context current.
    void captureFrame(int x, int y, double now);
    // The same hand-over without a copy: a buffer of frameWidth x frameHeight RGB
    // pixels to fill, then endFrame() queues it. nullptr when not ready or when
    // the encoder is behind (the frame is then dropped and its time kept).
    unsigned char* beginFrame(float seconds);
    void endFrame();
    // Completes and closes the movie; does nothing unless `ready`. A frame read
    // by captureFrame and not yet collected lasts until now on the frame clock.
    void finishMovie();

    // Duration in 1/600 s of a lone frame lasting `seconds`: rounded, at least 1.
    static int frameDuration(float seconds);
    // Blocks until every queued frame is compressed and written (tests, tools).
    void waitForQueue();
    int framesWritten() const;    // of the current or last movie; any thread
    int framesDropped() const;    // of the current or last movie; any thread

    // Frames that wait for the encoder at most; a frame handed over while
    // they all wait is dropped.
    static constexpr int kQueueSlots = 4;

    // Tests: called on the worker thread, without the lock, each time before
    // it takes a frame from the queue, so that a test can hold the encoder
    // back and reach the drop path whatever the machine's speed. Set it
    // before setup and leave it until the movie is finished. Empty in the mixer.
    std::function<void()> workerStall;

    // main thread
    bool ready;
    int codecQuality;
    int16_t movieResId;
    std::string fileName;     // full path of the movie file
    struct Rect { int16_t top, left, bottom, right; } frameRect;
    uint32_t codecType;       // four-character code of the compressor

    // set by setup before the worker starts, read-only while it runs
    int frameWidth;
    int frameHeight;
    long maxCompressedSize;   // bytes of one queued RGB frame
    int movieResRefNum;       // descriptor of the open movie file; -1 when none

    // the worker's while it runs; the main thread's in setup, before it
    // starts, and in finishMovie, after it is joined
    AVFormatContext* movie;   // the movie being written
    AVStream* track;          // its video track
    AVCodecContext* media;    // the compressor of the track's samples
    AVFrame* offscreen;       // one frame in the compressor's pixel format
    SwsContext* offscreenPixMap;   // RGB to the compressor's pixel format
    AVPacket* compressedData;      // one compressed frame

    // under lock
    int lastError;            // result of the last failing FFmpeg or file call

private:
    struct Slot {
        std::vector<unsigned char> rgb;
        int duration = 0;   // under lock
    };

    struct Sample {
        int64_t offset;   // of its data in the file
        uint32_t size;
        uint32_t duration;
    };

    void bail(bool openedFile);
    void release();
    void workerLoop();
    bool compressAndWrite(Slot& slot);
    bool writePacket(int duration);
    bool fail(const char* format, int error);
    int takeUnits(float seconds);
    void giveBack(int units);
    void deliverCapture(double until);
    bool indexMovie(int64_t end);

    static int writeToFile(void* opaque, uint8_t* data, int size);
    static int64_t seekInFile(void* opaque, int64_t offset, int whence);

    // Ring of busy slots [queueHead, queueHead + queueCount): queued or being
    // compressed. The vector is sized by setup; a slot's pixels belong to the
    // worker while it is in the ring and to the main thread outside it.
    std::vector<Slot> slots;

    // under lock
    mutable std::mutex lock;
    std::condition_variable wake;   // the worker: a frame is queued, or stop
    std::condition_variable idle;   // waitForQueue: the queue ran empty
    int queueHead = 0;
    int queueCount = 0;
    int pendingSlot = -1;       // handed out by beginFrame, not yet queued
    bool stopping = false;
    bool failed = false;        // set by the worker, read by the main thread
    int written = 0;
    int dropped = 0;

    // the worker's while it runs (the main thread's before and after, as above)
    int64_t nextTime = 0;       // start of the next sample in 1/600 s
    // What the worker wrote: every sample, and the end of the last whole
    // fragment (a failed write is cut back to it).
    std::vector<Sample> samples;
    int64_t firstFragment = 0;
    int64_t goodEnd = 0;
    bool ioDiscard = false;     // no more writes through the muxer's buffer

    // main thread
    double secondsGiven = 0;    // the frames' seconds so far
    int64_t unitsGiven = 0;     // the same, as given out in 1/600 s
    ofFrameReader reader{3};
    bool capturePending = false;
    double captureTime = 0;     // when the read not yet collected was made
    unsigned char* ioBuffer = nullptr;
    std::thread worker;
};
