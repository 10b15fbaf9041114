// Font metrics need no window: they come from the glyphs rasterised at load.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ofMain.h"
#include "ofTrueTypeFont.h"
#include "ofUtils.h"
#include "test_support.h"

namespace {

const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

TEST(FontMetrics, WidthsAddUpAndLinesBreak) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.loadFont(kSans, 12, true, true, false));
    EXPECT_TRUE(font.isLoaded());
    EXPECT_TRUE(font.bLoadedOk);
    float a = font.stringWidth("a"), b = font.stringWidth("b"), ab = font.stringWidth("ab");
    EXPECT_GT(a, 3.0f);
    EXPECT_LT(a, 12.0f);
    EXPECT_FLOAT_EQ(ab, a + b);
    EXPECT_EQ(font.stringWidth(""), 0.0f);
    EXPECT_GT(font.stringWidth(" "), 0.0f);   // a space advances
    EXPECT_EQ(font.stringHeight(" "), 0.0f);  // but inks nothing
    // The widest line counts.
    EXPECT_FLOAT_EQ(font.stringWidth("a\nbbb\nb"), font.stringWidth("bbb"));

    float lineHeight = font.getLineHeight();
    EXPECT_GT(lineHeight, 12.0f);
    EXPECT_LT(lineHeight, 20.0f);
    float one = font.stringHeight("H"), two = font.stringHeight("H\nH");
    EXPECT_GT(one, 7.0f);
    EXPECT_LE(one, 12.0f);
    EXPECT_FLOAT_EQ(two, one + lineHeight);
    // Descenders reach below the baseline.
    EXPECT_GT(font.stringHeight("Hg"), one);
    font.setLineHeight(30);
    EXPECT_FLOAT_EQ(font.stringHeight("H\nH"), one + 30);
}

TEST(FontMetrics, LinesAre143TimesTheSizeApart) {
    for (int size : {6, 10, 11, 40}) {
        ofTrueTypeFont font;
        ASSERT_TRUE(font.loadFont(kSans, size, true, true));
        EXPECT_FLOAT_EQ(font.getLineHeight(), 1.43f * float(size)) << size;
    }
}

// A face of bitmaps only (the interface's small-text face) draws at its own
// strike, whatever size is asked.
TEST(FontMetrics, BitmapFacesDrawAtTheirOwnStrike) {
    const char* spleen = "/usr/share/fonts/X11/misc/spleen-5x8.pcf.gz";
    for (int size : {6, 8, 30}) {
        ofTrueTypeFont font;
        ASSERT_TRUE(font.loadFont(spleen, size, false, true)) << "fonts-spleen is installed by scripts/install-deps";
        EXPECT_FLOAT_EQ(font.stringWidth("FACE:1440"), 45.0f) << size;
        EXPECT_FLOAT_EQ(font.stringWidth("\xE7\xE3"), 10.0f) << "Latin-1 letters";
        EXPECT_FLOAT_EQ(font.stringHeight("H"), 8.0f) << size;
        EXPECT_FLOAT_EQ(font.getLineHeight(), 1.43f * float(size));
    }
}

TEST(FontMetrics, SizeScalesTheGlyphs) {
    ofTrueTypeFont small, large;
    ASSERT_TRUE(small.loadFont(kSans, 10, true, true));
    ASSERT_TRUE(large.loadFont(kSans, 40, true, true));
    float ratio = large.stringWidth("Lunarde mixer") / small.stringWidth("Lunarde mixer");
    EXPECT_GT(ratio, 3.6f);
    EXPECT_LT(ratio, 4.4f);
}

TEST(FontMetrics, LatinOneBytesAndCharacterSets) {
    ofTrueTypeFont full, ascii, mono;
    ASSERT_TRUE(full.loadFont(kSans, 14, true, true));
    ASSERT_TRUE(ascii.loadFont(kSans, 14, true, false));
    ASSERT_TRUE(mono.loadFont(kSans, 14, false, true));
    // e-acute as the Latin-1 byte 0xE9: the full set has it, ASCII does not.
    const std::string eAcute("\xE9");
    EXPECT_GT(full.stringWidth(eAcute), 0.0f);
    EXPECT_EQ(ascii.stringWidth(eAcute), 0.0f);
    EXPECT_FLOAT_EQ(full.stringWidth("e"), ascii.stringWidth("e"));
    // "ção" as Latin-1 is three glyphs, as wide as c + a-tilde + o.
    EXPECT_FLOAT_EQ(full.stringWidth("\xE7\xE3o"), full.stringWidth("\xE7") + full.stringWidth("\xE3") +
                                                       full.stringWidth("o"));
    // Without antialiasing the glyphs are still there.
    EXPECT_GT(mono.stringWidth("Mixer"), 30.0f);
    EXPECT_GT(mono.stringHeight("M"), 7.0f);
}

