// Images on FreeImage, kept as 8-bit RGB or RGBA rows top-down.
#include "ofImage.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ofAppRunner.h"
#include "ofInternal.h"
#include "ofUtils.h"

namespace {

// The last message FreeImage reported, held in a function-local static so it exists on first use.
// Load and save clear it before a FreeImage call and read it afterwards to give their warning a
// reason.
std::string& freeImageMessage() {
    static std::string m;
    return m;
}

// A null message is stored as empty, so callers fall back to their own wording.
void onFreeImageMessage(FREE_IMAGE_FORMAT, const char* message) { freeImageMessage() = message ? message : ""; }

// Installs the handler only once, and is called at the start of loadImage and saveImage, before
// any FreeImage call whose message they report.
void hookMessages() {
    static bool done = false;
    if (!done) {
        FreeImage_SetOutputMessage(onFreeImageMessage);
        done = true;
    }
}

// Bytes per pixel: 1 for grey, 4 for colour with alpha, and 3 for any other value, so an unknown
// type counts as RGB.
int channelsOf(int type) { return type == OF_IMAGE_GRAYSCALE ? 1 : type == OF_IMAGE_COLOR_ALPHA ? 4 : 3; }

// The GL pixel format matching channelsOf, used when draw uploads pixels_ to the texture.
int glFormatOf(int type) {
    return type == OF_IMAGE_GRAYSCALE ? GL_LUMINANCE : type == OF_IMAGE_COLOR_ALPHA ? GL_RGBA : GL_RGB;
}

// Any FreeImage bitmap as 24-bit BGR, or 32-bit BGRA when it carries alpha.
FIBITMAP* toStandard(FIBITMAP* dib, bool& alpha) {
    // Returns a new bitmap that the caller unloads, or null when no conversion worked. dib stays
    // owned by the caller, and alpha is set on every path.
    FREE_IMAGE_TYPE t = FreeImage_GetImageType(dib);
    FIBITMAP* out = nullptr;
    if (t == FIT_RGBA16 || t == FIT_RGBAF) {
        alpha = true;
        out = FreeImage_ConvertTo32Bits(dib);
        // When the direct conversion fails, it goes through a scaled 8-bit bitmap first and frees
        // that intermediate afterwards.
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
        // Each sample's high byte is written to all three channels, so 32896 (0x8080) becomes 128,
        // 128, 128. The loop tests out, so a failed allocation returns null.
        unsigned w = FreeImage_GetWidth(dib), h = FreeImage_GetHeight(dib);
        out = FreeImage_Allocate(int(w), int(h), 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
        for (unsigned y = 0; out && y < h; ++y) {
            const WORD* src = reinterpret_cast<const WORD*>(FreeImage_GetScanLine(dib, int(y)));
            BYTE* dst = FreeImage_GetScanLine(out, int(y));
            for (unsigned x = 0; x < w; ++x) dst[x * 3] = dst[x * 3 + 1] = dst[x * 3 + 2] = BYTE(src[x] >> 8);
        }
    } else if (t != FIT_BITMAP) {
        // Any other non-bitmap type is scaled to 8 bits and then made 24-bit, so it never keeps
        // alpha.
        alpha = false;
        FIBITMAP* std8 = FreeImage_ConvertToStandardType(dib, TRUE);
        if (std8) {
            out = FreeImage_ConvertTo24Bits(std8);
            FreeImage_Unload(std8);
        }
    } else {
        // Plain bitmaps become BGRA when they are 32-bit or marked transparent (a palette with a
        // transparent entry, for instance), and BGR otherwise.
        alpha = FreeImage_GetBPP(dib) == 32 || FreeImage_IsTransparent(dib);
        out = alpha ? FreeImage_ConvertTo32Bits(dib) : FreeImage_ConvertTo24Bits(dib);
    }
    return out;
}


// Largest picture taken: a header claiming more is refused before any pixel
// memory is asked for.
constexpr long long kMaxSide = 16384;
// 67108864 pixels. For example, 8192 x 8192 is exactly at this limit and passes, while 16384 x
// 16384 passes the side test but fails this one.
constexpr long long kMaxPixels = 64ll * 1024 * 1024;

// File bytes with bounds-checked big- and little-endian reads. Any read that would pass the end
// yields 0, so a truncated header gives zero sizes instead of reading beyond the buffer.
struct Bytes {
    std::vector<unsigned char> d;
    unsigned be16(size_t at) const { return at + 2 <= d.size() ? unsigned(d[at]) << 8 | d[at + 1] : 0; }
    unsigned le16(size_t at) const { return at + 2 <= d.size() ? unsigned(d[at + 1]) << 8 | d[at] : 0; }
    // Built from two 16-bit halves, the high half first; le32 takes the half at +2 as its high
    // half.
    unsigned long be32(size_t at) const {
        return at + 4 <= d.size() ? (unsigned long)be16(at) << 16 | be16(at + 2) : 0;
    }
    unsigned long le32(size_t at) const {
        return at + 4 <= d.size() ? (unsigned long)le16(at + 2) << 16 | le16(at) : 0;
    }
};

// Reads at most limit bytes from the start of the file. A file that cannot be opened, or whose
// size is unknown or zero, gives an empty buffer.
Bytes readHead(const std::string& path, size_t limit) {
    Bytes b;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
        std::rewind(f);
        // The buffer is sized to the smaller of limit and the file size, then trimmed to the count
        // actually read.
        b.d.resize(size > 0 ? std::min(limit, size_t(size)) : 0);
        b.d.resize(std::fread(b.d.data(), 1, limit, f));
        std::fclose(f);
    }
    return b;
}

// The largest width and height seen so far. A value of -1 means nothing was found, which loadImage
// treats as an unreadable size.
struct Size {
    long long w = -1, h = -1;
    // Each side is maximised on its own: a 100x50 screen with a 40x80 frame gives 100x80.
    void take(long long width, long long height) {
        w = std::max(w, width);
        h = std::max(h, height);
    }
};

// GIF: the logical screen and every frame; FreeImage allocates either.
Size gifSize(const std::string& path) {
    // Up to 64 MiB is read, so frames far into the file are still seen.
    Bytes b = readHead(path, size_t(64) << 20);
    Size s;
    // The 13-byte header is required: width at 6, height at 8, flags at 10.
    if (b.d.size() < 13) return s;
    s.take(b.le16(6), b.le16(8));
    size_t at = 13;
    // When the flag's high bit is set, a colour table of 3 << (n+1) bytes follows. For example,
    // low bits of 7 give 768 bytes.
    if (b.d[10] & 0x80) at += 3u << ((b.d[10] & 7) + 1);
    // Skips length-prefixed sub-blocks up to the zero-length one, then steps past that terminator.
    auto skipBlocks = [&] {
        while (at < b.d.size() && b.d[at] != 0) at += size_t(b.d[at]) + 1;
        ++at;
    };
    while (at < b.d.size()) {
        unsigned char block = b.d[at];
        // This block has two leading bytes and then sub-blocks; no size is taken from it.
        if (block == 0x21) {
            at += 2;
            skipBlocks();
        } else if (block == 0x2C && at + 10 <= b.d.size()) {
            s.take(b.le16(at + 5), b.le16(at + 7));
            unsigned char flags = b.d[at + 9];
            at += 10;
            if (flags & 0x80) at += 3u << ((flags & 7) + 1);
            at += 1;   // LZW code size
            skipBlocks();
        } else {
            // Any other byte, or a truncated frame header, ends the scan with the sizes found so
            // far.
            break;
        }
    }
    return s;
}

// WBMP sizes are 7-bit groups, high bit set on all but the last.
bool wbmpNumber(const Bytes& b, size_t& at, long long& value) {
    // Builds the value 7 bits per byte, most significant first: bytes 0x81 0x00 give 128. It
    // returns false when the number runs past 5 bytes or past the data.
    value = 0;
    for (int i = 0; i < 5 && at < b.d.size(); ++i) {
        unsigned char c = b.d[at++];
        value = value << 7 | (c & 0x7F);
        if (!(c & 0x80)) return true;
    }
    return false;
}

Size wbmpSize(const std::string& path) {
    Bytes b = readHead(path, 4096);
    Size s;
    size_t at = 0;
    long long type = 0, w = 0, h = 0;
    // First the type number, then one fixed-header byte; if either is missing, the size stays
    // unknown.
    if (!wbmpNumber(b, at, type) || at >= b.d.size()) return s;
    unsigned char fix = b.d[at++];
    // Extension bytes are consumed until one with a clear high bit, and that byte is consumed too.
    if (fix & 0x80)   // extension headers
        while (at < b.d.size() && (b.d[at++] & 0x80)) {
        }
    // Width, then height; if either number is malformed, the size stays unknown.
    if (wbmpNumber(b, at, w) && wbmpNumber(b, at, h)) s.take(w, h);
    return s;
}

// JPEG 2000: the codestream's size marker, bare or inside the JP2 boxes.
void j2kSize(const Bytes& b, size_t at, Size& s) {
    // Both 16-bit markers must match, or s is left as it was.
    if (b.be16(at) != 0xFF4F || b.be16(at + 2) != 0xFF51) return;
    // Each side is one 32-bit value less another: the values at +8 and +12 minus those at +16 and
    // +20, clamped at 0. For example, 1000 - 200 gives 800.
    long long w = (long long)b.be32(at + 8) - (long long)b.be32(at + 16);
    long long h = (long long)b.be32(at + 12) - (long long)b.be32(at + 20);
    s.take(std::max(w, 0ll), std::max(h, 0ll));
}

// Walks boxes made of a 32-bit length and a 32-bit type; end bounds the level currently being
// walked.
Size jp2Size(const std::string& path) {
    Bytes b = readHead(path, size_t(64) << 20);
    Size s;
    size_t at = 0, end = b.d.size();
    bool found = false;
    while (at + 8 <= end) {
        unsigned long long length = b.be32(at);
        unsigned long type = b.be32(at + 4);
        size_t header = 8;
        // A length of 1 means a 64-bit length follows the type, which makes the header 16 bytes. A
        // length of 0 means the box runs to the current end.
        if (length == 1) {
            length = (unsigned long long)b.be32(at + 8) << 32 | b.be32(at + 12);
            header = 16;
        } else if (length == 0) {
            length = end - at;
        }
        // A length shorter than its own header would never advance the walk, so the walk stops.
        if (length < header) break;
        if (type == 0x6A703268) {   // 'jp2h': look inside for 'ihdr'
            // Steps into the box: end narrows to the box's extent, and the walk continues at its
            // first child.
            end = std::min<size_t>(end, at + length);
            at += header;
            continue;
        }
        if (type == 0x69686472) {   // 'ihdr'
            // The box stores height before width, so the two values are passed to take swapped.
            s.take(b.be32(at + header + 4), b.be32(at + header));
            found = true;
            // After this box, end returns to the whole buffer so the walk goes on through the
            // top-level boxes.
            end = b.d.size();
        }
        if (type == 0x6A703263) {   // 'jp2c'
            // The codestream's size also goes into s. Because take keeps maxima, the larger of the
            // two readings wins on each side.
            j2kSize(b, at + header, s);
            found = true;
        }
        at += length;
        // Walking past the end of a nested level returns to the top-level bounds.
        if (at >= end) end = b.d.size();
    }
    // A file with neither box is reported as unknown, not as a size.
    if (!found) s = Size();
    return s;
}

// The picture size an image file claims, read without decoding it; w < 0 when
// it cannot be told.
Size claimedSize(FREE_IMAGE_FORMAT fif, const std::string& path) {
    // Where FreeImage can load a header without pixels, its reported size is used. A failed header
    // load leaves -1, so the file is refused.
    Size s;
    if (FreeImage_FIFSupportsNoPixels(fif)) {
        if (FIBITMAP* header = FreeImage_Load(fif, path.c_str(), FIF_LOAD_NOPIXELS)) {
            s.take(FreeImage_GetWidth(header), FreeImage_GetHeight(header));
            FreeImage_Unload(header);
        }
        return s;
    }
    switch (fif) {
    case FIF_GIF: return gifSize(path);
    case FIF_WBMP: return wbmpSize(path);
    // This format has a fixed picture size, so nothing is read.
    case FIF_KOALA: s.take(320, 200); return s;
    case FIF_DDS: {
        Bytes b = readHead(path, 32);
        // Little-endian: width at byte 16, height at byte 12.
        if (b.d.size() >= 20) s.take(b.le32(16), b.le32(12));
        return s;
    }
    case FIF_SGI: {
        Bytes b = readHead(path, 16);
        // Big-endian: width at byte 6, height at byte 8.
        if (b.d.size() >= 10) s.take(b.be16(6), b.be16(8));
        return s;
    }
    case FIF_J2K: {
        Bytes b = readHead(path, 64);
        j2kSize(b, 0, s);
        return s;
    }
    case FIF_JP2: return jp2Size(path);
    // These come back with w = -1, which loadImage refuses with a warning.
    default: return s;   // formats whose size only their decoder knows
    }
}

}  // namespace

