// Reading rectangles of the window's frame back without waiting on the read:
// each read goes into a pixel buffer of its own on the GL side and is
// collected later, a frame on, when the GL has long finished it. Reads are
// collected in the order they were started. GL thread only.
#pragma once
#include <cstddef>
#include <vector>

class ofFrameReader {
public:
    explicit ofFrameReader(int buffers = 3);
    ~ofFrameReader();
    ofFrameReader(const ofFrameReader&) = delete;
    ofFrameReader& operator=(const ofFrameReader&) = delete;

    // Starts reading the rectangle (origin top left) of the frame as
    // ofReadFramePixels would read it now. False when every buffer holds a read
    // not yet collected, or when there is no window.
    bool start(int x, int y, int w, int h);
    int pending() const { return count_; }
    // Makes every buffer ready for reads of w x h, memory and all, so that the
    // first reads do not pay for it (a recording's first frames would stall).
    void reserve(int w, int h);
    // Writes the oldest read as RGB rows top-down (w x h x 3 bytes of the
    // rectangle it was started with; pixels outside the frame black) and
    // releases it. False when none is pending or the window has gone (the
    // read is released all the same).
    bool collect(unsigned char* rgb);
    // Releases the oldest read unread.
    void drop();
    // Releases every read and the buffers.
    void clear();

private:
    struct Read {
        unsigned buffer = 0;
        std::size_t capacity = 0;
        int w = 0, h = 0;          // the rectangle asked for
        int dx = 0, dy = 0;        // where the part inside the frame lies in it
        int cw = 0, ch = 0;        // that part's size; 0 when all lies outside
    };
    std::vector<Read> reads_;
    int first_ = 0, count_ = 0;
    bool haveBuffers_ = false;
};
