// Draws the mixer's interface images from code: the 1024 x 768 interface,
// the layer outlines, the status and page icons and the splash.
// Usage: draw_interface OUTPUT_FOLDER FONT.ttf BOLDFONT.ttf
#include <FreeImage.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A colour with 0..255 channels, held as ints so gradients can take differences before truncating.
struct Rgba { int r, g, b, a; };

// An RGBA image kept top-down in memory; every drawing call goes through blend, so every shape
// clips and composites the same way.
struct Canvas {
    int w, h;
    std::vector<unsigned char> px;   // RGBA rows top-down
    Canvas(int w_, int h_, Rgba fill) : w(w_), h(h_), px(size_t(w_) * h_ * 4) {
        for (int i = 0; i < w * h; i++) {
            px[4 * i] = fill.r; px[4 * i + 1] = fill.g; px[4 * i + 2] = fill.b; px[4 * i + 3] = fill.a;
        }
    }
    // Source-over blending with coverage.
    void blend(int x, int y, Rgba c, float cover = 1.0f) {
        // Pixels outside the canvas are ignored, so shapes may hang over the edges.
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        unsigned char* p = &px[(size_t(y) * w + x) * 4];
        // The source alpha is scaled by coverage and blended over the destination with
        // non-premultiplied colours: the output alpha is a + da(1 - a), and each channel is the
        // alpha-weighted mean. Example: an opaque accent at coverage 0.5 over the opaque
        // background gives a 0.5, output alpha 1 and red lround((255 × 0.5 + 18 × 0.5) / 1) = 137.
        float a = c.a / 255.0f * cover;
        float da = p[3] / 255.0f;
        float oa = a + da * (1 - a);
        // Transparent over transparent leaves a fully zero pixel and avoids dividing by zero.
        if (oa <= 0) { p[0] = p[1] = p[2] = p[3] = 0; return; }
        auto mix = [&](int s, int d) { return int(std::lround((s * a + d * da * (1 - a)) / oa)); };
        p[0] = mix(c.r, p[0]); p[1] = mix(c.g, p[1]); p[2] = mix(c.b, p[2]);
        p[3] = int(std::lround(oa * 255));
    }
    // Filling blends pixel by pixel instead of copying, so translucent colours compose over what
    // is already there.
    void fill(int x, int y, int rw, int rh, Rgba c) {
        for (int j = y; j < y + rh; j++)
            for (int i = x; i < x + rw; i++) blend(i, j, c);
    }
    // Four bars of thickness t lie inside the rectangle, so the outer size stays rw by rh.
    void frame(int x, int y, int rw, int rh, Rgba c, int t = 1) {
        fill(x, y, rw, t, c); fill(x, y + rh - t, rw, t, c);
        fill(x, y, t, rh, c); fill(x + rw - t, y, t, rh, c);
    }
    // Vertical gradient.
    void gradient(int x, int y, int rw, int rh, Rgba top, Rgba bottom) {
        for (int j = 0; j < rh; j++) {
            // f runs from 0 on the first row to 1 on the last; a one-row gradient takes the top
            // colour, and int() truncates each channel.
            float f = rh > 1 ? float(j) / (rh - 1) : 0;
            Rgba c{int(top.r + (bottom.r - top.r) * f), int(top.g + (bottom.g - top.g) * f),
                   int(top.b + (bottom.b - top.b) * f), int(top.a + (bottom.a - top.a) * f)};
            fill(x, y + j, rw, 1, c);
        }
    }
    void disc(float cx, float cy, float r, Rgba c) {
        // Scans the bounding box plus one pixel each way. The coverage r - d + 0.5 gives half
        // coverage to a pixel whose centre lies exactly on the edge, and full coverage half a
        // pixel inside.
        for (int j = int(cy - r - 1); j <= int(cy + r + 1); j++)
            for (int i = int(cx - r - 1); i <= int(cx + r + 1); i++) {
                float d = std::hypot(i + 0.5f - cx, j + 0.5f - cy);
                float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
                if (cover > 0) blend(i, j, c, cover);
            }
    }
    void ring(float cx, float cy, float r, float t, Rgba c) {
        for (int j = int(cy - r - 1); j <= int(cy + r + 1); j++)
            for (int i = int(cx - r - 1); i <= int(cx + r + 1); i++) {
                float d = std::hypot(i + 0.5f - cx, j + 0.5f - cy);
                // Coverage is full within t / 2 of radius r and falls off over one pixel on either
                // side.
                float cover = std::clamp(t / 2 - std::fabs(d - r) + 0.5f, 0.0f, 1.0f);
                if (cover > 0) blend(i, j, c, cover);
            }
    }
    void line(float x0, float y0, float x1, float y1, float t, Rgba c) {
        float len = std::hypot(x1 - x0, y1 - y0);
        int minx = int(std::min(x0, x1) - t - 1), maxx = int(std::max(x0, x1) + t + 1);
        int miny = int(std::min(y0, y1) - t - 1), maxy = int(std::max(y0, y1) + t + 1);
        for (int j = miny; j <= maxy; j++)
            for (int i = minx; i <= maxx; i++) {
                float px_ = i + 0.5f, py_ = j + 0.5f;
                // Projects each pixel centre onto the segment; clamping u to 0..1 rounds the ends,
                // and a zero-length segment falls back to u 0, which draws a dot.
                float u = len > 0 ? ((px_ - x0) * (x1 - x0) + (py_ - y0) * (y1 - y0)) / (len * len) : 0;
                u = std::clamp(u, 0.0f, 1.0f);
                float d = std::hypot(px_ - (x0 + u * (x1 - x0)), py_ - (y0 + u * (y1 - y0)));
                float cover = std::clamp(t / 2 - d + 0.5f, 0.0f, 1.0f);
                if (cover > 0) blend(i, j, c, cover);
            }
    }
    bool save(const std::string& path) const {
        FIBITMAP* bmp = FreeImage_Allocate(w, h, 32);
        if (!bmp) return false;
        for (int y = 0; y < h; y++) {
            // FreeImage stores rows bottom-up, so canvas row y goes to scan line h - 1 - y; the
            // FI_RGBA offsets place the channels in the library's byte order for the platform.
            BYTE* row = FreeImage_GetScanLine(bmp, h - 1 - y);
            for (int x = 0; x < w; x++) {
                const unsigned char* p = &px[(size_t(y) * w + x) * 4];
                row[x * 4 + FI_RGBA_RED] = p[0];
                row[x * 4 + FI_RGBA_GREEN] = p[1];
                row[x * 4 + FI_RGBA_BLUE] = p[2];
                row[x * 4 + FI_RGBA_ALPHA] = p[3];
            }
        }
        bool ok = FreeImage_Save(FIF_PNG, bmp, path.c_str(), 0);
        FreeImage_Unload(bmp);
        // A failed write prints the path and returns false.
        if (!ok) fprintf(stderr, "draw_interface: cannot write %s\n", path.c_str());
        return ok;
    }
};

