// Image loading and saving, on fixtures made here with FreeImage.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ofImage.h"
#include "ofUtils.h"
#include "test_support.h"

namespace {

// Channels are plain ints, so expected values can be compared against loaded bytes with
// EXPECT_NEAR and compared for alpha without narrowing.
struct Rgba {
    int r, g, b, a;
};

// 4 x 3 picture: every pixel a different colour, so flips and swaps show.
Rgba pattern(int x, int y) { return {x * 60, y * 100, 255 - x * 40 - y * 20, 255 - x * 30}; }

// Builds a 24-bit, or with `alpha` 32-bit, FreeImage bitmap filled from pattern(); the caller owns
// the result, and save() unloads it.
FIBITMAP* makeRgb(int w, int h, bool alpha) {
    FIBITMAP* dib = FreeImage_Allocate(w, h, alpha ? 32 : 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    // Bytes per pixel follow the bit depth chosen above, so x * bytes finds the start of pixel x
    // in a scanline.
    int bytes = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y) {
        // FreeImage keeps scanlines bottom-up, so picture row y goes into scanline h - 1 - y; for
        // h = 3, row 0 lands in scanline 2.
        BYTE* row = FreeImage_GetScanLine(dib, h - 1 - y);   // row 0 of the picture is its top
        for (int x = 0; x < w; ++x) {
            Rgba c = pattern(x, y);
            // The FI_RGBA_* offsets place each channel where FreeImage expects it on this
            // platform, so the loader's channel order is checked, not assumed.
            row[x * bytes + FI_RGBA_RED] = BYTE(c.r);
            row[x * bytes + FI_RGBA_GREEN] = BYTE(c.g);
            row[x * bytes + FI_RGBA_BLUE] = BYTE(c.b);
            // Only the 32-bit layout has a fourth byte per pixel.
            if (alpha) row[x * bytes + FI_RGBA_ALPHA] = BYTE(c.a);
        }
    }
    return dib;
}

// 8-bit palette image with index = x + y * w and a palette of distinct colours.
FIBITMAP* makePalette(int w, int h, int transparentIndex) {
    // An 8-bit bitmap always has a 256-entry palette; entries past index 12 wrap through the BYTE
    // cast, but the 4 x 3 fixtures use only indices 0 to 11, so their colours stay distinct (index
    // 11 gives 220, 35, 77).
    FIBITMAP* dib = FreeImage_Allocate(w, h, 8);
    RGBQUAD* pal = FreeImage_GetPalette(dib);
    for (int i = 0; i < 256; ++i) {
        pal[i].rgbRed = BYTE(i * 20);
        pal[i].rgbGreen = BYTE(255 - i * 20);
        pal[i].rgbBlue = BYTE(i * 7);
    }
    for (int y = 0; y < h; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, h - 1 - y);
        for (int x = 0; x < w; ++x) row[x] = BYTE(x + y * w);
    }
    // A negative index writes no transparency table, so the file carries no alpha and loads as
    // colour.
    if (transparentIndex >= 0) {
        BYTE table[256];
        std::memset(table, 255, sizeof table);
        // Every index is opaque except one; with index 5 that is pixel (1, 1) of a 4-wide picture,
        // which transparentAt expects at alpha 0.
        table[transparentIndex] = 0;
        FreeImage_SetTransparencyTable(dib, table, 256);
    }
    return dib;
}

FIBITMAP* makeGrey(int w, int h, bool sixteen) {
    // The 8-bit case needs the grey ramp palette below so FreeImage treats it as greyscale rather
    // than as palette colour.
    FIBITMAP* dib = sixteen ? FreeImage_AllocateT(FIT_UINT16, w, h, 16) : FreeImage_Allocate(w, h, 8);
    if (!sixteen) {
        RGBQUAD* pal = FreeImage_GetPalette(dib);
        for (int i = 0; i < 256; ++i) pal[i].rgbRed = pal[i].rgbGreen = pal[i].rgbBlue = BYTE(i);
    }
    for (int y = 0; y < h; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            // Levels reach at most 3 * 60 + 2 * 10 = 200 on a 4 x 3 picture, so they fit a byte.
            int v = x * 60 + y * 10;   // 8-bit level
            if (sixteen) {
                // Multiplying by 257 spreads the 8-bit level over the full 16-bit range with the
                // level in both bytes (200 gives 51400), so reducing back to 8 bits recovers it
                // within rounding.
                reinterpret_cast<uint16_t*>(row)[x] = uint16_t(v * 257);
            } else {
                row[x] = BYTE(v);
            }
        }
    }
    return dib;
}

