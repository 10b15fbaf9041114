// RGB, RGBA and luminance textures drawn modulated by the current colour.
#include "ofTexture.h"

#include <utility>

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

}  // namespace

ofTexture::ofTexture() = default;

ofTexture::~ofTexture() { clear(); }

ofTexture::ofTexture(ofTexture&& other) noexcept
    : id_(other.id_), width_(other.width_), height_(other.height_), format_(other.format_), flipped_(other.flipped_) {
    other.id_ = 0;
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
    }
    return *this;
}

void ofTexture::clear() {
    if (id_ != 0 && ofInternal::hasContext()) glDeleteTextures(1, &id_);
    id_ = 0;
    width_ = height_ = format_ = 0;
    flipped_ = false;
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
}

void ofTexture::loadData(const unsigned char* pixels, int w, int h, int glFormat) {
    if (!pixels || w <= 0 || h <= 0 || !ofInternal::hasContext()) return;
    glFormat = validFormat(glFormat);
    // Reused frame to frame; only a new size or format allocates.
    if (id_ == 0 || w != width_ || h != height_ || glFormat != format_) allocate(w, h, glFormat);
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GLenum(glFormat), GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    flipped_ = false;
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
}

void ofTexture::draw(float x, float y) const { draw(x, y, float(width_), float(height_)); }

void ofTexture::draw(float x, float y, float w, float h) const {
    if (id_ == 0 || !ofInternal::hasContext()) return;
    float top = flipped_ ? 1.0f : 0.0f, bottom = flipped_ ? 0.0f : 1.0f;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, id_);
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