// Each font opens its own FreeType library and one face; open must succeed before width or draw do
// anything.
struct Font {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    bool open(const char* path) {
        if (FT_Init_FreeType(&lib)) return false;
        return FT_New_Face(lib, path, 0, &face) == 0;
    }
    // Sums the advances of single-byte characters at the given pixel size, shifting the 26.6
    // fixed-point advances down to whole pixels. Characters that fail to load add nothing, and no
    // kerning is applied.
    int width(const std::string& text, int size) {
        if (!face) return 0;
        FT_Set_Pixel_Sizes(face, 0, size);
        int adv = 0;
        for (unsigned char ch : text)
            if (!FT_Load_Char(face, ch, FT_LOAD_DEFAULT)) adv += int(face->glyph->advance.x >> 6);
        return adv;
    }
    // Baseline at y.
    void draw(Canvas& c, const std::string& text, int x, int y, int size, Rgba col) {
        if (!face) return;
        FT_Set_Pixel_Sizes(face, 0, size);
        int pen = x;
        for (unsigned char ch : text) {
            // Glyphs that fail to render are skipped without advancing the pen.
            if (FT_Load_Char(face, ch, FT_LOAD_RENDER)) continue;
            FT_GlyphSlot g = face->glyph;
            for (unsigned j = 0; j < g->bitmap.rows; j++)
                for (unsigned i = 0; i < g->bitmap.width; i++) {
                    // The grey byte of the rendered bitmap becomes coverage; pitch is the row
                    // stride, and bitmap_top lifts the glyph above the baseline y.
                    int v = g->bitmap.buffer[j * g->bitmap.pitch + i];
                    if (v) c.blend(pen + g->bitmap_left + int(i), y - g->bitmap_top + int(j), col, v / 255.0f);
                }
            pen += int(g->advance.x >> 6);
        }
    }
};