// A 48-bit picture with the same colours as makeRgb, each channel scaled by 257 the same way as
// the 16-bit grey; it has no alpha.
FIBITMAP* makeRgb16(int w, int h) {
    FIBITMAP* dib = FreeImage_AllocateT(FIT_RGB16, w, h, 48);
    for (int y = 0; y < h; ++y) {
        FIRGB16* row = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(dib, h - 1 - y));
        for (int x = 0; x < w; ++x) {
            Rgba c = pattern(x, y);
            row[x].red = WORD(c.r * 257);
            row[x].green = WORD(c.g * 257);
            row[x].blue = WORD(c.b * 257);
        }
    }
    return dib;
}

// Takes ownership of `dib` and unloads it whether or not the save worked, so callers never free it
// themselves.
bool save(FIBITMAP* dib, FREE_IMAGE_FORMAT fif, const std::string& path) {
    bool ok = FreeImage_Save(fif, dib, path.c_str(), 0);
    FreeImage_Unload(dib);
    return ok;
}

// A file that cannot be opened yields an empty vector, which the header size assertion then
// catches.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Reads a little-endian 32-bit value, the byte order of BMP header fields; the caller must ensure
// four bytes exist at `at`.
uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

class Images : public ::testing::Test {
protected:
    // Relative names passed to loadImage and saveImage resolve in the data folder, so pointing it
    // at the temporary directory keeps every fixture and output there.
    void SetUp() override {
        saved_ = ofGetDataPathRoot();
        ofSetDataPathRoot(dir_.path());
    }
    // Restoring the root keeps later tests from resolving paths into this test's temporary
    // directory.
    void TearDown() override { ofSetDataPathRoot(saved_); }
    testsupport::TempDir dir_;
    std::string saved_;
};

}  // namespace