TEST(FontMetrics, MissingFontLeavesNoGlyphsAndSaysSo) {
    ofTrueTypeFont font;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(font.loadFont("/nonexistent/font.ttf", 12, true, true));
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("/nonexistent/font.ttf"), std::string::npos);
    EXPECT_FALSE(font.isLoaded());
    EXPECT_EQ(font.stringWidth("abc"), 0.0f);
    EXPECT_EQ(font.stringHeight("abc"), 0.0f);
    // A font that loaded and then fails a reload is left empty, not half old.
    ASSERT_TRUE(font.loadFont(kSans, 12));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(font.loadFont("/nonexistent/font.ttf", 12));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(font.stringWidth("abc"), 0.0f);
}

TEST(FontMetrics, RelativePathsResolveInTheDataFolder) {
    std::string saved = ofGetDataPathRoot();
    ofSetDataPathRoot("/usr/share/fonts/truetype");
    ofTrueTypeFont font;
    EXPECT_TRUE(font.loadFont("dejavu/DejaVuSans.ttf", 8));
    ofSetDataPathRoot(saved);
}

// ------------------------------------------------------------ in a window

namespace {

using testsupport::DrawApp;

class FontWindow : public ::testing::Test {
protected:
    static constexpr int kW = 1400, kH = 1150;
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        ofSetupOpenGL(nullptr, kW, kH, OF_WINDOW);
        app = new DrawApp;
        ofAppStart(app);
    }
    void TearDown() override {
        if (app) ofAppStop();
    }
    // Draws one frame with `draw` on black and keeps its pixels.
    void frame(const std::function<void()>& draw) {
        app->onDraw = [draw] {
            ofBackground(0, 0, 0);
            ofSetColor(255, 255, 255);
            draw();
        };
        ofAppStep(1);
        pixels.assign(size_t(kW) * kH * 3, 0);
        ofReadFramePixels(0, 0, kW, kH, pixels.data());
    }
    int red(int x, int y) const { return pixels[(size_t(y) * kW + size_t(x)) * 3]; }
    DrawApp* app = nullptr;
    std::vector<unsigned char> pixels;
};