// Bounds of 0 mean no scaling.
bool ofImage::loadImage(const std::string& path) { return loadImage(path, 0, 0); }

bool ofImage::loadImage(const std::string& path, int maxWidth, int maxHeight) {
    hookMessages();
    std::string full = ofToDataPath(path);
    // Sniffs the file contents first and uses the extension only when sniffing fails.
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(full.c_str(), 0);
    if (fif == FIF_UNKNOWN) fif = FreeImage_GetFIFFromFilename(full.c_str());
    FIBITMAP* dib = nullptr;
    // Cleared here, so a message set by claimedSize's header load can explain an unreadable size.
    freeImageMessage().clear();
    if (fif != FIF_UNKNOWN && FreeImage_FIFSupportsReading(fif)) {
        Size claimed = claimedSize(fif, full);
        if (claimed.w < 0 || claimed.h < 0) {
            std::string why = freeImageMessage().empty() ? "its picture size cannot be read" : freeImageMessage();
            ofInternal::log("OF_WARNING: ", "ofImage: cannot load \"%s\": %s", full.c_str(), why.c_str());
            return false;
        }
        // Checked on the claimed size before FreeImage_Load allocates any pixels. The product is
        // only computed once both sides are within 16384, so it stays far below the long long
        // range.
        if (claimed.w > kMaxSide || claimed.h > kMaxSide || claimed.w * claimed.h > kMaxPixels) {
            ofInternal::log("OF_WARNING: ", "ofImage: cannot load \"%s\": %lld x %lld is more than %lld px a side "
                            "or %lld megapixels", full.c_str(), claimed.w, claimed.h, kMaxSide, kMaxPixels >> 20);
            return false;
        }
        freeImageMessage().clear();
        dib = FreeImage_Load(fif, full.c_str(), 0);
    }
    if (!dib) {
        std::string why = freeImageMessage().empty() ? "missing or not a readable image" : freeImageMessage();
        ofInternal::log("OF_WARNING: ", "ofImage: cannot load \"%s\": %s", full.c_str(), why.c_str());
        return false;
    }
    bool alpha = false;
    // The decoded bitmap is freed whether or not the conversion succeeded.
    FIBITMAP* conv = toStandard(dib, alpha);
    FreeImage_Unload(dib);
    if (!conv) {
        ofInternal::log("OF_WARNING: ", "ofImage: cannot convert \"%s\" to RGB", full.c_str());
        return false;
    }
    int w = int(FreeImage_GetWidth(conv)), h = int(FreeImage_GetHeight(conv));
    // Each side on its own: the pictures are drawn stretched into their boxes,
    // so no side needs more pixels than the largest box it is drawn into.
    int fitW = maxWidth > 0 ? std::min(w, maxWidth) : w, fitH = maxHeight > 0 ? std::min(h, maxHeight) : h;
    // The sides are clamped separately, so the aspect ratio can change: 4000x3000 with bounds of
    // 1920x1080 becomes 1920x1080.
    if (fitW != w || fitH != h) {
        FIBITMAP* smaller = FreeImage_Rescale(conv, fitW, fitH, FILTER_BILINEAR);
        // On failure conv is freed and the image keeps its previous contents.
        if (!smaller) {
            FreeImage_Unload(conv);
            ofInternal::log("OF_WARNING: ", "ofImage: cannot scale \"%s\" down", full.c_str());
            return false;
        }
        FreeImage_Unload(conv);
        conv = smaller;
        w = fitW;
        h = fitH;
    }
    // toStandard gives 32-bit output only with alpha, so the stride is 3 or 4 bytes. Grey input
    // was already expanded, so the result is never grayscale.
    int channels = alpha ? 4 : 3;
    std::vector<unsigned char> px(size_t(w) * size_t(h) * size_t(channels));
    for (int y = 0; y < h; ++y) {
        const BYTE* src = FreeImage_GetScanLine(conv, h - 1 - y);   // FreeImage rows are bottom-up
        unsigned char* dst = px.data() + size_t(y) * size_t(w) * size_t(channels);
        for (int x = 0; x < w; ++x) {
            // FreeImage's index macros place each channel, which reorders its byte order into
            // RGB(A).
            dst[0] = src[FI_RGBA_RED];
            dst[1] = src[FI_RGBA_GREEN];
            dst[2] = src[FI_RGBA_BLUE];
            if (alpha) dst[3] = src[FI_RGBA_ALPHA];
            src += channels;
            dst += channels;
        }
    }
    FreeImage_Unload(conv);
    // Copied into pixels_, reallocating only when the size or type changed; the upload waits for
    // draw.
    setFromPixels(px.data(), w, h, alpha ? OF_IMAGE_COLOR_ALPHA : OF_IMAGE_COLOR);
    return true;
}