TEST_F(Images, EveryKindLoadsAsEightBitRowsTopDown) {
    ASSERT_TRUE(save(makeRgb(4, 3, false), FIF_PNG, dir_.file("rgb.png")));
    ASSERT_TRUE(save(makeRgb(4, 3, false), FIF_BMP, dir_.file("rgb.bmp")));
    ASSERT_TRUE(save(makeRgb(4, 3, true), FIF_PNG, dir_.file("rgba.png")));
    ASSERT_TRUE(save(makeRgb16(4, 3), FIF_PNG, dir_.file("rgb16.png")));
    ASSERT_TRUE(save(makePalette(4, 3, -1), FIF_PNG, dir_.file("palette.png")));
    ASSERT_TRUE(save(makePalette(4, 3, -1), FIF_GIF, dir_.file("palette.gif")));
    ASSERT_TRUE(save(makePalette(4, 3, 5), FIF_GIF, dir_.file("transparent.gif")));
    ASSERT_TRUE(save(makeGrey(4, 3, false), FIF_PNG, dir_.file("grey.png")));
    ASSERT_TRUE(save(makeGrey(4, 3, true), FIF_PNG, dir_.file("grey16.png")));

    // Images without alpha load as colour, so their expected alpha is always 255.
    auto rgbAt = [](int x, int y) { Rgba c = pattern(x, y); return Rgba{c.r, c.g, c.b, 255}; };
    auto rgbaAt = [](int x, int y) { return pattern(x, y); };
    // The index formula repeats makePalette's with w fixed at 4, matching the fixtures.
    auto paletteAt = [](int x, int y) { int i = x + y * 4; return Rgba{i * 20, 255 - i * 20, i * 7, 255}; };
    auto transparentAt = [](int x, int y) {
        int i = x + y * 4;
        return Rgba{i * 20, 255 - i * 20, i * 7, i == 5 ? 0 : 255};
    };
    // Grey files, 16-bit included, are expected as colour with three equal channels.
    auto greyAt = [](int x, int y) { int v = x * 60 + y * 10; return Rgba{v, v, v, 255}; };

    struct Case {
        const char* file;
        int type;
        std::function<Rgba(int, int)> expected;
    } cases[] = {
        {"rgb.png", OF_IMAGE_COLOR, rgbAt},
        {"rgb.bmp", OF_IMAGE_COLOR, rgbAt},
        {"rgba.png", OF_IMAGE_COLOR_ALPHA, rgbaAt},
        {"rgb16.png", OF_IMAGE_COLOR, rgbAt},
        {"palette.png", OF_IMAGE_COLOR, paletteAt},
        {"palette.gif", OF_IMAGE_COLOR, paletteAt},
        {"transparent.gif", OF_IMAGE_COLOR_ALPHA, transparentAt},
        {"grey.png", OF_IMAGE_COLOR, greyAt},
        {"grey16.png", OF_IMAGE_COLOR, greyAt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ofImage img;
        ASSERT_TRUE(img.loadImage(c.file));
        ASSERT_EQ(img.getWidth(), 4);
        ASSERT_EQ(img.getHeight(), 3);
        EXPECT_EQ(img.type, c.type);
        // The expected type fixes the channel count, and bpp must be eight bits per channel
        // whatever the source depth.
        int channels = c.type == OF_IMAGE_COLOR_ALPHA ? 4 : 3;
        EXPECT_EQ(img.bpp, channels * 8);
        const unsigned char* px = img.getPixels();
        ASSERT_NE(px, nullptr);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Offsets are row-major from the top, so a loader that kept FreeImage's bottom-up
                // order would swap rows 0 and 2.
                const unsigned char* p = px + (y * 4 + x) * channels;
                Rgba e = c.expected(x, y);
                // A tolerance of 1 allows rounding when 16-bit samples are reduced to 8 bits;
                // alpha is compared exactly.
                EXPECT_NEAR(p[0], e.r, 1) << x << "," << y;
                EXPECT_NEAR(p[1], e.g, 1) << x << "," << y;
                EXPECT_NEAR(p[2], e.b, 1) << x << "," << y;
                if (channels == 4) {
                    EXPECT_EQ(p[3], e.a) << x << "," << y;
                }
            }
        }
    }
}

// JPEG is lossy and blurs across the red-blue edge at row 8, so only one pixel well inside each
// half is checked, against loose bounds.
TEST_F(Images, JpegLoadsAsRgbCloseToTheOriginal) {
    FIBITMAP* dib = FreeImage_Allocate(16, 16, 24);
    for (int y = 0; y < 16; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, 15 - y);
        for (int x = 0; x < 16; ++x) {
            bool top = y < 8;   // red top half, blue bottom half
            row[x * 3 + FI_RGBA_RED] = top ? 220 : 10;
            row[x * 3 + FI_RGBA_GREEN] = 10;
            row[x * 3 + FI_RGBA_BLUE] = top ? 10 : 220;
        }
    }
    ASSERT_TRUE(save(dib, FIF_JPEG, dir_.file("photo.jpg")));
    ofImage img;
    ASSERT_TRUE(img.loadImage("photo.jpg"));
    EXPECT_EQ(img.type, OF_IMAGE_COLOR);
    // Row 2, column 8 of a 16-wide, 3-byte picture: (2 * 16 + 8) * 3 = 120.
    const unsigned char* top = img.getPixels() + (2 * 16 + 8) * 3;
    const unsigned char* bottom = img.getPixels() + (13 * 16 + 8) * 3;
    EXPECT_GT(top[0], 180);
    EXPECT_LT(top[2], 60);
    EXPECT_GT(bottom[2], 180);
    EXPECT_LT(bottom[0], 60);
}

