// TrueType fonts: glyphs rasterised with FreeType at load, uploaded to one
// texture the first time the font draws, so metrics need no GL context.
#include "ofTrueTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "ofInternal.h"
#include "ofUtils.h"

namespace {

// One FreeType library for the whole process, created on the first call by a function-local
// static. If FT_Init_FreeType fails, nullptr is stored and returned on every later call without a
// retry, and loadFont then refuses every font.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// One rasterised character. Its metrics are in pixels, y pointing up as FreeType gives them, and
// its atlas position is filled in by layoutAtlas.
struct Glyph {
    int width = 0, height = 0;   // bitmap size
    int left = 0, top = 0;       // bitmap offset from the pen: right, up
    // Horizontal pen step in pixels: FreeType's 26.6 fixed-point advance divided by 64, so it
    // keeps fractions.
    float advance = 0;
    int atlasX = -1, atlasY = -1;          // -1: not in the atlas, not drawn
    std::vector<unsigned char> coverage;   // width * height, rows top-down; freed once uploaded
};

}  // namespace

struct ofTrueTypeFont::Impl {
    // Holds 128 or 256 entries. Bytes 0..31 and 127..159, and characters the face cannot give,
    // stay zero-size with advance 0.
    std::vector<Glyph> glyphs;   // indexed by the Latin-1 byte
    float lineHeight = 0;
    int atlasWidth = 0, atlasHeight = 0;
    GLuint texture = 0;
    // Set when the GL refuses the texture, so upload gives up at once on every later draw instead
    // of retrying each frame.
    bool uploadFailed = false;
    std::string path;
    int size = 0;

    // The texture is deleted only while a GL context exists.
    ~Impl() {
        if (texture != 0 && ofInternal::hasContext()) glDeleteTextures(1, &texture);
    }

    // Returns null for a byte beyond the table, e.g. byte 200 in an ASCII-only font (128 entries).
    // Callers skip it, so it draws nothing and adds no width.
    const Glyph* glyph(unsigned char c) const { return c < glyphs.size() ? &glyphs[c] : nullptr; }