// Shared palette: background, panel tones, lines, text, dim captions, accent, cyan and the
// near-black wells.
const Rgba kBack{18, 19, 24, 255};
const Rgba kPanel{30, 32, 40, 255};
const Rgba kPanelLight{40, 43, 54, 255};
const Rgba kLine{62, 66, 82, 255};
const Rgba kText{170, 176, 192, 255};
const Rgba kDim{110, 116, 132, 255};
const Rgba kAccent{255, 150, 40, 255};
const Rgba kCyan{60, 200, 230, 255};
const Rgba kWell{8, 8, 10, 255};

// Both fonts are opened in main before any drawing.
Font regular, bold;

// Corners are inclusive, so the box is x1 - x0 + 1 wide. The glyph is centred by its measured
// width at size 11: for the "<" button at 819..841, a width of 7 would start it at (819 + 841 + 1
// - 7) / 2 = 827. The baseline sits 5 below the middle row.
void button(Canvas& c, int x0, int y0, int x1, int y1, const char* glyph) {
    c.fill(x0, y0, x1 - x0 + 1, y1 - y0 + 1, kPanelLight);
    c.frame(x0, y0, x1 - x0 + 1, y1 - y0 + 1, kLine);
    int tw = bold.width(glyph, 11);
    bold.draw(c, glyph, (x0 + x1 + 1 - tw) / 2, (y0 + y1) / 2 + 5, 11, kText);
}