TEST_F(Images, FailedLoadSaysSoAndLeavesTheImage) {
    ASSERT_TRUE(save(makeRgb(4, 3, false), FIF_PNG, dir_.file("good.png")));
    // The file starts with a valid PNG signature, so it is the decoding that fails, not the format
    // detection.
    std::ofstream(dir_.file("corrupt.png")) << "\x89PNG\r\n\x1a\n garbage";
    std::ofstream(dir_.file("text.jpg")) << "not an image at all";
    ofImage img;
    ASSERT_TRUE(img.loadImage("good.png"));
    for (const char* bad : {"corrupt.png", "text.jpg", "missing.png"}) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(img.loadImage(bad)) << bad;
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find(bad), std::string::npos) << printed;
        // A failed load keeps the previously loaded 4 x 3 image rather than clearing it.
        EXPECT_EQ(img.getWidth(), 4) << bad;
    }
}

TEST_F(Images, BmpIsSavedTwentyFourBitWithTheClassicHeader) {
    ofImage rgba;
    ASSERT_TRUE(save(makeRgb(5, 3, true), FIF_PNG, dir_.file("src.png")));
    ASSERT_TRUE(rgba.loadImage("src.png"));
    ASSERT_EQ(rgba.type, OF_IMAGE_COLOR_ALPHA);
    ofImage rgb;
    std::vector<unsigned char> px(5 * 3 * 3);
    // The cast to unsigned char wraps the larger products, giving a varied but reproducible byte
    // pattern.
    for (int i = 0; i < int(px.size()); ++i) px[size_t(i)] = (unsigned char)(i * 11);
    rgb.setFromPixels(px.data(), 5, 3, OF_IMAGE_COLOR);

    // Both the 3-channel and the 4-channel image must come out as 24-bit BMP; the alpha channel is
    // dropped.
    for (ofImage* img : {&rgb, &rgba}) {
        const std::string name = img == &rgb ? "snapshot_000.bmp" : "alpha.bmp";
        SCOPED_TRACE(name);
        ASSERT_TRUE(img->saveImage(name));   // into the data folder
        std::vector<unsigned char> bytes = readFile(dir_.file(name));
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        // The header fields are read at their fixed BMP offsets: after the 14-byte file header
        // come the 40-byte info header, width, height, planes and bit count.
        EXPECT_EQ(le32(bytes, 14), 40u);                      // BITMAPINFOHEADER
        EXPECT_EQ(le32(bytes, 18), 5u);                       // width
        EXPECT_EQ(le32(bytes, 22), 3u);                       // height, bottom-up
        EXPECT_EQ(bytes[28] | bytes[29] << 8, 24);            // bits per pixel
        EXPECT_EQ(le32(bytes, 30), 0u);                       // no compression
        // 14 + 40 = 54: no palette or extra masks sit between the headers and the pixels.
        EXPECT_EQ(le32(bytes, 10), 54u);                      // pixels right after the headers
        ofImage back;
        ASSERT_TRUE(back.loadImage(name));
        EXPECT_EQ(back.type, OF_IMAGE_COLOR);
        int channels = img->type == OF_IMAGE_COLOR_ALPHA ? 4 : 3;
        // Only the first three channels of each of the 15 pixels are compared, skipping the
        // source's alpha byte.
        for (int i = 0; i < 15; ++i)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(back.getPixels()[i * 3 + c], img->getPixels()[i * channels + c]) << i;
    }
}