    // Shelves of glyphs, tallest first, with one pixel between them so that
    // filtering never bleeds. The atlas is as wide as the widest glyph and
    // about square, within the largest texture the GL takes; a glyph that
    // cannot fit there is left out. Returns how many were left out.
    int layoutAtlas(int maxSize) {
        // Only inked glyphs are placed. The area counts one gap pixel per side, and the width
        // needs a border pixel on both sides.
        std::vector<Glyph*> order;
        long long area = 0;
        int widest = 0;
        for (Glyph& g : glyphs) {
            if (g.width == 0 || g.height == 0) continue;
            order.push_back(&g);
            area += (long long)(g.width + 1) * (long long)(g.height + 1);
            widest = std::max(widest, g.width + 2);
        }
        // Tallest first, so each shelf's height is set by its first glyph. The stable sort keeps
        // glyphs of equal height in byte order.
        std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->height > b->height; });
        // About 12.5% slack over a square of the summed area. Example: 95 glyphs of 10 x 12 give
        // an area of 95*11*13 = 13585, sqrt 116.55, times 1.125 gives 131.1, rounded up to 132.
        // The width is then max(512, 12, 132) = 512, unless maxSize is smaller.
        const long long side = (long long)std::ceil(std::sqrt(double(area)) * 1.125);
        const int width = int(std::min<long long>(maxSize, std::max<long long>({512, widest, side})));
        // Starting at 1 leaves a border pixel against the atlas edge.
        int x = 1, y = 1, rowHeight = 0, skipped = 0;
        for (Glyph* g : order) {
            // Reset first, so a glyph left out this time never keeps a stale place from an earlier
            // layout.
            g->atlasX = g->atlasY = -1;
            // Wider than the atlas minus its two border pixels: no shelf can ever hold it.
            if (g->width + 2 > width) {
                ++skipped;
                continue;
            }
            // The shelf is full. The next one starts below the tallest glyph of this shelf, plus
            // one gap pixel.
            if (x + g->width + 1 > width) {
                x = 1;
                y += rowHeight + 1;
                rowHeight = 0;
            }
            // The glyph would cross the bottom of the largest texture. x is not advanced, so a
            // later, shorter glyph still tries this spot.
            if ((long long)y + g->height + 1 > maxSize) {
                ++skipped;
                continue;
            }
            g->atlasX = x;
            g->atlasY = y;
            x += g->width + 1;
            rowHeight = std::max(rowHeight, g->height);
        }
        atlasWidth = width;
        // The bottom of the last shelf plus a border pixel. With no inked glyph at all, this gives
        // 1 + 0 + 1 = 2.
        atlasHeight = std::min(maxSize, y + rowHeight + 1);
        return skipped;
    }

    // Builds the atlas lazily, on the first draw that has a context. Once the texture exists,
    // later calls return at once.
    bool upload() {
        if (texture != 0) return true;
        if (uploadFailed || !ofInternal::hasContext()) return false;
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        // If the GL reports nothing usable, 2048 is assumed.
        if (maxSize < 64) maxSize = 2048;
        const int skipped = layoutAtlas(maxSize);
        if (skipped > 0)
            ofInternal::log("OF_WARNING: ", "ofTrueTypeFont: \"%s\" at size %d: %d glyphs do not fit a %d pixel texture and are not drawn",
                            path.c_str(), size, skipped, int(maxSize));
        // Zero-filled, so the gaps and borders between glyphs have zero alpha and filtering
        // samples nothing there.
        std::vector<unsigned char> atlas(size_t(atlasWidth) * size_t(atlasHeight), 0);
        for (Glyph& g : glyphs) {
            if (g.atlasX >= 0) {
                // The layout keeps every glyph inside; checked again, so a
                // mistake there can never write outside the atlas.
                if (g.atlasX + g.width <= atlasWidth && g.atlasY + g.height <= atlasHeight) {
                    for (int row = 0; row < g.height; ++row)
                        std::copy_n(&g.coverage[size_t(row) * size_t(g.width)], size_t(g.width),
                                    &atlas[size_t(g.atlasY + row) * size_t(atlasWidth) + size_t(g.atlasX)]);
                } else {
                    g.atlasX = g.atlasY = -1;
                }
            }
            // Coverage is freed for every glyph, placed or not. The atlas can therefore be built
            // only once, which the texture and uploadFailed checks guarantee.
            std::vector<unsigned char>().swap(g.coverage);
        }
        // Drains earlier GL errors, so the check after glTexImage2D sees only errors from this
        // upload.
        while (glGetError() != GL_NO_ERROR) {
        }
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Rows are packed bytes, and atlasWidth need not be a multiple of 4, which the default
        // alignment would assume.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // A single alpha channel. With GL_MODULATE in drawString, the current colour gives the
        // RGB, and its alpha is multiplied by the coverage.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, atlasWidth, atlasHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE, atlas.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        if (glGetError() != GL_NO_ERROR) {
            ofInternal::log("OF_WARNING: ", "ofTrueTypeFont: \"%s\" at size %d: the GL refused its %d x %d glyph texture",
                            path.c_str(), size, atlasWidth, atlasHeight);
            glDeleteTextures(1, &texture);
            texture = 0;
            uploadFailed = true;
            return false;
        }
        return true;
    }
};

// Defined here, where Impl is complete, because unique_ptr<Impl> needs the full type to destroy
// it.
ofTrueTypeFont::ofTrueTypeFont() = default;
ofTrueTypeFont::~ofTrueTypeFont() = default;

bool ofTrueTypeFont::isLoaded() const { return bLoadedOk; }