// The rows of lit pixels (red above half) of a window rectangle, as text.
std::vector<std::string> art(const std::function<int(int, int)>& red, int x0, int y0, int w, int h) {
    std::vector<std::string> rows;
    for (int y = y0; y < y0 + h; ++y) {
        std::string row;
        for (int x = x0; x < x0 + w; ++x) row += red(x, y) > 127 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

// The mixer's small texts (clock, size line, loading line) in the data
// folder's automat.ttf at 6 pixels, as the interface draws them: every glyph
// comes out whole and crisp in its own 5-pixel cell, as the reference shapes
// below (the face's 5 x 8 cells, rows from 7 above the baseline down to it).
TEST_F(FontWindow, SmallInterfaceTextsReadGlyphByGlyph) {
    const std::map<char, std::vector<std::string>> reference = {
        {'F', {".....", ".###.", "#....", "#....", "###..", "#....", "#....", "....."}},
        {'A', {".....", ".##..", "#..#.", "#..#.", "####.", "#..#.", "#..#.", "....."}},
        {'C', {".....", ".###.", "#....", "#....", "#....", "#....", ".###.", "....."}},
        {'E', {".....", ".###.", "#....", "###..", "#....", "#....", ".###.", "....."}},
        {':', {".....", ".....", ".....", "..#..", ".....", ".....", "..#..", "....."}},
        {'O', {".....", ".##..", "#..#.", "#..#.", "#..#.", "#..#.", ".##..", "....."}},
        {'U', {".....", "#..#.", "#..#.", "#..#.", "#..#.", "#..#.", ".###.", "....."}},
        {'T', {".....", "#####", "..#..", "..#..", "..#..", "..#..", "..#..", "....."}},
        {'0', {".....", ".##..", "#..#.", "#.##.", "##.#.", "#..#.", ".##..", "....."}},
        {'1', {".....", "..#..", ".##..", "..#..", "..#..", "..#..", ".###.", "....."}},
        {'2', {".....", ".##..", "#..#.", "...#.", ".##..", "#....", "####.", "....."}},
        {'3', {".....", ".##..", "#..#.", "..#..", "...#.", "#..#.", ".##..", "....."}},
        {'4', {".....", "#....", "#.#..", "#.#..", "####.", "..#..", "..#..", "....."}},
        {'5', {".....", "####.", "#....", "###..", "...#.", "...#.", "###..", "....."}},
        {'6', {".....", ".##..", "#....", "###..", "#..#.", "#..#.", ".##..", "....."}},
        {'7', {".....", "####.", "#..#.", "...#.", "..#..", ".#...", ".#...", "....."}},
        {'8', {".....", ".##..", "#..#.", ".##..", "#..#.", "#..#.", ".##..", "....."}},
        {'9', {".....", ".##..", "#..#.", "#..#.", ".###.", "...#.", ".##..", "....."}},
        {'x', {".....", ".....", "#..#.", ".##..", ".##..", "#..#.", "#..#.", "....."}},
        {'l', {".#...", ".#...", ".#...", ".#...", ".#...", ".#...", "..##.", "....."}},
        {'o', {".....", ".....", ".##..", "#..#.", "#..#.", "#..#.", ".##..", "....."}},
        {'a', {".....", ".....", ".##..", "...#.", ".###.", "#..#.", ".###.", "....."}},
        {'d', {"...#.", "...#.", ".###.", "#..#.", "#..#.", "#..#.", ".###.", "....."}},
        {'i', {".....", "..#..", ".....", ".##..", "..#..", "..#..", "..##.", "....."}},
        {'n', {".....", ".....", "###..", "#..#.", "#..#.", "#..#.", "#..#.", "....."}},
        {'g', {".....", ".....", ".###.", "#..#.", "#..#.", ".##..", "...#.", "###.."}},
        {'c', {".....", ".....", ".###.", "#....", "#....", "#....", ".###.", "....."}},
        {'p', {".....", ".....", "###..", "#..#.", "#..#.", "###..", "#....", "#...."}},
        {'f', {"..##.", ".#...", ".#...", "###..", ".#...", ".#...", ".#...", "....."}},
        {'.', {".....", ".....", ".....", ".....", ".....", ".....", "..#..", "....."}},
        {' ', {".....", ".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    };
    const char* texts[] = {"FACE:1440x900 OUT:640x480", "FACE:1680x1050 OUT:3072x768", "12:34:56", "09:05:17",
                           "       loading clip 3 of 40.", "       loading clip 12 of 96."};
    for (bool antialiased : {false, true}) {   // the interface's font, then the toolkit's param font
        ofTrueTypeFont font;
        ASSERT_TRUE(font.loadFont("interface/fonts/automat.ttf", 6, antialiased, true, false));
        frame([&] {
            for (int i = 0; i < 6; ++i) font.drawString(texts[i], 10, 20 + 20 * i);
        });
        for (int i = 0; i < 6; ++i) {
            const std::string text = texts[i];
            SCOPED_TRACE(text + (antialiased ? " (antialiased)" : ""));
            EXPECT_FLOAT_EQ(font.stringWidth(text), 5.0f * float(text.size()));
            const int baseline = 20 + 20 * i;
            for (size_t c = 0; c < text.size(); ++c) {
                ASSERT_TRUE(reference.count(text[c])) << text[c];
                const std::vector<std::string> cell =
                    art([&](int x, int y) { return red(x, y); }, 10 + 5 * int(c), baseline - 7, 5, 8);
                std::string drawn, wanted;
                for (int r = 0; r < 8; ++r) {
                    drawn += cell[size_t(r)] + "\n";
                    wanted += reference.at(text[c])[size_t(r)] + "\n";
                }
                EXPECT_EQ(drawn, wanted) << "glyph " << c << " '" << text[c] << "'";
            }
            // Nothing else in the text's band: no glyph spills out of its cell.
            int stray = 0;
            for (int y = baseline - 10; y <= baseline + 3; ++y)
                for (int x = 0; x < 400; ++x) {
                    const bool inCells = x >= 10 && x < 10 + 5 * int(text.size()) && y >= baseline - 7 && y <= baseline;
                    if (!inCells && red(x, y) > 0) ++stray;
                }
            EXPECT_EQ(stray, 0);
            // Crisp: every pixel fully on or off.
            for (int y = baseline - 7; y <= baseline; ++y)
                for (int x = 10; x < 10 + 5 * int(text.size()); ++x)
                    ASSERT_TRUE(red(x, y) == 0 || red(x, y) == 255) << x << "," << y << ": " << red(x, y);
        }
    }
}

namespace {

// A glyph as FreeType renders it on its own: the reference for what the
// atlas must give back.
struct Bitmap {
    int width = 0, rows = 0, left = 0, top = 0;
    std::vector<unsigned char> coverage;
};

Bitmap renderAlone(const char* path, int size, unsigned char c) {
    Bitmap b;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return b;
    if (FT_New_Face(lib, path, 0, &face) == 0 && FT_Set_Char_Size(face, FT_F26Dot6(size) << 6, FT_F26Dot6(size) << 6, 72, 72) == 0 &&
        FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
        const FT_Bitmap& bm = face->glyph->bitmap;
        b.width = int(bm.width);
        b.rows = int(bm.rows);
        b.left = face->glyph->bitmap_left;
        b.top = face->glyph->bitmap_top;
        for (int r = 0; r < b.rows; ++r)
            b.coverage.insert(b.coverage.end(), bm.buffer + r * bm.pitch, bm.buffer + r * bm.pitch + b.width);
    }
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return b;
}

}  // namespace

// Text lines are 1.43 times the size apart (the help text's spacing): the
// second line's baseline is that far below the first, rounded to a pixel.
TEST_F(FontWindow, LinesAre143TimesTheSizeApart) {
    for (int size : {10, 20}) {
        ofTrueTypeFont font;
        ASSERT_TRUE(font.loadFont(kSans, size, true, true));
        frame([&] { font.drawString("H\nH", 50, 100); });
        int stem = 50;   // the H's left stem: the first column inked just above the baseline
        while (stem < 80 && red(stem, 97) < 200) ++stem;
        std::vector<int> bottoms;   // last inked row of each line in the stem
        for (int y = 60; y < 200; ++y)
            if (red(stem, y) > 127 && red(stem, y + 1) <= 127) bottoms.push_back(y);
        ASSERT_EQ(bottoms.size(), 2u) << size;
        EXPECT_EQ(bottoms[0], 99) << size;
        EXPECT_EQ(bottoms[1], 99 + int(std::lround(1.43 * size))) << size;
    }
}

// Large sizes: wide glyphs used to spill into the neighbouring rows of a
// fixed 512-pixel atlas (garbled from about 520, a heap overflow at 2000).
// Each glyph must come back exactly as FreeType draws it, in its place,
// with nothing of its neighbours around it.
TEST_F(FontWindow, LargeGlyphsDrawWholeAndAlone) {
    for (int size : {300, 600, 1100, 2000}) {
        ofTrueTypeFont font;
        ASSERT_TRUE(font.loadFont(kSans, size, true, true, false));
        for (unsigned char c : {'W', 'M', '@', 'm', '%', 'g', '\xC6'}) {
            SCOPED_TRACE("size " + std::to_string(size) + " glyph " + std::to_string(int(c)));
            const Bitmap want = renderAlone(kSans, size, c);
            ASSERT_GT(want.width, size / 3);
            const int x0 = 20, baseline = std::min(kH - 40, size);
            frame([&] { font.drawString(std::string(1, char(c)), float(x0), float(baseline)); });
            const int left = x0 + want.left, top = baseline - want.top;
            int wrong = 0, worst = 0, outside = 0;
            for (int y = std::max(0, top - 4); y < std::min(kH, top + want.rows + 4); ++y) {
                for (int x = std::max(0, left - 4); x < std::min(kW, left + want.width + 4); ++x) {
                    const bool in = x >= left && x < left + want.width && y >= top && y < top + want.rows;
                    const int expected = in ? want.coverage[size_t(y - top) * size_t(want.width) + size_t(x - left)] : 0;
                    const int d = std::abs(red(x, y) - expected);
                    if (d > 2) {
                        ++wrong;
                        if (!in) ++outside;
                    }
                    worst = std::max(worst, d);
                }
            }
            EXPECT_EQ(wrong, 0) << "worst difference " << worst << ", " << outside << " of them outside the glyph";
        }
    }
}

// Beyond what the largest texture holds (16384 pixels square here), glyphs
// are left out with one console line, and nothing is written outside the
// atlas; the glyphs that fit still draw as FreeType draws them.
TEST_F(FontWindow, HugeSizesDrawWhatFitsAndSaySo) {
    ofTrueTypeFont font;
    ASSERT_TRUE(font.loadFont(kSans, 2600, true, true, false));
    std::string all;
    for (int c = 32; c < 256; ++c) all += char(c);
    testing::internal::CaptureStdout();
    frame([&] { font.drawString(all, 20, 1100); });
    frame([&] { font.drawString(".", 20, 1100); });   // a second draw says nothing more
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("do not fit"), std::string::npos) << out;
    // The shortest glyphs are the last left out: the full stop is drawn.
    const Bitmap dot = renderAlone(kSans, 2600, '.');
    ASSERT_GT(dot.width, 100);
    int wrong = 0;
    for (int y = 1100 - dot.top; y < 1100 - dot.top + dot.rows; ++y)
        for (int x = 20 + dot.left; x < 20 + dot.left + dot.width; ++x)
            wrong += std::abs(red(x, y) - dot.coverage[size_t(y - 1100 + dot.top) * size_t(dot.width) + size_t(x - 20 - dot.left)]) > 2;
    EXPECT_EQ(wrong, 0);
}