bool ofImage::saveImage(const std::string& path) {
    hookMessages();
    std::string full = ofToDataPath(path);
    // An empty image writes nothing and returns false.
    if (pixels_.empty()) {
        ofInternal::log("OF_WARNING: ", "ofImage: nothing to save to \"%s\"", full.c_str());
        return false;
    }
    FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(full.c_str());
    // An unknown extension gets BMP data under the name as given.
    if (fif == FIF_UNKNOWN) fif = FIF_BMP;
    // Alpha only where the format keeps it; BMP, JPEG and the rest get 24-bit colour.
    bool keepAlpha = type == OF_IMAGE_COLOR_ALPHA && (fif == FIF_PNG || fif == FIF_TIFF || fif == FIF_TARGA);
    // The input stride comes from the stored type; grey pixels are expanded below by repeating
    // their single value.
    int outChannels = keepAlpha ? 4 : 3, inChannels = channelsOf(type);
    FIBITMAP* dib = FreeImage_Allocate(width, height, outChannels * 8, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                       FI_RGBA_BLUE_MASK);
    if (!dib) {
        ofInternal::log("OF_WARNING: ", "ofImage: cannot save \"%s\": out of memory", full.c_str());
        return false;
    }
    for (int y = 0; y < height; ++y) {
        const unsigned char* src = pixels_.data() + size_t(y) * size_t(width) * size_t(inChannels);
        // Rows are written bottom-up, mirroring the load.
        BYTE* dst = FreeImage_GetScanLine(dib, height - 1 - y);
        for (int x = 0; x < width; ++x) {
            unsigned char r = src[0], g = inChannels >= 3 ? src[1] : src[0], b = inChannels >= 3 ? src[2] : src[0];
            dst[FI_RGBA_RED] = r;
            dst[FI_RGBA_GREEN] = g;
            dst[FI_RGBA_BLUE] = b;
            // src[3] is only read when keepAlpha is true, and that requires a 4-channel source.
            if (keepAlpha) dst[FI_RGBA_ALPHA] = src[3];
            src += inChannels;
            dst += outChannels;
        }
    }
    FIBITMAP* toWrite = dib;
    // Wu quantization to a palette for GIF. A failed quantize gives null, which makes ok false.
    if (fif == FIF_GIF) toWrite = FreeImage_ColorQuantize(dib, FIQ_WUQUANT);
    freeImageMessage().clear();
    // The short-circuit order means FreeImage_Save is only reached with a bitmap and a format that
    // supports writing.
    bool ok = toWrite && FreeImage_FIFSupportsWriting(fif) && FreeImage_Save(fif, toWrite, full.c_str(), 0);
    // The quantized copy is a separate bitmap and is freed apart from dib.
    if (toWrite && toWrite != dib) FreeImage_Unload(toWrite);
    FreeImage_Unload(dib);
    if (!ok) {
        std::string why = freeImageMessage().empty() ? "cannot be written" : freeImageMessage();
        ofInternal::log("OF_WARNING: ", "ofImage: cannot save \"%s\": %s", full.c_str(), why.c_str());
    }
    return ok;
}