bool ofTrueTypeFont::loadFont(const std::string& path, int size, bool antialiased, bool fullCharacterSet,
                              bool /*makeContours*/) {
    // Resets first, so a failed load leaves the font unloaded even if it was loaded before.
    impl_.reset();
    bLoadedOk = false;
    std::string full = ofToDataPath(path);
    FT_Library lib = library();
    FT_Face face = nullptr;
    if (!lib || size <= 0 || FT_New_Face(lib, full.c_str(), 0, &face) != 0) {
        ofInternal::log("OF_WARNING: ", "ofTrueTypeFont: cannot load font \"%s\"", full.c_str());
        return false;
    }
    // Bitmap strikes give y_ppem in 26.6, hence the shift. Example: size 13 is 832; strikes of 12
    // (768) and 14 (896) both differ by 64. The strict < keeps the earlier strike on a tie.
    if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes > 0) {
        // A bitmap face draws at its own size: the strike nearest the size asked.
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i)
            if (std::labs(face->available_sizes[i].y_ppem - (FT_Pos(size) << 6)) <
                std::labs(face->available_sizes[best].y_ppem - (FT_Pos(size) << 6)))
                best = i;
        if (FT_Select_Size(face, best) != 0) {
            ofInternal::log("OF_WARNING: ", "ofTrueTypeFont: font \"%s\" has no usable size", full.c_str());
            FT_Done_Face(face);
            return false;
        }
    } else if (FT_Set_Char_Size(face, FT_F26Dot6(size) << 6, FT_F26Dot6(size) << 6, 72, 72) != 0) {
        ofInternal::log("OF_WARNING: ", "ofTrueTypeFont: font \"%s\" has no size %d", full.c_str(), size);
        FT_Done_Face(face);
        return false;
    }
    // Latin-1 bytes are the first 256 Unicode code points; symbol fonts map them at 0xF000.
    bool symbol = false;
    // Tries Unicode, then the MS symbol map, then the face's first charmap. If the face has none,
    // FreeType's own choice stays.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0) {
            symbol = true;
        } else if (face->num_charmaps > 0) {
            FT_Set_Charmap(face, face->charmaps[0]);
        }
    }

    std::unique_ptr<Impl> impl(new Impl);
    int count = fullCharacterSet ? 256 : 128;
    impl->glyphs.resize(size_t(count));
    // FT_LOAD_RENDER makes the load itself produce a bitmap. Monochrome gives one bit per pixel.
    FT_Int32 flags = FT_LOAD_RENDER | (antialiased ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME));
    for (int c = 32; c < count; ++c) {
        if (c >= 127 && c < 160) continue;   // control codes draw nothing
        FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
        // A symbol font maps bytes at 0xF000, e.g. 'A' (0x41) is looked up as 0xF041.
        if (index == 0 && symbol) index = FT_Get_Char_Index(face, FT_ULong(0xF000 | c));
        // Unmapped characters other than space are left zero-size, with no advance.
        if (index == 0 && c != 32) continue;
        if (FT_Load_Glyph(face, index, flags) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        // Renders only when the load left no bitmap. A glyph that fails either step stays empty.
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, antialiased ? FT_RENDER_MODE_NORMAL
                                                                                        : FT_RENDER_MODE_MONO) != 0)
            continue;
        Glyph& g = impl->glyphs[size_t(c)];
        const FT_Bitmap& bm = slot->bitmap;
        g.width = int(bm.width);
        g.height = int(bm.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.advance = float(slot->advance.x) / 64.0f;
        g.coverage.assign(size_t(g.width) * size_t(g.height), 0);
        for (int row = 0; row < g.height; ++row) {
            // A negative pitch means the rows are stored bottom-up. The row index is flipped so
            // that coverage always runs top-down.
            const unsigned char* src = bm.buffer + (bm.pitch >= 0 ? row * bm.pitch : (g.height - 1 - row) * -bm.pitch);
            for (int col = 0; col < g.width; ++col) {
                // Monochrome rows pack 8 pixels per byte, most significant bit first, and each
                // pixel expands to 0 or 255. Example: column 10 reads byte 1, bit 7 - 2 = 5.
                unsigned char v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[col >> 3] >> (7 - (col & 7))) & 1) * 255
                                                                      : src[col];
                g.coverage[size_t(row) * size_t(g.width) + size_t(col)] = v;
            }
        }
    }
    // Lines are 1.43 times the size apart, whatever the face's own spacing.
    impl->lineHeight = float(size) * 1.43f;
    impl->path = full;
    impl->size = size;
    FT_Done_Face(face);
    // The Impl is installed only after all glyphs are done, so every early return leaves impl_
    // null.
    impl_ = std::move(impl);
    bLoadedOk = true;
    return true;
}

