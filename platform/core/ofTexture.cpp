// RGB, RGBA and luminance textures drawn modulated by the current colour.
#include "ofTexture.h"

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "ofInternal.h"

namespace {

GLint internalFormat(int glFormat) {
    switch (glFormat) {
        case GL_RGBA: return GL_RGBA8;
        case GL_LUMINANCE: return GL_LUMINANCE8;
        default: return GL_RGB8;
    }
}

int validFormat(int glFormat) {
    return (glFormat == GL_RGBA || glFormat == GL_LUMINANCE) ? glFormat : GL_RGB;
}

bool nearestForExact = true;
unsigned long lastStamp = 0;

bool whole(double v) { return std::fabs(v - std::round(v)) < 1e-3; }

// True when a w x h texture drawn into (x, y, w, h) under the current
// transformation covers exactly w x h window pixels, edges on pixel borders
// and axes kept (mirrored or not): every pixel centre then falls on a texel
// centre, where nearest and linear sampling agree.
bool landsOnePerPixel(float x, float y, float w, float h, int texW, int texH) {
    GLdouble mv[16], pr[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    double wx[3], wy[3];
    const double cx[3] = {x, x + w, x}, cy[3] = {y, y, y + h};
    for (int k = 0; k < 3; ++k) {
        double eye[4], clip[4];
        for (int r = 0; r < 4; ++r) eye[r] = mv[r] * cx[k] + mv[4 + r] * cy[k] + mv[12 + r];
        for (int r = 0; r < 4; ++r) clip[r] = pr[r] * eye[0] + pr[4 + r] * eye[1] + pr[8 + r] * eye[2] + pr[12 + r] * eye[3];
        if (!(clip[3] > 1e-9)) return false;
        wx[k] = vp[0] + (clip[0] / clip[3] + 1.0) * 0.5 * vp[2];
        wy[k] = vp[1] + (clip[1] / clip[3] + 1.0) * 0.5 * vp[3];
    }
    // The x edge runs along window x, the y edge along window y, each as long as the texture.
    return whole(wx[0]) && whole(wy[0]) && std::fabs(wy[1] - wy[0]) < 1e-3 && std::fabs(wx[2] - wx[0]) < 1e-3 &&
           std::fabs(std::fabs(wx[1] - wx[0]) - texW) < 1e-3 && std::fabs(std::fabs(wy[2] - wy[0]) - texH) < 1e-3;
}

// Textures given up, kept for the next of the same size and format. Every clip
// and thumbnail opened has a texture; without this each folder change frees and
// allocates dozens of frame-sized stores in the GL driver, whose holes in the
// heaps keep the resident size growing over a long show. Main thread only.
struct Spare {
    GLuint id;
    int width, height, format;
    size_t bytes;
};
std::vector<Spare>& spares() {
    static auto* list = new std::vector<Spare>();   // GL names die with the context
    return *list;
}
size_t spareBytes = 0;
const size_t kSpareBytesMax = 64u << 20;
const size_t kSpareCountMax = 96;

size_t storeBytes(int w, int h, int glFormat) {
    return size_t(w) * size_t(h) * (glFormat == GL_LUMINANCE ? 1 : 4);
}

// Keeps the texture if there is room, oldest ones going first; false when it was not taken.
bool keepSpare(GLuint id, int w, int h, int glFormat) {
    size_t bytes = storeBytes(w, h, glFormat);
    if (bytes > kSpareBytesMax / 4) return false;
    auto& list = spares();
    while (!list.empty() && (list.size() >= kSpareCountMax || spareBytes + bytes > kSpareBytesMax)) {
        glDeleteTextures(1, &list.front().id);
        spareBytes -= list.front().bytes;
        list.erase(list.begin());
    }
    list.push_back({id, w, h, glFormat, bytes});
    spareBytes += bytes;
    return true;
}

// A kept texture of that size and format, newest first; 0 when there is none.
GLuint takeSpare(int w, int h, int glFormat) {
    auto& list = spares();
    for (size_t i = list.size(); i-- > 0;) {
        const Spare& k = list[i];
        if (k.width == w && k.height == h && k.format == glFormat) {
            GLuint id = k.id;
            spareBytes -= k.bytes;
            list.erase(list.begin() + std::ptrdiff_t(i));
            return id;
        }
    }
    return 0;
}

}  // namespace

void ofTexture::setNearestForExactDraws(bool on) { nearestForExact = on; }

ofTexture::ofTexture() = default;

ofTexture::~ofTexture() { clear(); }

ofTexture::ofTexture(ofTexture&& other) noexcept
    : id_(other.id_), width_(other.width_), height_(other.height_), format_(other.format_), flipped_(other.flipped_),
      filter_(other.filter_), stamp_(other.stamp_) {
    other.id_ = 0;
    other.filter_ = 0;
    other.stamp_ = 0;
    other.width_ = other.height_ = other.format_ = 0;
}

ofTexture& ofTexture::operator=(ofTexture&& other) noexcept {
    if (this != &other) {
        clear();
        std::swap(id_, other.id_);
        std::swap(width_, other.width_);
        std::swap(height_, other.height_);
        std::swap(format_, other.format_);
        std::swap(flipped_, other.flipped_);
        std::swap(filter_, other.filter_);
        std::swap(stamp_, other.stamp_);
    }
    return *this;
}

void ofTexture::clear() {
    if (id_ != 0 && ofInternal::hasContext() && !(format_ != 0 && keepSpare(id_, width_, height_, format_)))
        glDeleteTextures(1, &id_);
    id_ = 0;
    width_ = height_ = format_ = 0;
    flipped_ = false;
    filter_ = 0;
    stamp_ = ++lastStamp;
}

void ofTexture::allocate(int w, int h, int glFormat) {
    if (w <= 0 || h <= 0 || !ofInternal::hasContext()) return;
    glFormat = validFormat(glFormat);
    if (id_ == 0) glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat(glFormat), w, h, 0, GLenum(glFormat), GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    width_ = w;
    height_ = h;
    format_ = glFormat;
    flipped_ = false;
    filter_ = GL_LINEAR;
    stamp_ = ++lastStamp;
}

void ofTexture::loadData(const unsigned char* pixels, int w, int h, int glFormat) {
    if (!pixels || w <= 0 || h <= 0 || !ofInternal::hasContext()) return;
    glFormat = validFormat(glFormat);
    // Reused frame to frame; only a new size or format allocates. The whole
    // texture is written below, so a kept one of the right size serves as new.
    if (id_ == 0 || w != width_ || h != height_ || glFormat != format_) {
        clear();
        if (GLuint kept = takeSpare(w, h, glFormat)) {
            id_ = kept;
            width_ = w;
            height_ = h;
            format_ = glFormat;
            // Its last owner may have left it sampled nearest.
            glBindTexture(GL_TEXTURE_2D, id_);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            filter_ = GL_LINEAR;
        } else {
            allocate(w, h, glFormat);
        }
    }
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GLenum(glFormat), GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    flipped_ = false;
    stamp_ = ++lastStamp;
}

void ofTexture::loadScreenData(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0 || !ofInternal::hasContext()) return;
    if (id_ == 0 || w != width_ || h != height_ || format_ != GL_RGB) allocate(w, h, GL_RGB);
    ofInternal::bindFrame();
    int fh = ofInternal::frameHeight();
    int fw = ofInternal::frameWidth();
    // Frame rows are bottom-up; copy only what lies inside the frame.
    int gx = x, gy = fh - y - h;
    int x0 = gx < 0 ? 0 : gx, y0 = gy < 0 ? 0 : gy;
    int x1 = gx + w > fw ? fw : gx + w, y1 = gy + h > fh ? fh : gy + h;
    glBindTexture(GL_TEXTURE_2D, id_);
    if (x1 > x0 && y1 > y0) glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x0 - gx, y0 - gy, x0, y0, x1 - x0, y1 - y0);
    glBindTexture(GL_TEXTURE_2D, 0);
    flipped_ = true;
    stamp_ = ++lastStamp;
}

void ofTexture::draw(float x, float y) const { draw(x, y, float(width_), float(height_)); }

void ofTexture::draw(float x, float y, float w, float h) const {
    if (id_ == 0 || !ofInternal::hasContext()) return;
    float top = flipped_ ? 1.0f : 0.0f, bottom = flipped_ ? 0.0f : 1.0f;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, id_);
    int filter = nearestForExact && landsOnePerPixel(x, y, w, h, width_, height_) ? GL_NEAREST : GL_LINEAR;
    if (filter != filter_) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        filter_ = filter;
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, top);
    glVertex2f(x, y);
    glTexCoord2f(1, top);
    glVertex2f(x + w, y);
    glTexCoord2f(1, bottom);
    glVertex2f(x + w, y + h);
    glTexCoord2f(0, bottom);
    glVertex2f(x, y + h);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}