void drawInterface(const std::string& out) {
    Canvas c(1024, 768, kBack);

    // Left column: monitors, clip browser, status lines.
    c.fill(0, 0, 360, 768, kPanel);
    bold.draw(c, "LUNARDE 2", 14, 30, 20, kAccent);
    regular.draw(c, "live video mixer", 150, 30, 11, kDim);
    regular.draw(c, "HOVER", 14, 55, 10, kDim);
    regular.draw(c, "PREVIEW", 191, 55, 10, kDim);
    c.fill(14, 61, 160, 120, kWell);
    c.frame(13, 60, 162, 122, kLine);
    c.fill(191, 61, 160, 120, kWell);
    c.frame(190, 60, 162, 122, kLine);
    regular.draw(c, "CLIPS", 10, 194, 10, kDim);
    // Nine rows by five columns of 64 by 48 wells at a 70 by 54 pitch; the last row ends at y 680,
    // above the folder buttons at 690.
    for (int r = 0; r < 9; r++)
        for (int col = 0; col < 5; col++) {
            int x = 10 + 70 * col, y = 200 + 54 * r;
            c.fill(x, y, 64, 48, kWell);
            c.frame(x - 1, y - 1, 66, 50, kLine);
        }
    // Folder buttons and the help button.
    c.fill(9, 690, 21, 21, kPanelLight);
    c.frame(8, 689, 23, 23, kLine);
    for (int k = 0; k < 3; k++) c.disc(13.5f + 6 * k, 694.5f + 6 * k, 2.2f, kText);   // dice
    c.fill(34, 690, 22, 21, kPanelLight);
    c.frame(33, 689, 24, 23, kLine);
    for (int k = 0; k < 4; k++) c.fill(38, 694 + 4 * k, 14, 2, kText);   // list
    c.fill(332, 692, 18, 18, kPanelLight);
    c.frame(331, 691, 20, 20, kLine);
    c.disc(336.5f, 696.5f, 1.8f, kText);
    c.disc(345.5f, 705.5f, 1.8f, kText);
    button(c, 338, 719, 361, 741, "?");
    regular.draw(c, "folder", 60, 694, 9, kDim);
    // Track of the page strip: up to ten buttons at 9 + 30 k.
    c.fill(7, 714, 303, 21, kWell);
    c.frame(6, 713, 305, 23, kLine);
    c.fill(0, 742, 360, 26, kBack);
    c.line(0, 742, 360, 742, 1, kLine);

    // Middle: rows of layers 1 to 4.
    static const char* kLeftNames[4] = {"1 VIDEO", "2 VIDEO", "3 VIDEO", "4 VIDEO"};
    static const char* kRightNames[4] = {"5 CAMERA", "6 3D OBJECT", "7 STILL IMAGE", "8 TEXT"};
    // Four rows of 192 pixels fill the 768-pixel height; each row has a left frame from x 361 to
    // 802 and a right one from 804 to 1021.
    for (int r = 0; r < 4; r++) {
        int y = 192 * r;
        c.gradient(361, y + 2, 442, 188, Rgba{34, 36, 46, 255}, Rgba{24, 25, 32, 255});
        c.frame(361, y + 2, 442, 188, kLine);
        c.gradient(804, y + 2, 218, 188, Rgba{34, 36, 46, 255}, Rgba{24, 25, 32, 255});
        c.frame(804, y + 2, 218, 188, kLine);
        // Lamps sit on a dark socket.
        c.disc(380, 16 + y, 10.5f, kWell);
        c.ring(380, 16 + y, 10.5f, 1.2f, kLine);
        c.disc(825, 16 + y, 10.5f, kWell);
        c.ring(825, 16 + y, 10.5f, 1.2f, kLine);
        bold.draw(c, kLeftNames[r], 395, 98 + y, 12, kText);
        // The camera row sets its name lower, at 62, leaving its top for the three status icon
        // frames.
        bold.draw(c, kRightNames[r], 842, (r == 0 ? 62 : 21) + y, 11, kText);   // the camera row holds the icons
        // Four preview wells at a 70-pixel pitch, each with a green strip below it and a caption
        // from P1 to P4.
        for (int k = 0; k < 4; k++) {
            int x = 395 + 70 * k;
            c.fill(x, 10 + y, 64, 48, kWell);
            c.frame(x - 1, 9 + y, 66, 50, kLine);
            c.fill(x, 58 + y, 64, 6, Rgba{12, 40, 12, 255});
            char label[8];
            snprintf(label, sizeof label, "P%d", k + 1);
            regular.draw(c, label, x + 26, 76 + y, 9, kDim);
        }
        c.line(375, 106 + y, 790, 106 + y, 1, kLine);
    }
    // Camera row: status icons' places.
    regular.draw(c, "paint  feed  mirror", 893, 44, 8, kDim);
    // Frames at x 895, 919 and 943, 22 pixels square, mark the places for the 20- or 21-pixel
    // icons.
    for (int k = 0; k < 3; k++) c.frame(895 + 24 * k, 8, 22, 22, kLine);
    // Still-image row: thumbnail and previous/next buttons.
    c.fill(823, 414, 64, 48, kWell);
    c.frame(822, 413, 66, 50, kLine);
    button(c, 819, 467, 841, 490, "<");
    button(c, 855, 467, 877, 490, ">");
    // Text row: text and font buttons, the text box.
    button(c, 816, 604, 839, 626, "T");
    button(c, 850, 604, 873, 626, "F");
    regular.draw(c, "type   font", 816, 640, 9, kDim);
    c.frame(814, 727, 202, 27, kLine);
    c.save(out + "/interface.png");

    // Same layout without any layer marks, and one with only the layer frames.
    Canvas neutral(1024, 768, kBack);
    neutral.fill(0, 0, 360, 768, kPanel);
    neutral.save(out + "/interfaceNeutralLayers.png");
    Canvas layers(1024, 768, Rgba{0, 0, 0, 0});
    for (int r = 0; r < 4; r++) {
        layers.frame(361, 192 * r + 2, 442, 188, kLine);
        layers.frame(804, 192 * r + 2, 218, 188, kLine);
    }
    layers.save(out + "/interfaceLayers.png");
}

// A transparent image with a 3-pixel opaque accent border and a 2-pixel translucent band just
// inside it.
void drawOutline(const std::string& path, int w, int h) {
    Canvas c(w, h, Rgba{0, 0, 0, 0});
    c.frame(0, 0, w, h, kAccent, 3);
    c.frame(3, 3, w - 6, h - 6, Rgba{255, 150, 40, 90}, 2);
    c.save(path);
}