float ofTrueTypeFont::getLineHeight() const { return impl_ ? impl_->lineHeight : 0.0f; }

void ofTrueTypeFont::setLineHeight(float height) {
    // Has no effect before a load, and a later load sets it back to 1.43 times the new size.
    if (impl_) impl_->lineHeight = height;
}

// Widest line, each line the sum of its advances.
float ofTrueTypeFont::stringWidth(const std::string& text) const {
    if (!impl_) return 0;
    float widest = 0, line = 0;
    for (unsigned char c : text) {
        if (c == '\n') {
            line = 0;
            continue;
        }
        // Characters outside the table add nothing, and no kerning is applied.
        if (const Glyph* g = impl_->glyph(c)) line += g->advance;
        if (line > widest) widest = line;
    }
    return widest;
}

// Height of the inked area, from the top of the highest glyph to the bottom of the lowest.
float ofTrueTypeFont::stringHeight(const std::string& text) const {
    if (!impl_) return 0;
    bool any = false;
    float top = 0, bottom = 0, baseline = 0;
    for (unsigned char c : text) {
        if (c == '\n') {
            // y grows downward. Each '\n' moves the baseline one line height lower, so t below is
            // a glyph's top on its own line.
            baseline += impl_->lineHeight;
            continue;
        }
        const Glyph* g = impl_->glyph(c);
        // Uninked glyphs such as space count for nothing. Text of spaces only, or empty text,
        // gives 0.
        if (!g || g->height == 0) continue;
        // Example: lineHeight 20. "A" with top 10 and height 14 spans -10..4; after '\n', "b" with
        // top 10 and height 10 spans 10..20. The result is 20 - (-10) = 30.
        float t = baseline - float(g->top), b = t + float(g->height);
        if (!any || t < top) top = t;
        if (!any || b > bottom) bottom = b;
        any = true;
    }
    return any ? bottom - top : 0.0f;
}

void ofTrueTypeFont::drawString(const std::string& text, float x, float y) {
    // The atlas is built here on the first draw. Without a context, or after a refused upload,
    // nothing is drawn.
    if (!impl_ || !impl_->upload()) return;
    const float tw = float(impl_->atlasWidth), th = float(impl_->atlasHeight);
    // Standard alpha blending for the text, and the caller's state back afterwards.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_TEXTURE_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, impl_->texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_QUADS);
    // The pen starts at the first baseline. Each '\n' returns it to x and moves it down one line
    // height.
    float penX = x, penY = y;
    for (unsigned char c : text) {
        if (c == '\n') {
            penX = x;
            penY += impl_->lineHeight;
            continue;
        }
        const Glyph* g = impl_->glyph(c);
        if (!g) continue;
        if (g->width > 0 && g->height > 0 && g->atlasX >= 0) {
            // The pen is rounded so glyph pixels land on whole screen pixels and texels map
            // one-to-one. The top is subtracted because screen y grows downward. The advance
            // itself is summed unrounded.
            float x0 = std::round(penX) + float(g->left), y0 = std::round(penY) - float(g->top);
            float x1 = x0 + float(g->width), y1 = y0 + float(g->height);
            // Texture coordinates are normalised by the atlas size, which need not be a power of
            // two.
            float u0 = float(g->atlasX) / tw, v0 = float(g->atlasY) / th;
            float u1 = float(g->atlasX + g->width) / tw, v1 = float(g->atlasY + g->height) / th;
            glTexCoord2f(u0, v0);
            glVertex2f(x0, y0);
            glTexCoord2f(u1, v0);
            glVertex2f(x1, y0);
            glTexCoord2f(u1, v1);
            glVertex2f(x1, y1);
            glTexCoord2f(u0, v1);
            glVertex2f(x0, y1);
        }
        // The advance is added even for glyphs not in the atlas, so the text after them keeps its
        // place.
        penX += g->advance;
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopAttrib();
}
