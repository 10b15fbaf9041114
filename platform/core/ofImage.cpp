// Images on FreeImage, kept as 8-bit RGB or RGBA rows top-down.
#include "ofImage.h"

#include <FreeImage.h>

#include <cstring>
#include <string>

#include "ofAppRunner.h"
#include "ofInternal.h"
#include "ofUtils.h"

namespace {

std::string& freeImageMessage() {
    static std::string m;
    return m;
}

void onFreeImageMessage(FREE_IMAGE_FORMAT, const char* message) { freeImageMessage() = message ? message : ""; }

void hookMessages() {
    static bool done = false;
    if (!done) {
        FreeImage_SetOutputMessage(onFreeImageMessage);
        done = true;
    }
}

int channelsOf(int type) { return type == OF_IMAGE_GRAYSCALE ? 1 : type == OF_IMAGE_COLOR_ALPHA ? 4 : 3; }

int glFormatOf(int type) {
    return type == OF_IMAGE_GRAYSCALE ? GL_LUMINANCE : type == OF_IMAGE_COLOR_ALPHA ? GL_RGBA : GL_RGB;
}

// Any FreeImage bitmap as 24-bit BGR, or 32-bit BGRA when it carries alpha.
FIBITMAP* toStandard(FIBITMAP* dib, bool& alpha) {
    FREE_IMAGE_TYPE t = FreeImage_GetImageType(dib);
    FIBITMAP* out = nullptr;
    if (t == FIT_RGBA16 || t == FIT_RGBAF) {
        alpha = true;
        out = FreeImage_ConvertTo32Bits(dib);
        if (!out) {
            FIBITMAP* std8 = FreeImage_ConvertToType(dib, FIT_BITMAP, TRUE);
            if (std8) {
                out = FreeImage_ConvertTo32Bits(std8);
                FreeImage_Unload(std8);
            }
        }
    } else if (t == FIT_RGB16 || t == FIT_RGBF) {
        alpha = false;
        out = FreeImage_ConvertTo24Bits(dib);
        if (!out) {
            FIBITMAP* std8 = FreeImage_ConvertToType(dib, FIT_BITMAP, TRUE);
            if (std8) {
                out = FreeImage_ConvertTo24Bits(std8);
                FreeImage_Unload(std8);
            }
        }
    } else if (t == FIT_UINT16) {
        // 16-bit grey keeps its levels: the high byte, not a stretch of its range.
        alpha = false;
        unsigned w = FreeImage_GetWidth(dib), h = FreeImage_GetHeight(dib);
        out = FreeImage_Allocate(int(w), int(h), 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
        for (unsigned y = 0; out && y < h; ++y) {
            const WORD* src = reinterpret_cast<const WORD*>(FreeImage_GetScanLine(dib, int(y)));
            BYTE* dst = FreeImage_GetScanLine(out, int(y));
            for (unsigned x = 0; x < w; ++x) dst[x * 3] = dst[x * 3 + 1] = dst[x * 3 + 2] = BYTE(src[x] >> 8);
        }
    } else if (t != FIT_BITMAP) {
        alpha = false;
        FIBITMAP* std8 = FreeImage_ConvertToStandardType(dib, TRUE);
        if (std8) {
            out = FreeImage_ConvertTo24Bits(std8);
            FreeImage_Unload(std8);
        }
    } else {
        alpha = FreeImage_GetBPP(dib) == 32 || FreeImage_IsTransparent(dib);
        out = alpha ? FreeImage_ConvertTo32Bits(dib) : FreeImage_ConvertTo24Bits(dib);
    }
    return out;
}

}  // namespace

bool ofImage::loadImage(const std::string& path) {
    hookMessages();
    std::string full = ofToDataPath(path);
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(full.c_str(), 0);
    if (fif == FIF_UNKNOWN) fif = FreeImage_GetFIFFromFilename(full.c_str());
    FIBITMAP* dib = nullptr;
    freeImageMessage().clear();
    if (fif != FIF_UNKNOWN && FreeImage_FIFSupportsReading(fif)) dib = FreeImage_Load(fif, full.c_str(), 0);
    if (!dib) {
        std::string why = freeImageMessage().empty() ? "missing or not a readable image" : freeImageMessage();
        ofInternal::log("OF_WARNING: ", "ofImage: cannot load \"%s\": %s", full.c_str(), why.c_str());
        return false;
    }
    bool alpha = false;
    FIBITMAP* conv = toStandard(dib, alpha);
    FreeImage_Unload(dib);
    if (!conv) {
        ofInternal::log("OF_WARNING: ", "ofImage: cannot convert \"%s\" to RGB", full.c_str());
        return false;
    }
    int w = int(FreeImage_GetWidth(conv)), h = int(FreeImage_GetHeight(conv));
    int channels = alpha ? 4 : 3;
    std::vector<unsigned char> px(size_t(w) * size_t(h) * size_t(channels));
    for (int y = 0; y < h; ++y) {
        const BYTE* src = FreeImage_GetScanLine(conv, h - 1 - y);   // FreeImage rows are bottom-up
        unsigned char* dst = px.data() + size_t(y) * size_t(w) * size_t(channels);
        for (int x = 0; x < w; ++x) {
            dst[0] = src[FI_RGBA_RED];
            dst[1] = src[FI_RGBA_GREEN];
            dst[2] = src[FI_RGBA_BLUE];
            if (alpha) dst[3] = src[FI_RGBA_ALPHA];
            src += channels;
            dst += channels;
        }
    }
    FreeImage_Unload(conv);
    setFromPixels(px.data(), w, h, alpha ? OF_IMAGE_COLOR_ALPHA : OF_IMAGE_COLOR);
    return true;
}

bool ofImage::saveImage(const std::string& path) {
    hookMessages();
    std::string full = ofToDataPath(path);
    if (pixels_.empty()) {
        ofInternal::log("OF_WARNING: ", "ofImage: nothing to save to \"%s\"", full.c_str());
        return false;
    }
    FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(full.c_str());
    if (fif == FIF_UNKNOWN) fif = FIF_BMP;
    // Alpha only where the format keeps it; BMP, JPEG and the rest get 24-bit colour.
    bool keepAlpha = type == OF_IMAGE_COLOR_ALPHA && (fif == FIF_PNG || fif == FIF_TIFF || fif == FIF_TARGA);
    int outChannels = keepAlpha ? 4 : 3, inChannels = channelsOf(type);
    FIBITMAP* dib = FreeImage_Allocate(width, height, outChannels * 8, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                       FI_RGBA_BLUE_MASK);
    if (!dib) {
        ofInternal::log("OF_WARNING: ", "ofImage: cannot save \"%s\": out of memory", full.c_str());
        return false;
    }
    for (int y = 0; y < height; ++y) {
        const unsigned char* src = pixels_.data() + size_t(y) * size_t(width) * size_t(inChannels);
        BYTE* dst = FreeImage_GetScanLine(dib, height - 1 - y);
        for (int x = 0; x < width; ++x) {
            unsigned char r = src[0], g = inChannels >= 3 ? src[1] : src[0], b = inChannels >= 3 ? src[2] : src[0];
            dst[FI_RGBA_RED] = r;
            dst[FI_RGBA_GREEN] = g;
            dst[FI_RGBA_BLUE] = b;
            if (keepAlpha) dst[FI_RGBA_ALPHA] = src[3];
            src += inChannels;
            dst += outChannels;
        }
    }
    FIBITMAP* toWrite = dib;
    if (fif == FIF_GIF) toWrite = FreeImage_ColorQuantize(dib, FIQ_WUQUANT);
    freeImageMessage().clear();
    bool ok = toWrite && FreeImage_FIFSupportsWriting(fif) && FreeImage_Save(fif, toWrite, full.c_str(), 0);
    if (toWrite && toWrite != dib) FreeImage_Unload(toWrite);
    FreeImage_Unload(dib);
    if (!ok) {
        std::string why = freeImageMessage().empty() ? "cannot be written" : freeImageMessage();
        ofInternal::log("OF_WARNING: ", "ofImage: cannot save \"%s\": %s", full.c_str(), why.c_str());
    }
    return ok;
}

void ofImage::allocate(int w, int h, int t) {
    if (w <= 0 || h <= 0) {
        clear();
        return;
    }
    if (t != OF_IMAGE_GRAYSCALE && t != OF_IMAGE_COLOR_ALPHA) t = OF_IMAGE_COLOR;
    width = w;
    height = h;
    type = t;
    bpp = channelsOf(t) * 8;
    pixels_.assign(size_t(w) * size_t(h) * size_t(channelsOf(t)), 0);
    textureStale_ = true;
}

void ofImage::setFromPixels(const unsigned char* pixels, int w, int h, int t) {
    if (!pixels) return;
    if (w != width || h != height || t != type || pixels_.empty()) allocate(w, h, t);
    if (pixels_.empty()) return;
    std::memcpy(pixels_.data(), pixels, pixels_.size());
    update();
}

void ofImage::grabScreen(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    if (w != width || h != height || type != OF_IMAGE_COLOR || pixels_.empty()) allocate(w, h, OF_IMAGE_COLOR);
    ofReadFramePixels(x, y, w, h, pixels_.data());
    update();
}

void ofImage::update() {
    // Uploaded at the next draw, so grabs that are never drawn cost no upload.
    textureStale_ = true;
}

void ofImage::draw(float x, float y) const { draw(x, y, float(width), float(height)); }

void ofImage::draw(float x, float y, float w, float h) const {
    if (pixels_.empty() || !useTexture_) return;
    if (textureStale_ || !texture_.bAllocated()) {
        texture_.loadData(pixels_.data(), width, height, glFormatOf(type));
        textureStale_ = false;
    }
    texture_.draw(x, y, w, h);
}

void ofImage::clear() {
    pixels_.clear();
    pixels_.shrink_to_fit();
    texture_.clear();
    width = height = bpp = 0;
    type = OF_IMAGE_COLOR;
    textureStale_ = false;
}