TEST_F(Images, OtherFormatsRoundTripAndFailuresAreReported) {
    ofImage img;
    std::vector<unsigned char> px(6 * 4 * 4);
    for (int i = 0; i < int(px.size()); ++i) px[size_t(i)] = (unsigned char)(i * 7);
    img.setFromPixels(px.data(), 6, 4, OF_IMAGE_COLOR_ALPHA);
    ASSERT_TRUE(img.saveImage("keep.png"));
    ofImage back;
    ASSERT_TRUE(back.loadImage("keep.png"));
    ASSERT_EQ(back.type, OF_IMAGE_COLOR_ALPHA);
    // A PNG round trip of RGBA must be byte-exact, alpha included.
    EXPECT_EQ(0, std::memcmp(back.getPixels(), px.data(), px.size()));

    ofImage grey;
    std::vector<unsigned char> g(3 * 2, 77);
    grey.setFromPixels(g.data(), 3, 2, OF_IMAGE_GRAYSCALE);
    ASSERT_TRUE(grey.saveImage("grey.bmp"));
    ASSERT_TRUE(back.loadImage("grey.bmp"));
    // A greyscale image saved as BMP loads back as colour, so bytes 0 and 1 are the red and green
    // of the first pixel, both 77.
    EXPECT_EQ(back.getPixels()[0], 77);
    EXPECT_EQ(back.getPixels()[1], 77);

    testing::internal::CaptureStdout();
    // Saving into a folder that does not exist fails and prints the path it was given.
    EXPECT_FALSE(img.saveImage("no_such_folder/x.bmp"));
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("no_such_folder/x.bmp"), std::string::npos);
    ofImage empty;
    testing::internal::CaptureStdout();
    // An image that was never allocated has nothing to save, so this must fail too.
    EXPECT_FALSE(empty.saveImage("empty.bmp"));
    testing::internal::GetCapturedStdout();
}

TEST_F(Images, AllocateAndClear) {
    ofImage img;
    EXPECT_FALSE(img.isAllocated());
    EXPECT_EQ(img.getPixels(), nullptr);
    img.allocate(640, 480, OF_IMAGE_COLOR);
    EXPECT_TRUE(img.isAllocated());
    EXPECT_EQ(img.bpp, 24);
    // Allocation zero-fills; the last byte of a 640 x 480 colour image is at 640 * 480 * 3 - 1.
    EXPECT_EQ(img.getPixels()[640 * 480 * 3 - 1], 0);
    img.clear();
    EXPECT_FALSE(img.isAllocated());
    EXPECT_EQ(img.getWidth(), 0);
    // Drawing without a window does nothing and must not crash.
    img.allocate(2, 2, OF_IMAGE_COLOR_ALPHA);
    img.draw(0, 0);
}

// Tiny files claiming huge pictures (fixtures/make-hostile-images.py): each is
// refused from its header with one line, and what was loaded stays.
TEST_F(Images, HostileHeadersAreRefusedBeforeAnyDecoding) {
    ASSERT_TRUE(save(makeRgb(4, 3, false), FIF_PNG, dir_.file("good.png")));
    std::vector<std::string> files;
    // LUNARDE_HOSTILE_IMAGES names the fixture folder; sorting makes the order, and so any failure
    // trace, the same on every run.
    for (auto& e : std::filesystem::directory_iterator(LUNARDE_HOSTILE_IMAGES)) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 8u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ofImage img;
        // Reloading per file gives each hostile load a known previous image to leave untouched.
        ASSERT_TRUE(img.loadImage("good.png"));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(img.loadImage(file));
        // The bounded load must refuse the header too, not merely scale the picture down.
        EXPECT_FALSE(img.loadImage(file, 3072, 1080));
        std::string printed = testing::internal::GetCapturedStdout();
        // Two attempts mean exactly two lines: one per refusal.
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2) << printed;
        EXPECT_NE(printed.find(file + "\": "), std::string::npos) << printed;
        EXPECT_NE(printed.find("megapixels"), std::string::npos) << printed;
        EXPECT_EQ(img.getWidth(), 4);
        // pattern(0, 0).r is 0, the first byte of good.png, showing the old pixels survive.
        EXPECT_EQ(img.getPixels()[0], pattern(0, 0).r);
    }
}