void drawIcons(const std::string& out) {
    const Rgba off{90, 94, 110, 255};
    const Rgba offBack{36, 38, 48, 255};
    const Rgba onBack{70, 44, 14, 255};
    // Two passes, off and then on, give each icon an Off file and an On file in their own colours.
    for (int on = 0; on < 2; on++) {
        Rgba fg = on ? kAccent : off;
        Rgba bg = on ? onBack : offBack;
        const char* suffix = on ? "On" : "Off";
        {   // light painting: a brush stroke
            Canvas c(20, 20, bg);
            c.frame(0, 0, 20, 20, fg);
            c.line(4, 15, 15, 4, 3, fg);
            c.disc(5, 15, 2.5f, fg);
            c.save(out + "/iconLightPaint" + suffix + ".png");
        }
        {   // feedback: nested frames
            Canvas c(21, 20, bg);
            c.frame(0, 0, 21, 20, fg);
            c.frame(4, 4, 13, 12, fg);
            c.frame(7, 7, 7, 6, fg);
            c.save(out + "/iconLightPaintFeed" + suffix + ".png");
        }
        {   // mirror: two facing triangles
            Canvas c(20, 20, bg);
            c.frame(0, 0, 20, 20, fg);
            c.fill(9, 3, 2, 14, fg);
            // Column i is 2i + 1 pixels tall and centred on row 10; the left triangle widens from
            // x 3 toward the bar at 9..10 and the right one from x 16 toward it, with i = 5
            // spanning rows 5 to 15.
            for (int i = 0; i < 6; i++) {
                c.fill(3 + i, 10 - i, 1, 2 * i + 1, fg);
                c.fill(16 - i, 10 - i, 1, 2 * i + 1, fg);
            }
            c.save(out + "/iconMirror" + suffix + ".png");
        }
    }
    // Page icons are 29 by 18: an accent fill when active and a panel fill otherwise.
    Canvas active(29, 18, kAccent);
    active.frame(0, 0, 29, 18, Rgba{255, 220, 160, 255});
    active.save(out + "/iconPageActive.png");
    Canvas inactive(29, 18, kPanelLight);
    inactive.frame(0, 0, 29, 18, kLine);
    inactive.save(out + "/iconPageNotActive.png");
}

void drawSplash(const std::string& out) {
    Canvas c(1024, 768, Rgba{0, 0, 0, 255});
    c.gradient(0, 0, 1024, 768, Rgba{24, 16, 40, 255}, Rgba{4, 4, 8, 255});
    // Eight rings from radius 60 to 256 in steps of 28, with alpha falling from 200 to 46.
    for (int k = 0; k < 8; k++) c.ring(512, 330, 60.0f + 28 * k, 2.0f, Rgba{255, 150, 40, 200 - 22 * k});
    // Both lines are centred on x 512 by their measured width.
    int tw = bold.width("LUNARDE 2", 72);
    bold.draw(c, "LUNARDE 2", 512 - tw / 2, 356, 72, Rgba{255, 240, 220, 255});
    tw = regular.width("live video mixer", 24);
    regular.draw(c, "live video mixer", 512 - tw / 2, 560, 24, kText);
    c.save(out + "/splashScreen.png");
}

}  // namespace

// Exits with 2 when any of the three arguments is missing and with 1 if either font fails to open;
// FreeImage is initialised before the first save and released after the last one.
int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s OUTPUT_FOLDER FONT.ttf BOLDFONT.ttf\n", argv[0]);
        return 2;
    }
    std::string out = argv[1];
    if (!regular.open(argv[2]) || !bold.open(argv[3])) {
        fprintf(stderr, "draw_interface: cannot open the fonts\n");
        return 1;
    }
    FreeImage_Initialise();
    drawInterface(out);
    // Drawn at (366, 192 L - 189) and (808, 192 L - 957): inside the row frames.
    drawOutline(out + "/layerOutlineA.png", 436, 186);
    drawOutline(out + "/layerOutlineB.png", 213, 186);
    drawIcons(out);
    drawSplash(out);
    FreeImage_DeInitialise();
    return 0;
}
