// Keeps a small ring of read slots, each with its own pixel-pack buffer. start clips the rectangle
// to the frame and queues a GL read into the slot after the newest one. collect takes the oldest
// slot, maps its buffer, and copies the rows flipped into place inside the requested rectangle.
// drop skips the oldest slot and clear frees everything. reserve sizes the buffers ahead of time,
// and haveBuffers_ records whether any GL buffer names may exist.
#define GL_GLEXT_PROTOTYPES 1
#include "ofFrameReader.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "ofInternal.h"

// The slot count is the most reads that can be outstanding; values below 1 give one slot.
ofFrameReader::ofFrameReader(int buffers) : reads_(size_t(buffers < 1 ? 1 : buffers)) {}

ofFrameReader::~ofFrameReader() { clear(); }

bool ofFrameReader::start(int x, int y, int w, int h) {
    // A full ring refuses the read rather than overwrite a read that has not been collected.
    if (w <= 0 || h <= 0 || count_ == int(reads_.size())) return false;
    if (!ofInternal::hasContext() || ofInternal::frameWidth() <= 0) return false;
    // The next free slot follows the oldest: with 3 slots, first_ 2 and count_ 2, it is slot 1.
    Read& r = reads_[size_t((first_ + count_) % int(reads_.size()))];
    // The same clipping as the plain read: only the part inside the frame is read.
    int fw = ofInternal::frameWidth(), fh = ofInternal::frameHeight();
    // Frame 100x80 with rectangle x -10, y 70, w 30, h 20: x0 0, x1 20, top0 70, top1 80, so dx
    // 10, dy 0, cw 20, ch 10.
    int x0 = x < 0 ? 0 : x, x1 = x + w > fw ? fw : x + w;
    int top0 = y < 0 ? 0 : y, top1 = y + h > fh ? fh : y + h;
    r.w = w;
    r.h = h;
    r.dx = x0 - x;
    r.dy = top0 - y;
    r.cw = x1 > x0 && top1 > top0 ? x1 - x0 : 0;
    // ch is only set when cw is, so cw 0 alone marks a rectangle lying wholly outside the frame.
    r.ch = r.cw > 0 ? top1 - top0 : 0;
    if (r.cw > 0) {
        size_t bytes = size_t(r.cw) * size_t(r.ch) * 3;
        if (!r.buffer) glGenBuffers(1, &r.buffer);
        haveBuffers_ = true;
        glBindBuffer(GL_PIXEL_PACK_BUFFER, r.buffer);
        // Buffers only grow, so a later, smaller read reuses the larger storage.
        if (r.capacity < bytes) {
            glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_READ);
            r.capacity = bytes;
        }
        ofInternal::bindFrame();
        // With alignment 1 the rows are packed at cw*3 bytes, which matches rowBytes in collect; a
        // cw of 21 gives 63-byte rows.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        // GL rows count from the bottom, so the read starts at fh - top1 (0 in the example). The
        // nullptr is an offset into the bound pack buffer.
        glReadPixels(x0, fh - top1, r.cw, r.ch, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        // Unbound at once: a plain read elsewhere must land in its own memory.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    // A read lying wholly outside still takes a slot, so collect returns it black and in order.
    ++count_;
    return true;
}

void ofFrameReader::reserve(int w, int h) {
    if (w <= 0 || h <= 0 || !ofInternal::hasContext()) return;
    size_t bytes = size_t(w) * size_t(h) * 3;
    for (Read& r : reads_) {
        // A slot that already holds w*h*3 bytes is left alone.
        if (r.capacity >= bytes) continue;
        if (!r.buffer) glGenBuffers(1, &r.buffer);
        haveBuffers_ = true;
        glBindBuffer(GL_PIXEL_PACK_BUFFER, r.buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_READ);
        r.capacity = bytes;
        // Touched once here, not by the first read.
        if (void* p = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(bytes),
                                       GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT)) {
            std::memset(p, 0, bytes);
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

bool ofFrameReader::collect(unsigned char* rgb) {
    if (count_ == 0) return false;
    Read& r = reads_[size_t(first_)];
    // The slot is released before any check, so a failed collect still consumes it.
    first_ = (first_ + 1) % int(reads_.size());
    --count_;
    if (!ofInternal::hasContext()) {
        clear();   // the buffers went with the window
        return false;
    }
    if (!rgb) return false;
    // Only a clipped read leaves pixels uncovered; rgb must hold w*h*3 bytes.
    if (r.cw != r.w || r.ch != r.h) std::memset(rgb, 0, size_t(r.w) * size_t(r.h) * 3);
    // Wholly outside: all black and true, without touching GL.
    if (r.cw == 0) return true;
    size_t rowBytes = size_t(r.cw) * 3;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, r.buffer);
    const void* mapped =
        glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(rowBytes * size_t(r.ch)), GL_MAP_READ_BIT);
    if (mapped) {
        // The buffer holds the rows bottom-up, as the frame does.
        const unsigned char* src = static_cast<const unsigned char*>(mapped);
        // Row flip: with ch 10, i 0 copies source row 9 (the top of the clipped part) into row dy.
        for (int i = 0; i < r.ch; ++i)
            std::memcpy(rgb + (size_t(r.dy + i) * size_t(r.w) + size_t(r.dx)) * 3,
                        src + size_t(r.ch - 1 - i) * rowBytes, rowBytes);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // A failed map returns false and may leave rgb partly zeroed.
    return mapped != nullptr;
}

void ofFrameReader::drop() {
    if (count_ == 0) return;
    first_ = (first_ + 1) % int(reads_.size());
    --count_;
}

void ofFrameReader::clear() {
    // Without a context the buffer names are only forgotten, not deleted.
    if (haveBuffers_ && ofInternal::hasContext())
        for (Read& r : reads_)
            if (r.buffer) glDeleteBuffers(1, &r.buffer);
    for (Read& r : reads_) r = Read();
    haveBuffers_ = false;
    first_ = 0;
    count_ = 0;
}
