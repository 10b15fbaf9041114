// Movie recorder: writes the output area to a QuickTime movie (.mov) with one
// video track, Photo-JPEG ('jpeg') by default, time scale 600. Compression and
// writing run on a worker thread behind a small bounded queue, so the mixer's
// frame never waits for the encoder; when the queue is full a frame is dropped
// and its time goes to the frame before it, so the movie keeps real time.
// The file is written as a fragmented movie, flushed frame by frame: a mixer
// that dies mid-recording still leaves a playable file.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
    // is false on return.
    void addFrame(unsigned char* rgb, float seconds);
    // The same hand-over without a copy: a buffer of frameWidth x frameHeight RGB
    // pixels to fill, then endFrame() queues it. nullptr when not ready or when
    // the encoder is behind (the frame is then dropped and its time kept).
    unsigned char* beginFrame(float seconds);
    void endFrame();
    // Completes and closes the movie; does nothing unless `ready`.
    void finishMovie();

    // Duration in 1/600 s of a frame lasting `seconds`: int(600 / (1 / seconds)) in
    // single precision, at least 1.
    static int frameDuration(float seconds);
    // Blocks until every queued frame is compressed and written (tests, tools).
    void waitForQueue();
    int framesWritten() const;    // of the current or last movie
    int framesDropped() const;    // of the current or last movie

    bool ready;
    int frameWidth;
    int frameHeight;
    int codecQuality;
    int lastError;            // result of the last failing FFmpeg or file call
    int16_t movieResId;
    int movieResRefNum;       // descriptor of the open movie file; -1 when none
    AVFormatContext* movie;   // the movie being written
    AVStream* track;          // its video track
    AVCodecContext* media;    // the compressor of the track's samples
    std::string fileName;     // full path of the movie file
    struct Rect { int16_t top, left, bottom, right; } frameRect;
    uint32_t codecType;       // four-character code of the compressor
    AVFrame* offscreen;       // one frame in the compressor's pixel format
    SwsContext* offscreenPixMap;   // RGB to the compressor's pixel format
    AVPacket* compressedData;      // one compressed frame
    long maxCompressedSize;        // bytes of one queued RGB frame

private:
    struct Slot {
        std::vector<unsigned char> rgb;
        int duration = 0;
    };
    enum { kQueueSlots = 4 };

    void bail(bool openedFile);
    void release();
    void workerLoop();
    bool compressAndWrite(Slot& slot);
    bool writePacket(int duration);
    bool fail(const char* format, int error);

    // Ring of busy slots [queueHead, queueHead + queueCount): queued or being compressed.
    std::vector<Slot> slots;
    int queueHead = 0;
    int queueCount = 0;
    int pendingSlot = -1;       // handed out by beginFrame, not yet queued
    bool stopping = false;
    bool failed = false;        // set by the worker, read by the main thread
    int written = 0;
    int dropped = 0;
    int64_t nextTime = 0;       // start of the next sample in 1/600 s
    unsigned char* ioBuffer = nullptr;
    mutable std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::thread worker;
};