void ofImage::allocate(int w, int h, int t) {
    // A non-positive size empties the image and hands back its texture.
    if (w <= 0 || h <= 0) {
        clear();
        return;
    }
    // Any other type value becomes RGB.
    if (t != OF_IMAGE_GRAYSCALE && t != OF_IMAGE_COLOR_ALPHA) t = OF_IMAGE_COLOR;
    width = w;
    height = h;
    type = t;
    bpp = channelsOf(t) * 8;
    // The pixels start zeroed, and the texture is marked stale so the next draw uploads them.
    pixels_.assign(size_t(w) * size_t(h) * size_t(channelsOf(t)), 0);
    textureStale_ = true;
}

void ofImage::setFromPixels(const unsigned char* pixels, int w, int h, int t) {
    if (!pixels) return;
    // Reuses the buffer when the shape is unchanged. memcpy then copies pixels_.size() bytes, so
    // pixels must hold w*h*channels bytes.
    if (w != width || h != height || t != type || pixels_.empty()) allocate(w, h, t);
    // Stops when allocate emptied the image because of a non-positive size.
    if (pixels_.empty()) return;
    std::memcpy(pixels_.data(), pixels, pixels_.size());
    update();
}

void ofImage::grabScreen(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    // A grab always stores RGB; anything else reallocates first.
    if (w != width || h != height || type != OF_IMAGE_COLOR || pixels_.empty()) allocate(w, h, OF_IMAGE_COLOR);
    ofReadFramePixels(x, y, w, h, pixels_.data());
    update();
}

void ofImage::update() {
    // Uploaded at the next draw, so grabs that are never drawn cost no upload.
    textureStale_ = true;
}

// Draws at the image's own size.
void ofImage::draw(float x, float y) const { draw(x, y, float(width), float(height)); }

void ofImage::draw(float x, float y, float w, float h) const {
    // Nothing is drawn without pixels or when texture use is off.
    if (pixels_.empty() || !useTexture_) return;
    // Uploads on the first draw after a change, or when no texture exists yet. draw is const,
    // which is why texture_ and textureStale_ are mutable.
    if (textureStale_ || !texture_.bAllocated()) {
        texture_.loadData(pixels_.data(), width, height, glFormatOf(type));
        textureStale_ = false;
    }
    texture_.draw(x, y, w, h);
}

void ofImage::clear() {
    pixels_.clear();
    // Also releases the vector's capacity, not just its contents.
    pixels_.shrink_to_fit();
    // Hands the GL texture back; ofTexture::clear may keep it for reuse by a later load of the
    // same size and format.
    texture_.clear();
    width = height = bpp = 0;
    type = OF_IMAGE_COLOR;
    // After clearing there is no pending upload.
    textureStale_ = false;
}