TEST_F(Images, TheSizeLimitIsSixteenThousandPixelsASideAndSixtyFourMegapixels) {
    // Writes a binary greyscale PGM header; refused sizes get no pixel data, so the refusal must
    // come from the header alone.
    auto pgm = [&](const std::string& name, int w, int h, bool pixels) {
        std::ofstream out(dir_.file(name), std::ios::binary);
        out << "P5\n" << w << " " << h << "\n255\n";
        if (pixels) out << std::string(size_t(w) * size_t(h), '\x60');
    };
    struct Case { const char* name; int w, h; bool loads; };
    // 16384 is allowed per side; 8193 x 8192 = 67117056 exceeds 64 megapixels (8192 x 8192 =
    // 67108864) although both sides are under the side limit.
    const Case cases[] = {{"wide.pgm", 16384, 1, true},        {"wider.pgm", 16385, 1, false},
                          {"tall.pgm", 1, 16384, true},        {"taller.pgm", 1, 16385, false},
                          {"area.pgm", 8193, 8192, false},     {"square.pgm", 2048, 2048, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pgm(c.name, c.w, c.h, c.loads);
        ofImage img;
        testing::internal::CaptureStdout();
        EXPECT_EQ(img.loadImage(c.name), c.loads);
        std::string printed = testing::internal::GetCapturedStdout();
        // A successful load prints nothing; a refusal prints something.
        EXPECT_EQ(printed.empty(), c.loads) << printed;
        // A fresh image that fails to load keeps width 0.
        EXPECT_EQ(img.getWidth(), c.loads ? c.w : 0);
        if (c.loads) {
            EXPECT_EQ(img.getPixels()[0], 0x60);
        }
    }
}

// Stills are kept no larger than the largest box they are drawn into; other
// images, and stills already small enough, are kept exactly as they are.
TEST_F(Images, ABoundedLoadScalesEachSideDownOnItsOwn) {
    // The left half is red and the right half blue, with a grey bottom row.
    auto halves = [](int w, int h) {   // red left half, blue right half, a grey bottom row
        FIBITMAP* dib = FreeImage_Allocate(w, h, 24);
        for (int y = 0; y < h; ++y) {
            BYTE* row = FreeImage_GetScanLine(dib, h - 1 - y);
            for (int x = 0; x < w; ++x) {
                bool left = x < w / 2, bottom = y == h - 1;
                row[x * 3 + FI_RGBA_RED] = bottom ? 128 : left ? 230 : 20;
                row[x * 3 + FI_RGBA_GREEN] = bottom ? 128 : 20;
                row[x * 3 + FI_RGBA_BLUE] = bottom ? 128 : left ? 20 : 230;
            }
        }
        return dib;
    };
    ASSERT_TRUE(save(halves(800, 300), FIF_PNG, dir_.file("photo.png")));
    ASSERT_TRUE(save(halves(200, 600), FIF_PNG, dir_.file("portrait.png")));
    ASSERT_TRUE(save(halves(160, 120), FIF_PNG, dir_.file("small.png")));
    struct Case { const char* file; int maxW, maxH, w, h; };
    // Each side is capped on its own, so aspect is not kept: 800 x 300 in 600 x 200 becomes 600 x
    // 200, 200 x 600 becomes 200 x 200, and a bound of 0 leaves that side as it is.
    const Case cases[] = {{"photo.png", 600, 200, 600, 200}, {"portrait.png", 600, 200, 200, 200},
                          {"small.png", 600, 200, 160, 120}, {"photo.png", 0, 0, 800, 300},
                          {"photo.png", 600, 0, 600, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " within " << c.maxW << " x " << c.maxH);
        ofImage img;
        ASSERT_TRUE(img.loadImage(c.file, c.maxW, c.maxH));
        ASSERT_EQ(img.getWidth(), c.w);
        ASSERT_EQ(img.getHeight(), c.h);
        const unsigned char* px = img.getPixels();
        auto at = [&](int x, int y) { return px + (size_t(y) * size_t(c.w) + size_t(x)) * 3; };
        // Samples a quarter and three quarters across at mid-height, well inside each half; a
        // tolerance of 2 absorbs resampling.
        EXPECT_NEAR(at(c.w / 4, c.h / 2)[0], 230, 2);
        EXPECT_NEAR(at(c.w / 4, c.h / 2)[2], 20, 2);
        EXPECT_NEAR(at(c.w * 3 / 4, c.h / 2)[2], 230, 2);
        ofImage plain;
        ASSERT_TRUE(plain.loadImage(c.file));
        // When no side needed capping, the bounded load must match a plain load byte for byte, so
        // no resampling pass runs.
        if (plain.getWidth() == c.w && plain.getHeight() == c.h) {
            EXPECT_EQ(0, std::memcmp(plain.getPixels(), px, size_t(c.w) * size_t(c.h) * 3));
        }
    }
}
